#pragma once

// The ways a program folder refuses the update programs a new file, each with the message both
// give (Freshen's 111 and Updater's 108 share their text and its advice): no right to write there,
// a file system mounted read-only (where every account is refused), a full disk. Each case runs a
// step of the test with the folder refusing, and leaves the folder as it was.

#include "FileRightsBindRoot.h"
#include "FullDisk.h"
#include "ReadOnlyMount.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct UnwritableProgramFolder {
    const char* what;
    std::function<void(const QString& folder, const std::function<void()>& step)> around;
    const char* text; // %1: the folder
};

inline std::vector<UnwritableProgramFolder> UnwritableProgramFolders()
{
    return {
        {"no right to write",
         [](const QString& folder, const std::function<void()>& step) {
             const QFileDevice::Permissions usual = QFile::permissions(folder);
             ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
             {
                 const FileRightsBindRoot bound;
                 ASSERT_TRUE(bound.Active());
                 step();
             }
             ASSERT_TRUE(QFile::setPermissions(folder, usual));
         },
         "程序文件夹“%1”不可写入（权限被拒绝），无法更新。未做任何更改。请以对该文件夹有写入权限的账户运行更新，或请管理员更新。"},
        {"read-only mount",
         [](const QString& folder, const std::function<void()>& step) {
             const ReadOnlyMount mount(folder);
             ASSERT_TRUE(mount.Active()) << mount.Error();
             step();
         },
         "程序文件夹“%1”不可写入（只读文件系统），无法更新。未做任何更改。"
         "该文件夹所在的文件系统以只读方式挂载，换用其他账户也无法写入：请将其重新挂载为可写，或请管理员更新。"},
        {"full disk",
         [](const QString& folder, const std::function<void()>& step) {
             FullDisk disk(folder, 1024 * 1024, 64);
             ASSERT_TRUE(disk.Mounted()) << qPrintable(disk.Error());
             ASSERT_TRUE(disk.TakeFiles());
             step();
         },
         "程序文件夹“%1”不可写入（设备上没有空间），无法更新。未做任何更改。请腾出该磁盘的空间后再更新。"},
    };
}
