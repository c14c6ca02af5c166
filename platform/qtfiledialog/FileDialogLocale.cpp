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
#include <QScrollBar>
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
// whole: Qt sizes the columns for a long name and a short English time, so at the dialog's opening
// width the time, the last column, runs past the list's right edge.
void FitDateColumn(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QTreeView*>();
    if (!view)
        return;
    QHeaderView* header = view->header();
    const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58));
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1)
                        + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int needs =
        std::max(view->fontMetrics().horizontalAdvance(QLocale().toString(widest, QLocale::ShortFormat)),
                 header->fontMetrics().horizontalAdvance(view->model()->headerData(kDateColumn, Qt::Horizontal).toString()))
        + margins;
    const bool stretched = header->stretchLastSection() && header->logicalIndex(header->count() - 1) == kDateColumn;
    if (!stretched && header->sectionSize(kDateColumn) < needs)
        header->resizeSection(kDateColumn, needs);
    // The columns before the time keep their widths; the list must hold them and the whole time,
    // with room for a scroll bar that comes once the folder is read.
    int total = std::max(needs, stretched ? 0 : header->sectionSize(kDateColumn));
    for (int logical = 0; logical < header->count(); ++logical)
        if (logical != kDateColumn && !header->isSectionHidden(logical))
            total += header->sectionSize(logical);
    const QScrollBar* bar = view->verticalScrollBar();
    const int room = view->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width());
    if (total <= room)
        return;
    const QScreen* screen = dialog->screen();
    const int widthMost = screen ? screen->availableGeometry().width() : dialog->width() + total - room;
    dialog->resize(std::min(widthMost, dialog->width() + total - room), dialog->height());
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
