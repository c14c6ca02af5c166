#pragma once
// The file dialog of Save As: it offers the types the record can be saved as (SaveAsTypes), its
// own type first. A name typed without extension takes the extension of the type shown when the
// name is accepted, before the dialog asks whether an existing file of that name is to be
// replaced; a name of a type the record cannot be written as is refused with a message and the
// dialog stays open.
#include <QFileDialog>

struct SaveAsType;

class CSaveAsDialog : public QFileDialog {
    Q_OBJECT
public:
    CSaveAsDialog(QWidget* owner, bool isFax);

    // The path accepted, with its extension.
    QString ChosenPath() const;

protected:
    void accept() override;

private:
    // The type whose filter is shown.
    const SaveAsType& ShownType() const;

    const bool m_bFax;
};
