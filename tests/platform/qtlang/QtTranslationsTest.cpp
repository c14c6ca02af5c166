// Qt's own texts and formats in the programs' language, from the translations Qt ships.
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString ButtonText(QDialogButtonBox::StandardButton which)
{
    return QDialogButtonBox(which).button(which)->text();
}

TEST(QtTranslationsTest, QtsOwnTextsAndFormatsComeInTheLanguage)
{
    const QDate day(2026, 12, 15);
    EXPECT_EQ(ButtonText(QDialogButtonBox::Ok), QStringLiteral("OK"));
    // The programs' own language unless told otherwise.
    ASSERT_TRUE(InstallQtTranslations()) << "the package qt6-translations-l10n is missing";
    EXPECT_EQ(ButtonText(QDialogButtonBox::Ok), QStringLiteral("确定"));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("取消"));
    EXPECT_TRUE(ButtonText(QDialogButtonBox::Yes).startsWith(QStringLiteral("是"))) << ButtonText(QDialogButtonBox::Yes).toStdString();
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QLocale().toString(day, QLocale::LongFormat), QStringLiteral("2026年12月15日星期二"));
    // The file dialogs' type names, asked for under the file icon provider's context.
    const char* const provider = "QAbstractFileIconProvider";
    EXPECT_EQ(QCoreApplication::translate(provider, "Folder", "All other platforms"), QStringLiteral("文件夹"));
    EXPECT_EQ(QCoreApplication::translate(provider, "%1 File", "%1 is a file name suffix, for example txt").arg(QStringLiteral("csv")),
              QStringLiteral("csv 文件"));
    EXPECT_EQ(QCoreApplication::translate(provider, "Drive"), QStringLiteral("驱动器"));

    // Traditional Chinese replaces it.
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("zh_TW")));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Ok), QStringLiteral("確定"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_TW"));

    // A folder without Qt's translations leaves Qt's English texts; no name returns to C.
    QTemporaryDir empty;
    EXPECT_FALSE(InstallQtTranslations(QStringLiteral("zh_CN"), empty.path()));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Ok), QStringLiteral("OK"));
    EXPECT_FALSE(InstallQtTranslations(QString()));
    EXPECT_EQ(ButtonText(QDialogButtonBox::Ok), QStringLiteral("OK"));
    EXPECT_EQ(QLocale(), QLocale::c());
}

} // namespace
