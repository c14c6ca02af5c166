#pragma once
// The text tool's properties dialog: the text, its face, size, colour and bold, italic and
// underline, and a preview switch that applies every change to the view's text box at once. It
// is modeless and hidden between uses.
#include "TextFormat.h"

#include <QDialog>

class CMFCRibbonColorButton;
class CTextEditCtrl;
class CToviImageView;
class QCheckBox;
class QComboBox;
class QFontComboBox;

class CDlgText : public QDialog {
    Q_OBJECT
public:
    explicit CDlgText(CToviImageView* view);

    // Shows the dialog with the format and the text, or brings it back to the front when it is
    // open, as the active window with the text field focused, so typing goes into the box at once
    // (a window shown is not activated where no window manager does it).
    void Open(const TextFormat& format, const QString& text);
    const TextFormat& GetFormat() const { return m_format; }
    QString GetText() const;
    // The colour chosen (0x00BBGGRR).
    uint32_t GetColor() const;

    void OnStyle(uint32_t flag);
    void OnSizeChosen(const QString& text);
    void OnOK();
    void OnCancel();

private:
    // Shows the format and the text in the controls.
    void SetData(const TextFormat& format, const QString& text);
    void Preview();
    void ApplyFont();

    CToviImageView* m_pView;
    TextFormat m_format;
    CTextEditCtrl* m_pEdit;
    CMFCRibbonColorButton* m_pColor;
    QCheckBox* m_pPreview;
    QCheckBox* m_pBold;
    QCheckBox* m_pItalic;
    QCheckBox* m_pUnderline;
    QFontComboBox* m_pFace;
    QComboBox* m_pSize;
};
