#pragma once
// The text field of the text dialog: white, in the text colour; Esc in it cancels the dialog.
#include <QPlainTextEdit>

class CTextEditCtrl : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CTextEditCtrl(QWidget* parent = nullptr);
    // color 0x00BBGGRR.
    void SetTextColor(uint32_t color);

signals:
    void Cancelled();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
