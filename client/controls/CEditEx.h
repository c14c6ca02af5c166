#pragma once
// One-line edit for short formulas (approval-flow expressions) in which some words are names from
// a given list: those show blue and underlined, the pointer is a hand over them, Backspace right
// after one removes it whole, a click on one can be reported to the owner, a filter can refuse
// typed characters with a beep, and a grey hint shows while the box is empty and unfocused.
#include <QPlainTextEdit>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CEditEx : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    struct WordSpan {
        int start;
        int length;
        int value;
    };
    // Accepts (true) or refuses a typed character.
    class CharFilter {
    public:
        virtual ~CharFilter() = default;
        virtual bool Accept(QChar ch) const = 0;
    };
    using ClickCallback = std::function<void(int value)>;

    static constexpr const char* kDelimiters = " \r\n\t;()&|";

    explicit CEditEx(QWidget* parent = nullptr);
    // For a dialog template's DlgKind::Custom item.
    static QWidget* New(QWidget* parent) { return new CEditEx(parent); }
    ~CEditEx() override;

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }

    void SetWordList(std::unique_ptr<QStringList> words);
    void SetTipText(const QString& tip);
    void SetCharFilter(std::unique_ptr<CharFilter> filter) { m_pFilter = std::move(filter); }
    void SetClickCallback(ClickCallback callback) { m_clickCallback = std::move(callback); }

    static bool IsDelimiter(QChar ch);
    bool IsListedWord(const QString& word) const;
    // The listed words of text[first..last] (both inclusive).
    std::vector<WordSpan> ScanWords(int first, int last) const;
    // The listed word under a point of the viewport, and its span.
    QString WordAt(const QPoint& point, WordSpan* span = nullptr) const;

    static QColor UnderlineColor() { return QColor(90, 90, 255); }
    static QColor HintColor() { return QColor(150, 150, 150); }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool BelowLastLine(const QPoint& point) const;
    // The listed word that holds the character at that index; false when none does.
    bool ListedWordHolding(int character, WordSpan& span) const;

    std::unique_ptr<QStringList> m_pWordList;
    std::unique_ptr<CharFilter> m_pFilter;
    ClickCallback m_clickCallback;
    QString m_strTipText;
    QString m_strClickedWord;
    bool m_bFocused = false;
};
