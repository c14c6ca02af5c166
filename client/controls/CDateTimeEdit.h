#pragma once
// A date-time field that takes typed digits wherever its cursor stands: the first digit typed
// after a click or an arrow key replaces the field under the cursor, then the digits run on
// from field to field. A plain date-time edit keeps a full field as it is when a digit is typed
// without a selection, so a clicked field took the arrow keys only.
#include <QDateTimeEdit>

class CDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit CDateTimeEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Where the cursor stood after the last digit typed; -1 after anything else.
    int m_nTypedAt = -1;
};
