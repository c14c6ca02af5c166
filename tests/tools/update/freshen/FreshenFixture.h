#pragma once
// A program folder of its own for each test: the publisher's key made at run time and pinned
// read-only beside the programs, stand-ins for Storemend and the client that record in a log
// when they run (Storemend slowly, so that an early start of the client would show), and the
// client's settings pointing at the test's update service.
#include "UpdateSigner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

struct TestZipEntry;

class FreshenFixture : public ::testing::Test {
protected:
    void SetUp() override;

    QString ProgramDir() const { return m_programDir.path(); }
    // A signed zip archive of the entries, as the service sends it.
    QByteArray SignedZip(const std::vector<TestZipEntry>& entries) const;
    // Bytes that do not compress, so that an archive is as large as its content.
    static QByteArray Noise(int size);
    // The lines the stand-ins have written so far.
    QStringList Log() const;
    // The files below a folder, relative, sorted (folders end with '/').
    static QStringList Tree(const QString& folder);
    // Preferences.ini of the data folder with these lines.
    static void WritePreferences(const QByteArray& text);

    UpdateSigner::KeyPair m_keys;
    QTemporaryDir m_programDir;
};
