// The list's fax edit command starts the image editor beside the program.
#include "CFaxPreviewFile.h"
#include "FaxListLinks.h"
#include "FaxListWindows.h"
#include "ProgramStart.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Removes the stand-in editor however the test ends.
struct EditorStandIn {
    EditorStandIn() { QFile::remove(CFaxPreviewFile::ImageEditorPath()); }
    ~EditorStandIn()
    {
        QFile::remove(CFaxPreviewFile::ImageEditorPath());
        SetProgramStarter(nullptr);
        UnlinkFaxListCommands();
    }
};

} // namespace

TEST(FaxListLinks, EditCommandStartsTheEditorBesideTheProgram)
{
    EditorStandIn standIn;
    QString program;
    QStringList arguments;
    SetProgramStarter([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    EXPECT_FALSE(GetFaxListWindows().startImageEditor);
    LinkFaxListCommands();
    ASSERT_TRUE(GetFaxListWindows().startImageEditor);
    const QStringList args{QStringLiteral("/F:a b.tif"), QStringLiteral("/U:u"), QStringLiteral("/C:1")};
    // No program beside the client: not started, the caller reports it.
    EXPECT_FALSE(GetFaxListWindows().startImageEditor(args));
    EXPECT_TRUE(program.isEmpty());

    QFile editor(CFaxPreviewFile::ImageEditorPath());
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    editor.write("#!/bin/sh\n");
    editor.close();
    ASSERT_TRUE(editor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(GetFaxListWindows().startImageEditor(args));
    EXPECT_EQ(program, CFaxPreviewFile::ImageEditorPath());
    EXPECT_EQ(arguments, args);
    UnlinkFaxListCommands();
    EXPECT_FALSE(GetFaxListWindows().startImageEditor);
}
