// Qt's file dialog lists sizes and times in the default locale once FileDialogLocale is installed.
#include "FileDialogLocale.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class FileDialogLocaleTest : public ::testing::Test
{
protected:
    // The default locale is process-wide, so it goes back to C even when an assertion ends a test
    // early.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// The row of name under the dialog's detail view, found once the model has read the folder.
QModelIndex RowOf(QAbstractItemModel* model, const QModelIndex& root, const QString& name)
{
    // Qt's file model reads folders in the background and adds rows through the event loop, so
    // each failed pass runs events for 10 ms. After 200 passes, about two seconds of waiting, the
    // caller gets an invalid index.
    for (int tries = 0; tries < 200; ++tries) {
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            if (index.data().toString() == name)
                return index;
        }
        QTest::qWait(10);
    }
    return {};
}

TEST_F(FileDialogLocaleTest, SizesAndTimesOfTheListAreInTheDefaultLocale)
{
    QTemporaryDir folder;
    QFile file(QDir(folder.path()).filePath(QStringLiteral("list.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(512, 'x'));
    // Bytes still buffered would reach the disk at close() and move the modification time to now,
    // undoing setFileTime below.
    ASSERT_TRUE(file.flush());
    const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));

    QLocale::setDefault(QLocale(QStringLiteral("zh_CN")));
    FileDialogLocale::Install();
    QFileDialog dialog(nullptr, QString(), folder.path());
    // A native dialog would be drawn by the platform, leaving no filled QTreeView to inspect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    ASSERT_NE(dialog.proxyModel(), nullptr);
    const QModelIndex fileRow = RowOf(model, view->rootIndex(), QStringLiteral("list.csv"));
    ASSERT_TRUE(fileRow.isValid());
    // Column 1 is the size and column 3 the modification time. 512 stays below 1024, so it is
    // shown in bytes; the hour 5 is padded to 05 while month and day are not.
    EXPECT_EQ(fileRow.siblingAtColumn(1).data().toString(), QStringLiteral("512 字节"));
    EXPECT_EQ(fileRow.siblingAtColumn(3).data().toString(), QStringLiteral("2026/3/4 05:06"));
    const QModelIndex folderRow = RowOf(model, view->rootIndex(), QStringLiteral("sub"));
    ASSERT_TRUE(folderRow.isValid());
    EXPECT_EQ(folderRow.siblingAtColumn(1).data().toString(), QString());
    // Names and everything else come from Qt's model as they are.
    EXPECT_EQ(fileRow.data().toString(), QStringLiteral("list.csv"));
}

TEST_F(FileDialogLocaleTest, TheTimesOfTheListAreReadWholeAtTheOpeningSize)
{
    QTemporaryDir folder;
    QFile file(QDir(folder.path()).filePath(QStringLiteral("list.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two-digit month, day and hour make this a long time text, a harder fit than 2026/3/4.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QFileDevice::FileModificationTime));
    file.close();
    // Enough files for the list to scroll: its scroll bar takes room from the columns.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(QFile(QDir(folder.path()).filePath(QStringLiteral("f%1.csv").arg(i))).open(QIODevice::WriteOnly));

    QLocale::setDefault(QLocale(QStringLiteral("zh_CN")));
    FileDialogLocale::Install();
    QFileDialog dialog(nullptr, QString(), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* view = dialog.findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RowOf(view->model(), view->rootIndex(), QStringLiteral("list.csv")).isValid());
    // Column widths and the scroll bar may still change in events queued after the rows arrive;
    // let them run before measuring.
    QTest::qWait(100);
    ASSERT_TRUE(view->verticalScrollBar()->isVisible());
    const QHeaderView* header = view->header();
    // QTreeView makes sizeHintForColumn protected, while QAbstractItemView has it public; the call
    // is virtual, so the tree view's own version still answers.
    EXPECT_GE(header->sectionSize(3), static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(3));
    // The viewport excludes the vertical scroll bar, so the time column's right edge must lie
    // within what is visible without scrolling sideways.
    EXPECT_LE(header->sectionViewportPosition(3) + header->sectionSize(3), view->viewport()->width());
    EXPECT_GE(header->sectionSize(0), header->fontMetrics().horizontalAdvance(QStringLiteral("list.csv"))) << "names too";
}

} // namespace
