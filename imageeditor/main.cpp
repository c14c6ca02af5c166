// ToviImage, the fax page editor.
#include "CToviImageApp.h"
#include "FileDialogLocale.h"
#include "MsgBox.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The editor's boxes as Qt message boxes owned by the given window.
int ShowBox(MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int type)
{
    // A null owner gives a box without a parent.
    QMessageBox box(reinterpret_cast<QWidget*>(owner));
    box.setWindowTitle(caption);
    box.setText(text);
    switch (type & MB_ICONMASK) {
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (type & MB_TYPEMASK) {
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    // Types other than the two above get a single OK button, answered by IDOK below.
    default:
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ToviFax"));
    InstallQtTranslations();
    FileDialogLocale::Install();
    // Set before the application object exists, so that boxes raised while it reads its arguments
    // already come through ShowBox.
    MsgBox::setHandler(ShowBox);
    // Drops the program's own name, leaving the switches and files.
    CToviImageApp theApp(QApplication::arguments().mid(1));
    // When InitInstance returns false the event loop is never entered and the exit code is 0;
    // ExitInstance runs in both cases, while the QApplication still exists.
    const int code = theApp.InitInstance() ? QApplication::exec() : 0;
    theApp.ExitInstance();
    return code;
}
