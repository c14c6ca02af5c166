#pragma once
// Multi-line text editor with colouring by language mode (comments, strings and two keyword
// lists) and keyword completion: after a typed character, the keywords that start with the word
// before the caret are offered in a list just below it.
#include <QColor>
#include <QPlainTextEdit>
#include <QStringList>

class QListWidget;

class CUltraEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // Modes: 1, 2 and 4 use "//" and "/* */", 3 "<!-- -->", 5 "--" and "/* */".
    explicit CUltraEdit(QWidget* parent = nullptr);

    void SetLanguageMode(int mode);
    int GetLanguageMode() const { return m_nMode; }
    void SetTabWidth(int columns);
    // A case-insensitive list is kept in upper case and matched against the upper-cased word.
    void SetKeywords(int list, const QStringList& words, bool caseSensitive);
    void SetColors(const QColor& keywords1, const QColor& keywords2, const QColor& comments, const QColor& strings);

    QString LineComment() const;
    QString BlockCommentOpen() const;
    QString BlockCommentClose() const;
    const QStringList& Keywords(int list) const { return list == 1 ? m_keywords1 : m_keywords2; }
    bool IsCaseSensitive(int list) const { return list == 1 ? m_bCase1 : m_bCase2; }
    QColor ColorOf(int what) const;   // 1, 2 keyword lists, 3 comments, 4 strings

    // The keywords of both lists that start with the prefix, sorted; empty without a prefix.
    QStringList Completions(const QString& prefix) const;
    QListWidget* CompletionList() const { return m_pCompletion; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString PrefixBeforeCaret() const;
    void OfferCompletions();
    void CloseCompletions();
    void TakeCompletion();

    int m_nMode = 1;
    QStringList m_keywords1, m_keywords2;
    bool m_bCase1 = true, m_bCase2 = true;
    QColor m_clrKeywords1{0, 0, 255}, m_clrKeywords2{128, 0, 128}, m_clrComments{0, 128, 0}, m_clrStrings{163, 21, 21};
    QListWidget* m_pCompletion = nullptr;
};
