#pragma once
// A fixture with a running editor: a fresh program object with its main frame, made after the
// command-line values are cleared, and a temporary folder for the test's files.
#include "CToviImageApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class CMainFrame;

class EditorAppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<CToviImageApp> m_app;
    CMainFrame* m_frame = nullptr;
};
