#pragma once
// The file dialogs in the program's language down to their file lists: Qt's own file dialog
// writes the sizes and modification times of its list in the system's locale, whatever the
// program's language; once installed, every such dialog of the program writes them in the default
// locale (QLocale::setDefault), as the rest of the program does.
#include <QObject>

class FileDialogLocale : public QObject
{
public:
    // Watches every file dialog the application shows from now on; once per application.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
