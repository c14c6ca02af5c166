#include "FileDialogLocale.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The columns of Qt's file model.
enum : int { kSizeColumn = 1, kDateColumn = 3 };

// The dialog's file model with sizes and times written in the default locale.
class LocaleFileModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        // Folders have no size of their own.
        return files->isDir(source) ? QString() : QLocale().formattedDataSize(files->size(source));
    }
};

} // namespace

void FileDialogLocale::Install()
{
    static FileDialogLocale* const filter = [] {
        auto* created = new FileDialogLocale(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(created);
        return created;
    }();
    Q_UNUSED(filter);
}

bool FileDialogLocale::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own dialog only: a desktop's native dialog has no model and speaks the desktop's language.
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog && !dialog->proxyModel() && dialog->findChild<QFileSystemModel*>())
            dialog->setProxyModel(new LocaleFileModel(dialog));
    }
    return false;
}
