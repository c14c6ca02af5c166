#pragma once
// Check box that paints only its box and its text, so the dialog's picture shows around them. It
// keeps its checked state itself and never toggles on a click: its owner does, in its click
// handler, with SetCheck(!GetCheck()).
#include <QAbstractButton>

class CTransCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit CTransCheckBox(QWidget* parent = nullptr);

    // Checked exactly when the value is 1.
    virtual void SetCheck(int check);
    virtual int GetCheck() const { return m_bChecked ? 1 : 0; }

    // The font the text is drawn with: the parent's, or 12-point "宋体" without a parent.
    QFont PaintFont() const;

    QSize sizeHint() const override;

    static QWidget* New(QWidget* parent) { return new CTransCheckBox(parent); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bChecked = false;
};
