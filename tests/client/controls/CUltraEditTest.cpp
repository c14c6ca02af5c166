/*
 * Tests the keyword-colouring editor, the start page view and the callback that lets libpng read
 * from memory. The editor tests set keyword lists and a language mode, then read back character
 * colours or type into the widget and follow its completion list. The view is loaded and printed
 * to a PDF file in a temporary folder. The PNG test encodes an image, then decodes its header from
 * the whole data and from a cut copy.
 */
#include "CUltraEdit.h"
#include "CViewWeb.h"
#include "PngMemoryRead.h"
#include "SaveScreen.h"
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <csetjmp>
#include <gtest/gtest.h>

namespace {

// Colour of the character at (line, column), or an invalid colour when it has no format.
QColor ColourAt(CUltraEdit& edit, int line, int column)
{
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    // Highlighting is kept in the block's layout, not in the character formats of the document.
    // Each range is half-open: start 3 and length 2 cover columns 3 and 4.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (range.start <= column && column < range.start + range.length)
            return range.format.foreground().color();
    return QColor();
}

TEST(CUltraEditTest, ColouringPerLanguageMode)
{
    CUltraEdit edit;
    edit.SetKeywords(1, {"int", "print"}, true);
    edit.SetKeywords(2, {"select"}, false);
    const QColor k1 = edit.ColorOf(1), k2 = edit.ColorOf(2), comment = edit.ColorOf(3), string = edit.ColorOf(4);
    const struct {
        int mode;
        const char* text;
        int line, column;
        QColor expected;
    } cases[] = {
        {1, "int x; // int", 0, 0, k1},
        {1, "int x; // int", 0, 10, comment},
        {1, "a /* b\nc */ int", 1, 0, comment},
        {1, "a /* b\nc */ int", 1, 5, k1},
        {1, "sprint(1)", 0, 1, QColor()},       // a letter before the keyword
        {1, "(int)", 0, 1, k1},
        {1, "x = 'int y' int", 0, 5, string},   // strings run over words
        {1, "x = 'int y' int", 0, 12, k1},
        {5, "Select -- int", 0, 0, k2},          // case-insensitive list
        {5, "Select -- int", 0, 10, comment},
        {2, "a -- int", 0, 5, k1},               // "--" is no comment here
        {3, "<!-- a\nb --> int", 1, 0, comment},
        {3, "<!-- a\nb --> int", 1, 6, k1},
        {3, "<int", 0, 1, k1},
        {3, "// int", 0, 3, k1},
    };
    for (const auto& c : cases) {
        // One editor serves all the cases, so each must set its own mode and text, and nothing may
        // carry over from the case before.
        edit.SetLanguageMode(c.mode);
        edit.setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(ColourAt(edit, c.line, c.column), c.expected) << c.mode << " " << c.text << " @" << c.column;
    }
    edit.SetLanguageMode(1);
    edit.setPlainText(QStringLiteral("// 传真\nint main()\n{\n\tprint(\"收到新传真\"); /* 提示 */\n}"));
    edit.resize(320, 140);
    edit.show();
    EXPECT_TRUE(SaveScreen(&edit, QStringLiteral("CUltraEdit")));
}

TEST(CUltraEditTest, CompletionListOffersMatchingKeywords)
{
    CUltraEdit edit;
    edit.SetKeywords(1, {"print", "private", "int"}, true);
    edit.SetKeywords(2, {"procedure"}, false);
    // The keyword from the list that ignores case is offered in capitals, and capitals sort before
    // small letters, so PROCEDURE comes first.
    EXPECT_EQ(edit.Completions(QStringLiteral("pr")), QStringList({"PROCEDURE", "print", "private"}));
    EXPECT_EQ(edit.Completions(QStringLiteral("PROC")), QStringList({"PROCEDURE"}));
    EXPECT_TRUE(edit.Completions(QString()).isEmpty());
    edit.resize(300, 300);
    edit.show();
    edit.activateWindow();
    // The focus checks below hold only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("pr"));
    QListWidget* list = edit.CompletionList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);   // print, private and PROCEDURE (matched ignoring case)
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->size(), QSize(100, 200));
    EXPECT_TRUE(list->hasFocus());
    EXPECT_TRUE(SaveScreen(&edit, QStringLiteral("CUltraEdit-completion")));
    // Row 0 is PROCEDURE, so one step down picks "print". Return then replaces the typed "pr"
    // instead of adding to it, and closes the list.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("print"));
    EXPECT_EQ(edit.CompletionList(), nullptr);
    // The space ends the word "print", so the new prefix is just "i", which matches "int". Escape
    // closes the list and leaves the typed text as it is.
    QTest::keyClicks(&edit, QStringLiteral(" i"));
    ASSERT_NE(edit.CompletionList(), nullptr);
    QTest::keyClick(edit.CompletionList(), Qt::Key_Escape);
    EXPECT_EQ(edit.CompletionList(), nullptr);
    QTest::keyClicks(&edit, QStringLiteral("q"));   // "iq": nothing matches
    EXPECT_EQ(edit.CompletionList(), nullptr);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("print iq"));
}

TEST(CViewWebTest, StartPageFromTheProgramAndPrinting)
{
    CViewWeb view;
    view.OnInitialUpdate();
    EXPECT_EQ(view.source(), CViewWeb::StartPage());
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("传真客户端")));
    view.resize(360, 200);
    view.show();
    EXPECT_TRUE(SaveScreen(&view, QStringLiteral("CViewWeb")));
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("page.pdf"));
    view.OnFilePrint(&printer);
    EXPECT_GT(QFileInfo(folder.filePath("page.pdf")).size(), 0);
}

// Receives libpng's message; it is handed over as the error pointer when the read structure is
// made.
struct PngRead {
    std::string error;
};

// libpng does not allow an error handler to return, so this one keeps the message and jumps back
// to the setjmp in ReadHeader.
void RecordError(png_structp png, png_const_charp message)
{
    static_cast<PngRead*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

// Reads the header of a PNG held in memory; returns false with the decoder's error.
bool ReadHeader(const QByteArray& bytes, PngRead& result, png_uint_32& width, png_uint_32& height)
{
    // A cursor over borrowed bytes: start, size and a read position of 0. The bytes must stay
    // alive while the header is read.
    PngMemoryBuffer buffer{reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &result, RecordError, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    // An error in the reads below comes back here with a non-zero result and skips the block. ok
    // is set after the last of them, so it is still false after a jump.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &buffer, PngMemoryRead);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        ok = true;
    }
    // Reached on success and after a jump alike, so both structures are freed either way.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

TEST(PngMemoryReadTest, ReadsFromMemoryAndFailsPastTheEnd)
{
    QImage image(37, 11, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&device, "PNG"));
    PngRead result;
    png_uint_32 width = 0, height = 0;
    ASSERT_TRUE(ReadHeader(bytes, result, width, height));
    EXPECT_EQ(width, 37u);
    EXPECT_EQ(height, 11u);
    // 20 bytes hold the 8-byte signature, 8 bytes of chunk length and type, and the 4-byte width.
    // The height is cut off, so the reader asks for more than is left.
    EXPECT_FALSE(ReadHeader(bytes.left(20), result, width, height));
    EXPECT_EQ(result.error, "Read Error");
}

} // namespace
