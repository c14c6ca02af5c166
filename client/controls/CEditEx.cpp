/*
 * Treats the text as words separated by delimiters and gives the words found in the owner's list
 * their own look and mouse behaviour. ScanWords is the common source of spans: the highlighter
 * asks it for one block at a time, while ListedWordHolding asks it for the whole text on behalf of
 * WordAt and the Backspace handling. The mouse handlers build on WordAt, pairing the word under
 * the press with the one under the release. No spans are cached, so they follow the current text
 * and list.
 */
#include "CEditEx.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace {

// Colours the listed words of each line; the selection is painted over it by the edit itself.
class ListedWordHighlighter : public QSyntaxHighlighter {
public:
    // The document becomes the highlighter's parent: it deletes the highlighter, and SetWordList
    // finds it there as a child.
    ListedWordHighlighter(CEditEx* edit) : QSyntaxHighlighter(edit->document()), m_pEdit(edit) {}

protected:
    void highlightBlock(const QString& text) override
    {
        QTextCharFormat listed;
        listed.setForeground(CEditEx::UnderlineColor());
        listed.setFontUnderline(true);
        // ScanWords works in document positions and setFormat in block positions. In a block that
        // begins at 10, a word at 14 is formatted from 4.
        const int offset = currentBlock().position();
        // The inclusive end reaches the block's separator or the end of the text; without it the
        // last word of the block would never be closed and would stay plain.
        for (const CEditEx::WordSpan& span : m_pEdit->ScanWords(offset, offset + text.size()))
            setFormat(span.start - offset, span.length, listed);
    }

private:
    CEditEx* m_pEdit;
};

} // namespace

CEditEx::CEditEx(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
    new ListedWordHighlighter(this);
}

CEditEx::~CEditEx() = default;

QSize CEditEx::sizeHint() const
{
    // Room for one line of text. With a font height of 16 and a frame of 1 this gives 16 + 2 + 6 =
    // 24.
    return QSize(QPlainTextEdit::sizeHint().width(), fontMetrics().height() + 2 * frameWidth() + 6);
}

void CEditEx::SetWordList(std::unique_ptr<QStringList> words)
{
    // A null list is allowed and means that no word is listed. The text itself has not changed, so
    // the highlighter must be told to run again.
    m_pWordList = std::move(words);
    if (auto* highlighter = document()->findChild<QSyntaxHighlighter*>())
        highlighter->rehighlight();
}

void CEditEx::SetTipText(const QString& tip)
{
    m_strTipText = tip;
    viewport()->update();
}

bool CEditEx::IsDelimiter(QChar ch) { return QLatin1String(kDelimiters).contains(ch); }

bool CEditEx::IsListedWord(const QString& word) const
{
    if (word.isEmpty() || IsDelimiter(word[0]) || !m_pWordList)
        return false;
    for (const QString& listed : *m_pWordList)
        if (QString::compare(word, listed, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A word is tested only when a delimiter or the end of the text closes it, so a range that stops
// inside a word omits that word. With "Ann" listed, "a&Ann" scanned from 0 to 5 tests "a" at index
// 1 and "Ann" at index 5, giving a span with start 2 and length 3.
std::vector<CEditEx::WordSpan> CEditEx::ScanWords(int first, int last) const
{
    const QString all = toPlainText();
    std::vector<WordSpan> spans;
    int start = first;
    QString word;
    for (int i = first; i <= last && i <= all.size(); ++i) {
        if (i == all.size() || IsDelimiter(all[i])) {
            if (IsListedWord(word))
                spans.push_back({start, i - start, -1});
            start = i + 1;
            word.clear();
        } else {
            word += all[i];
        }
    }
    return spans;
}

QString CEditEx::WordAt(const QPoint& point, WordSpan* span) const
{
    const int index = cursorForPosition(point).position();
    // The cursor lands between characters; the character under the point is the one it follows
    // or precedes, whichever the point lies over.
    const QRect caret = cursorRect(cursorForPosition(point));
    // Over the right half of character 3 the nearest caret position is 4, to the right of the
    // point, so 4 - 1 = 3 is the character meant. To the right of the whole text the index equals
    // the text size, which no span holds.
    const int character = point.x() < caret.left() ? index - 1 : index;
    WordSpan held{};
    if (!ListedWordHolding(character, held))
        return QString();
    if (span)
        *span = held;
    return toPlainText().mid(held.start, held.length);
}

bool CEditEx::ListedWordHolding(int character, WordSpan& span) const
{
    for (const WordSpan& s : ScanWords(0, toPlainText().size())) {
        if (s.start <= character && character < s.start + s.length) {
            span = s;
            return true;
        }
    }
    return false;
}

// A point below the text still maps to a caret position near it, so WordAt could report a word
// there. The mouse handlers check this first.
bool CEditEx::BelowLastLine(const QPoint& point) const
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    return point.y() >= cursorRect(end).bottom() + 1;
}

void CEditEx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();   // for the dialog's default button
        return;
    }
    if (event->key() == Qt::Key_Backspace && !isReadOnly()) {
        QTextCursor caret = textCursor();
        WordSpan word{};
        if (!caret.hasSelection() && ListedWordHolding(caret.position() - 1, word)) {
            caret.setPosition(word.start);
            caret.setPosition(word.start + word.length, QTextCursor::KeepAnchor);
            caret.removeSelectedText();
            setTextCursor(caret);
            ensureCursorVisible();
        }
        // Backspace is put to the filter as character 8, so a filter has to accept that character
        // for the key to reach the base class.
        if (m_pFilter && !m_pFilter->Accept(QChar(0x08))) {
            QApplication::beep();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Only printable input is put to the filter. Arrow keys, which have no text, and control
    // characters go straight to the base class.
    if (m_pFilter && !typed.isEmpty() && typed[0].isPrint() && !m_pFilter->Accept(typed[0])) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CEditEx::mousePressEvent(QMouseEvent* event)
{
    m_strClickedWord = WordAt(event->position().toPoint());
    QPlainTextEdit::mousePressEvent(event);
}

void CEditEx::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    // A drag that selected text is no click, even when it begins and ends on the same word.
    if (textCursor().hasSelection() || BelowLastLine(point))
        return;
    WordSpan span{};
    const QString word = WordAt(point, &span);
    // The two words are compared by their text, not by their position.
    if (!word.isEmpty() && word == m_strClickedWord && m_clickCallback)
        m_clickCallback(span.value);
}

void CEditEx::mouseMoveEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    viewport()->setCursor(!BelowLastLine(point) && !WordAt(point).isEmpty() ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void CEditEx::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!toPlainText().isEmpty() || m_strTipText.isEmpty() || m_bFocused)
        return;
    // The text area is the viewport, so the hint must be painted there, after the base class has
    // drawn its own content.
    QPainter dc(viewport());
    dc.setPen(HintColor());
    dc.drawText(viewport()->rect().adjusted(int(document()->documentMargin()), 0, 0, 0),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strTipText);
}

void CEditEx::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    m_bFocused = true;
    viewport()->update();
}

void CEditEx::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_bFocused = false;
    viewport()->update();
}
