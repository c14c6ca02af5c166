/*
 * Walks the visible widgets below a window and collects a line for each text that has too little
 * room. Lists go to their own check of headers and columns, and wrapped labels are checked by
 * height. For other widgets with a text the needed width is worked out, compared with the actual
 * width and then used to look for overlaps with siblings and the parent's edge. The checks append
 * to one shared list of faults and measure the current geometry, so the layout must be final
 * before the call.
 */
#include "TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace {

// The text as drawn: "&x" shows x, "&&" shows one "&".
QString Shown(const QString& text)
{
    // One pass from left to right, so the second & of a pair is not taken as a new marker: "Save
    // && &Close" becomes "Save & Close".
    return QString(text).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
}

int TextWidth(const QFont& font, const QString& text)
{
    // The widest line counts, since line breaks stack the text.
    int width = 0;
    for (const QString& line : Shown(text).split(QLatin1Char('\n')))
        width = std::max(width, QFontMetrics(font).horizontalAdvance(line));
    return width;
}

QString Name(const QWidget* widget)
{
    return QString::fromLatin1(widget->metaObject()->className())
           + (widget->objectName().isEmpty() ? QString() : QLatin1Char(' ') + widget->objectName());
}

void Report(QStringList& faults, const QWidget* widget, const QString& text, int needs, int has)
{
    faults << QStringLiteral("%1 \"%2\": needs %3 px, has %4").arg(Name(widget), text).arg(needs).arg(has);
}

// The width a label, box or button needs for its text, or -1 for widgets without one.
int NeededWidth(const QWidget* widget, QString& text)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
        if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
            return -1;
        // Frame and contents margins take room from the text: a label 100 wide with a contents
        // width of 96 needs 4 more than its text.
        const int frame = label->width() - label->contentsRect().width();
        // A label that wraps needs the width of its longest word; its lines are checked by height.
        if (label->wordWrap())
            return -1;
        return TextWidth(label->font(), text) + frame;
    }
    // Must come before the QAbstractButton branch, which would otherwise take tool buttons too.
    if (qobject_cast<const QToolButton*>(widget))
        return -1;
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        text = button->text();
        if (text.isEmpty())
            return -1;
        // Measured from the text, as a push button's size hint can be wider than its text
        // requires.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return TextWidth(button->font(), text) + 2 * margin;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
        // Check boxes and radio buttons end up here; their size hint includes the indicator and
        // its gap.
        return text.isEmpty() ? -1 : button->sizeHint().width();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        text = group->title();
        return text.isEmpty() ? -1 : TextWidth(group->font(), text) + 2 * QFontMetrics(group->font()).averageCharWidth();
    }
    return -1;
}

void CheckWrappedLabel(QStringList& faults, const QLabel* label)
{
    if (!label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull())
        return;
    // The height the text takes when wrapped at the current width, so a label that is too narrow
    // fails here by needing more lines.
    const int needs = label->heightForWidth(label->width());
    if (needs > label->height())
        faults << QStringLiteral("%1 \"%2\": needs %3 px down, has %4").arg(Name(label), label->text()).arg(needs).arg(label->height());
}

void CheckList(QStringList& faults, const QAbstractItemView* view, const QHeaderView* header)
{
    const int count = header->count();
    // The last shown column by its place on screen, since columns can be moved or hidden: with
    // visual places 0, 1 and 2 and the one at 2 hidden, last is 1.
    int last = -1;
    for (int logical = 0; logical < count; ++logical)
        if (!header->isSectionHidden(logical))
            last = std::max(last, header->visualIndex(logical));
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int logical = 0; logical < count; ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const bool stretched = header->stretchLastSection() && header->visualIndex(logical) == last;
        const int width = header->sectionSize(logical);
        if (header->isVisible()) {
            const QString text = view->model()->headerData(logical, Qt::Horizontal).toString();
            const int needs = TextWidth(header->font(), text) + 2 * margin;
            if (!text.isEmpty() && needs > width)
                Report(faults, view, QStringLiteral("header ") + text, needs, width);
        }
        // A stretched column skips just the cell check; its header was checked above.
        if (stretched)
            continue;
        const int needs = view->sizeHintForColumn(logical);
        if (needs > width)
            Report(faults, view, QStringLiteral("column %1").arg(logical), needs, width);
    }
}

// Kinds whose area a label may share: frames and pictures drawn behind, group boxes around.
bool IsBackdrop(const QWidget* widget)
{
    if (qobject_cast<const QGroupBox*>(widget))
        return true;
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && label->text().isEmpty();
}

void CheckOverlaps(QStringList& faults, const QWidget* widget, const QString& text, int needs)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return;
    // The part of the parent the text takes: a left-aligned text from the widget's left edge, as
    // wide as it needs (a text wider than its widget would run on); others their whole widget.
    QRect used = widget->geometry();
    const auto* label = qobject_cast<const QLabel*>(widget);
    // A left-aligned label at x 10 that needs 80 takes 10 to 89 and so meets a sibling at 85, even
    // if the label itself is only 60 wide.
    if (!label || (label->alignment() & Qt::AlignLeft))
        used.setWidth(needs);
    // A text flush with its window's edge reads as cut off by it.
    constexpr int kEdgeRoom = 2;
    const QRect room = parent->isWindow() ? parent->rect().adjusted(kEdgeRoom, kEdgeRoom, -kEdgeRoom, -kEdgeRoom) : parent->rect();
    if (!room.contains(used))
        faults << QStringLiteral("%1 \"%2\" lies against the edge of %3").arg(Name(widget), text, Name(parent));
    // A group box is checked against the edge but not against siblings, which may lie inside its
    // area.
    if (IsBackdrop(widget))
        return;
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == widget || !sibling->isVisibleTo(parent) || sibling->isWindow() || IsBackdrop(sibling))
            continue;
        if (used.intersects(sibling->geometry()))
            faults << QStringLiteral("%1 \"%2\" runs into %3").arg(Name(widget), text, Name(sibling));
    }
}

} // namespace

QString CutTextReport(const QWidget* window)
{
    QStringList faults;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // Visibility is taken relative to the window, so the window itself need not be shown.
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        if (const auto* view = qobject_cast<const QTreeView*>(widget)) {
            CheckList(faults, view, view->header());
            continue;
        }
        if (const auto* view = qobject_cast<const QTableView*>(widget)) {
            CheckList(faults, view, view->horizontalHeader());
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            CheckWrappedLabel(faults, label);
        QString text;
        const int needs = NeededWidth(widget, text);
        // Wrapped labels leave here too, so they get no overlap check.
        if (needs < 0)
            continue;
        if (needs > widget->width())
            Report(faults, widget, text, needs, widget->width());
        CheckOverlaps(faults, widget, text, needs);
    }
    return faults.join(QLatin1Char('\n'));
}
