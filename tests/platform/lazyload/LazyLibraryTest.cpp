#include "LazyLibrary.h"

#include <QByteArray>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// zlib comes with Qt itself, so every machine that runs the tests has it.
const char* const kPresent = "libz.so.1";

TEST(LazyLibrary, ResolvesFunctionsOfTheFirstCandidateThatOpens)
{
    LazyLibrary library({QStringLiteral("libtovifax-absent.so.9"), QString::fromLatin1(kPresent)});
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(library.Resolve("zlibVersion"));
    ASSERT_NE(version, nullptr) << qPrintable(library.ErrorString());
    EXPECT_EQ(version()[0], '1');
    EXPECT_EQ(library.Resolve("tovifaxNoSuchFunction"), nullptr);
    EXPECT_FALSE(library.ErrorString().isEmpty());
    // A missing symbol leaves the library open for the others.
    EXPECT_NE(library.Resolve("crc32"), nullptr);
}

// The object goes at the end (nothing of it is left for a leak checker), the library it opened
// stays: what was resolved from it may still be called.
TEST(LazyLibrary, WhatItOpenedStaysLoadedOnceItIsGone)
{
    using Version = const char* (*)();
    Version version = nullptr;
    {
        // libtiff: a library of the project's that nothing else in this test program loads.
        LazyLibrary library({QStringLiteral("libtiff.so.6")});
        version = reinterpret_cast<Version>(library.Resolve("TIFFGetVersion"));
        ASSERT_NE(version, nullptr) << qPrintable(library.ErrorString());
    }
    EXPECT_EQ(QByteArray(version()).left(7), "LIBTIFF");
}

TEST(LazyLibrary, MissingLibraryGivesNullAndSaysWhy)
{
    LazyLibrary library({QStringLiteral("libtovifax-absent.so.9"), QStringLiteral("/nonexistent/module.so")});
    EXPECT_EQ(library.Resolve("zlibVersion"), nullptr);
    EXPECT_TRUE(library.ErrorString().contains(QStringLiteral("libtovifax-absent.so.9")))
        << qPrintable(library.ErrorString());
}

TEST(LazyLibrary, ThreadsAskingAtOnceGetTheSameFunction)
{
    LazyLibrary library({QString::fromLatin1(kPresent)});
    std::vector<QFunctionPointer> found(8, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            found[i] = library.Resolve("adler32");
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(found[0], nullptr);
    for (QFunctionPointer function : found)
        EXPECT_EQ(function, found[0]);
}

// A module is looked for beside the binary whose code asks for it: this test program, here, with
// no folder named; an address in no mapped file gives no place at all.
TEST(LazyLibrary, ModulesAreLookedForBesideTheBinaryThatAsks)
{
    const QStringList named = LazyLibrary::ModuleCandidates(QStringLiteral("module.so"));
    LazyLibrary::SetModuleFolder(QString());
    const QStringList beside = LazyLibrary::ModuleCandidates(QStringLiteral("module.so"));
    const QStringList nowhere = LazyLibrary::ModuleCandidatesBeside(reinterpret_cast<const void*>(16), QStringLiteral("module.so"));
    LazyLibrary::SetModuleFolder(QFileInfo(named.value(0)).path());
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_EQ(beside, QStringList{QFileInfo(program).path() + QStringLiteral("/module.so")});
    EXPECT_EQ(nowhere, QStringList{});
}

TEST(LazyLibraryDeathTest, RequiredSymbolThatCannotBeHadEndsTheProgramNamingIt)
{
    LazyLibrary library({QStringLiteral("libtovifax-absent.so.9")});
    EXPECT_DEATH(library.Require("TIFFOpen"), "libtovifax-absent.so.9: TIFFOpen cannot be used");
}

} // namespace
