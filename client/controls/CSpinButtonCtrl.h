#pragma once
// Up and down arrows beside a number field (its buddy): each click steps the buddy's number by one
// within the range and writes it back as decimal text. The buddy itself takes any digits the user
// types, so the owner checks the number when it reads it.
#include <QWidget>

class QLineEdit;
class QToolButton;

class CSpinButtonCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    void SetBuddy(QLineEdit* buddy) { m_pBuddy = buddy; }
    void SetRange32(int lower, int upper);
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }

    static QWidget* New(QWidget* parent) { return new CSpinButtonCtrl(parent); }

private:
    void Step(int delta);

    QLineEdit* m_pBuddy = nullptr;
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    int m_nLower = 0;
    int m_nUpper = 100;
};
