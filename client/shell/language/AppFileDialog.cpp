/*
 * Asks for one file path, through the installed handler if there is one, else through a Qt dialog
 * built for that single call.
 */
#include "AppFileDialog.h"

#include <QFileDialog>

namespace {
FileDialogHandler& Handler()
{
    // Built on first use, so a handler can be set even while other static objects are being
    // constructed.
    static FileDialogHandler handler;
    return handler;
}
} // namespace

QString AppFileDialog(QWidget* owner, bool bOpen, const QString& filter)
{
    if (Handler())
        return Handler()(owner, bOpen, filter);
    // Application-modal, as every dialog of a fax window: the other windows wait for it.
    QFileDialog dialog(owner, QString(), QString(), filter);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // AnyFile lets a save name a file that does not exist yet.
    dialog.setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void SetFileDialogHandler(FileDialogHandler handler)
{
    Handler() = std::move(handler);
}
