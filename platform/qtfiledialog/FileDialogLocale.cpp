#include "FileDialogLocale.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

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

namespace {

// Widens the dialog, once it is laid out, until the modification time of its detail list is read
// whole: Qt sizes that column for a short English time and leaves it the last, which gets only
// what the other columns leave at the dialog's opening width.
void FitDateColumn(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QTreeView*>();
    if (!view)
        return;
    const QHeaderView* header = view->header();
    const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58));
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1)
                        + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int needs =
        std::max(view->fontMetrics().horizontalAdvance(QLocale().toString(widest, QLocale::ShortFormat)),
                 header->fontMetrics().horizontalAdvance(view->model()->headerData(kDateColumn, Qt::Horizontal).toString()))
        + margins;
    const int has = header->sectionSize(kDateColumn);
    if (has >= needs)
        return;
    if (!header->stretchLastSection() || header->logicalIndex(header->count() - 1) != kDateColumn) {
        view->header()->resizeSection(kDateColumn, needs);
        return;
    }
    const QScreen* screen = dialog->screen();
    const int room = screen ? screen->availableGeometry().width() : dialog->width() + needs - has;
    dialog->resize(std::min(room, dialog->width() + needs - has), dialog->height());
}

} // namespace

bool FileDialogLocale::eventFilter(QObject* watched, QEvent* event)
{
    // Qt's own dialog only: a desktop's native dialog has no model and speaks the desktop's language.
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog && !dialog->proxyModel() && dialog->findChild<QFileSystemModel*>()) {
            dialog->setProxyModel(new LocaleFileModel(dialog));
            QPointer<QFileDialog> shown(dialog);
            QMetaObject::invokeMethod(
                dialog, [shown] { if (shown) FitDateColumn(shown); }, Qt::QueuedConnection);
        }
    }
    return false;
}
