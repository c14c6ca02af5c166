/*
 * Colours text through a highlighter attached to the document, which asks the editor for its
 * comment marks, keywords and colours line by line. The setters for mode, keywords and colours
 * therefore store their values first and then rehighlight. Completion is a separate path: a typed
 * character is inserted, the word before the caret is looked up, and a list opens that takes the
 * keyboard focus. While the list is open, eventFilter decides which keys stay with it and which go
 * back to the text.
 */
#include "CUltraEdit.h"
#include <QFontDatabase>
#include <QKeyEvent>
#include <QListWidget>
#include <QSyntaxHighlighter>

namespace {

// Stored as the block state that carries over to the next line, so the values must not be
// negative: Qt uses -1 for a block without a state.
enum State { Plain = 0, InComment = 1, InSingleQuote = 2, InDoubleQuote = 3 };

bool IsAsciiLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }

bool IsWordBreak(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Colours one line word by word; a block comment or a string carries over to the next line.
class LanguageHighlighter : public QSyntaxHighlighter {
public:
    // The document becomes the highlighter's parent. It deletes the highlighter, and the editor's
    // setters find it there with findChild.
    explicit LanguageHighlighter(CUltraEdit* edit) : QSyntaxHighlighter(edit->document()), m_pEdit(edit) {}

protected:
    void highlightBlock(const QString& line) override
    {
        QTextCharFormat comment, string;
        comment.setForeground(m_pEdit->ColorOf(3));
        string.setForeground(m_pEdit->ColorOf(4));
        // The first line has no previous block and reports -1, which counts as Plain.
        int state = qMax(0, previousBlockState());
        const QString lineComment = m_pEdit->LineComment();
        const QString open = m_pEdit->BlockCommentOpen(), close = m_pEdit->BlockCommentClose();
        int i = 0;
        while (i < line.size()) {
            if (IsWordBreak(line[i])) {
                ++i;
                continue;
            }
            int end = i;
            while (end < line.size() && !IsWordBreak(line[end]))
                ++end;
            const QString word = line.mid(i, end - i);
            if (state == InComment) {
                setFormat(i, end - i, comment);
                if (word.startsWith(close))
                    state = Plain;
            } else if (state == Plain && !lineComment.isEmpty() && word.startsWith(lineComment)) {
                setFormat(i, line.size() - i, comment);
                // The rest of the line is coloured already, and the state stays Plain, so the
                // comment does not reach the next line.
                break;
            } else if (state == Plain && word.startsWith(open)) {
                setFormat(i, end - i, comment);
                state = word.size() >= open.size() + close.size() && word.endsWith(close) ? Plain : InComment;
            } else {
                state = ColourWord(line, i, end, state, string);
            }
            i = end;
        }
        setCurrentBlockState(state);
    }

private:
    // Colours the quoted parts of one word, then its keywords, and returns the state the next word
    // starts in.
    int ColourWord(const QString& line, int start, int end, int state, const QTextCharFormat& string)
    {
        // Quoted text first, also where it began on an earlier word or line.
        for (int k = start; k < end; ++k) {
            const QChar c = line[k];
            if (state == InSingleQuote || state == InDoubleQuote) {
                // The closing quote is coloured before the state returns to Plain, so both quotes
                // belong to the string.
                setFormat(k, 1, string);
                if ((state == InSingleQuote && c == QLatin1Char('\'')) || (state == InDoubleQuote && c == QLatin1Char('"')))
                    state = Plain;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                setFormat(k, 1, string);
                state = c == QLatin1Char('\'') ? InSingleQuote : InDoubleQuote;
            }
        }
        const QString word = line.mid(start, end - start);
        for (int list = 1; list <= 2; ++list) {
            const QString subject = m_pEdit->IsCaseSensitive(list) ? word : word.toUpper();
            for (const QString& keyword : m_pEdit->Keywords(list)) {
                const int at = subject.indexOf(keyword);
                if (at < 0 || keyword.isEmpty())
                    continue;
                // A letter just before or after rules a match out: the keyword "if" is coloured in
                // "(if(" but not in "xif". The first list in mode 3 skips the test in front.
                const bool freeBefore = (list == 1 && m_pEdit->GetLanguageMode() == 3) || at == 0 || !IsAsciiLetter(word[at - 1]);
                const int after = at + keyword.size();
                const bool freeAfter = after >= word.size() || !IsAsciiLetter(word[after]);
                // Text already in the string colour is left alone, which is why the quotes are
                // handled before the keywords.
                if (freeBefore && freeAfter && format(start + at).foreground().color() != m_pEdit->ColorOf(4)) {
                    QTextCharFormat keywordFormat;
                    keywordFormat.setForeground(m_pEdit->ColorOf(list));
                    setFormat(start + at, keyword.size(), keywordFormat);
                }
                break;
            }
        }
        return state;
    }

    CUltraEdit* m_pEdit;
};

} // namespace

CUltraEdit::CUltraEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // Set before SetTabWidth, which measures a space in the current font.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    SetTabWidth(4);
    new LanguageHighlighter(this);
}

void CUltraEdit::SetLanguageMode(int mode)
{
    // Values outside the range are clamped: 0 becomes 1 and 9 becomes 5.
    m_nMode = qBound(1, mode, 5);
    if (auto* highlighter = document()->findChild<QSyntaxHighlighter*>())
        highlighter->rehighlight();
}

