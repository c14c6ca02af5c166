/*
 * Builds the editor before each test and destroys it after.
 */
#include "EditorAppTest.h"

#include "ImageEditorArgs.h"

void EditorAppTest::SetUp()
{
    ResetImageArgs();
    m_app = std::make_unique<CToviImageApp>(QStringList());
    // A failure returns here, leaving m_frame null.
    ASSERT_TRUE(m_app->InitInstance());
    m_frame = m_app->MainFrame();
}

void EditorAppTest::TearDown()
{
    m_app.reset();
}