void CUltraEdit::SetTabWidth(int columns)
{
    // The distance is stored in pixels: 4 columns of 8 pixels make 32. After a font change the
    // width has to be set again.
    setTabStopDistance(columns * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

void CUltraEdit::SetKeywords(int list, const QStringList& words, bool caseSensitive)
{
    // Any list number other than 1 means the second list, as in Keywords and IsCaseSensitive.
    QStringList stored;
    for (const QString& word : words)
        stored << (caseSensitive ? word : word.toUpper());
    (list == 1 ? m_keywords1 : m_keywords2) = stored;
    (list == 1 ? m_bCase1 : m_bCase2) = caseSensitive;
    if (auto* highlighter = document()->findChild<QSyntaxHighlighter*>())
        highlighter->rehighlight();
}

void CUltraEdit::SetColors(const QColor& keywords1, const QColor& keywords2, const QColor& comments, const QColor& strings)
{
    m_clrKeywords1 = keywords1;
    m_clrKeywords2 = keywords2;
    m_clrComments = comments;
    m_clrStrings = strings;
    if (auto* highlighter = document()->findChild<QSyntaxHighlighter*>())
        highlighter->rehighlight();
}

QColor CUltraEdit::ColorOf(int what) const
{
    switch (what) {
    case 1: return m_clrKeywords1;
    case 2: return m_clrKeywords2;
    case 3: return m_clrComments;
    default: return m_clrStrings;
    }
}

QString CUltraEdit::LineComment() const
{
    switch (m_nMode) {
    // Mode 3 has no line comment. highlightBlock has to test for the empty string, because every
    // word starts with it.
    case 3: return QString();
    case 5: return QStringLiteral("--");
    default: return QStringLiteral("//");
    }
}

QString CUltraEdit::BlockCommentOpen() const { return m_nMode == 3 ? QStringLiteral("<!--") : QStringLiteral("/*"); }

QString CUltraEdit::BlockCommentClose() const { return m_nMode == 3 ? QStringLiteral("-->") : QStringLiteral("*/"); }

QStringList CUltraEdit::Completions(const QString& prefix) const
{
    QStringList found;
    if (prefix.isEmpty())
        return found;
    for (int list = 1; list <= 2; ++list) {
        // A case-insensitive list is stored in upper case, so typing "sel" finds "SELECT" and
        // offers it in that form.
        const QString wanted = IsCaseSensitive(list) ? prefix : prefix.toUpper();
        for (const QString& keyword : Keywords(list))
            if (keyword.startsWith(wanted) && !found.contains(keyword))
                found << keyword;
    }
    found.sort();
    return found;
}

// Walks back from the caret over letters, digits, "_" and "#": with the caret after "x = #inc" the
// result is "#inc", and after a space it is empty.
QString CUltraEdit::PrefixBeforeCaret() const
{
    const QTextCursor caret = textCursor();
    const QString line = caret.block().text().left(caret.positionInBlock());
    int start = line.size();
    while (start > 0 && (line[start - 1].isLetterOrNumber() || line[start - 1] == QLatin1Char('_') || line[start - 1] == QLatin1Char('#')))
        --start;
    return line.mid(start);
}

void CUltraEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_pCompletion) {
        CloseCompletions();
        return;
    }
    const bool typed = !event->text().isEmpty() && event->text()[0].isPrint() && !(event->modifiers() & Qt::ControlModifier);
    // The base class has to insert the character first, because OfferCompletions reads the word
    // from the text.
    QPlainTextEdit::keyPressEvent(event);
    if (typed)
        OfferCompletions();
}

void CUltraEdit::OfferCompletions()
{
    const QStringList found = Completions(PrefixBeforeCaret());
    // This also closes an open list once the word no longer matches or a space has ended it.
    if (found.isEmpty()) {
        CloseCompletions();
        return;
    }
    if (!m_pCompletion) {
        m_pCompletion = new QListWidget(this);
        m_pCompletion->installEventFilter(this);
        connect(m_pCompletion, &QListWidget::itemActivated, this, [this] { TakeCompletion(); });
    }
    m_pCompletion->clear();
    m_pCompletion->addItems(found);
    m_pCompletion->setCurrentRow(0);
    const QRect caret = cursorRect();
    // The caret's rectangle is in viewport coordinates but the list is a child of the editor,
    // hence the mapping.
    m_pCompletion->setGeometry(QRect(viewport()->mapTo(this, caret.bottomLeft() + QPoint(0, 1)), QSize(100, 200)));
    m_pCompletion->show();
    // From here on keys go to the list and reach the editor through eventFilter.
    m_pCompletion->setFocus();
}

void CUltraEdit::CloseCompletions()
{
    if (!m_pCompletion)
        return;
    // Can run inside the list's own signal or key event, so deletion waits for the event loop. The
    // pointer is cleared at once, so the next offer makes a new list.
    m_pCompletion->deleteLater();
    m_pCompletion = nullptr;
    setFocus();
}

void CUltraEdit::TakeCompletion()
{
    if (!m_pCompletion || !m_pCompletion->currentItem())
        return;
    const QString keyword = m_pCompletion->currentItem()->text();
    QTextCursor caret = textCursor();
    // Selects the typed prefix so that the keyword replaces it. This also corrects its case: "sel"
    // becomes "SELECT", not "selECT".
    caret.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, PrefixBeforeCaret().size());
    caret.insertText(keyword);
    setTextCursor(caret);
    CloseCompletions();
}

bool CUltraEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pCompletion && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            CloseCompletions();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            TakeCompletion();
            // Consuming the key keeps the list from also activating the item and running
            // TakeCompletion through its signal.
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return false;   // the list moves its own selection
        default:
            // Anything else is typing: back to the text.
            setFocus();
            // A printable character leads to OfferCompletions again, which refills the list and
            // gives it back the focus, or closes it.
            keyPressEvent(key);
            return true;
        }
    }
    return QPlainTextEdit::eventFilter(watched, event);
}
