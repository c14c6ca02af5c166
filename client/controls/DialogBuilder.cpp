/*
 * Turns a dialog template into Qt widgets. Build sets the font, sizes the dialog in units derived
 * from that font, creates the items in template order and finally links labels to the controls
 * they name. Item later finds a control by its id, which Build stored as the object name. Texts
 * with an id come from one source shared by all dialogs; it has to be set before Build, which
 * reads them once.
 */
#include "DialogBuilder.h"
#include "CDateTimeEdit.h"
#include "SkinFonts.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

namespace {

DialogBuilder::TextSource& Source()
{
    static DialogBuilder::TextSource source;
    return source;
}

// Rounds to the nearest whole number, halves away from zero: 7 * 6 / 4 is 10.5 and gives 11, and
// -7 gives -11. The product is 64 bits wide so that it cannot overflow.
int MulDivRound(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

QSize BaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it: 390 pixels give 15, then 8.
    return QSize((width / 26 + 1) / 2, metrics.height());
}

QString ItemText(const DlgItem& item)
{
    // A text id takes precedence over the literal text, and a null literal becomes an empty
    // string.
    return item.textId != 0 ? DialogBuilder::Text(item.textId) : QString::fromUtf8(item.text ? item.text : "");
}

Qt::Alignment TextAlignment(unsigned style)
{
    if (style & DlgStyle::Center)
        return Qt::AlignHCenter;
    if (style & DlgStyle::Right)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QWidget* CreateItem(QWidget* parent, const DlgItem& item, QButtonGroup*& radioGroup)
{
    const QString text = ItemText(item);
    // Radio buttons exclude each other while they follow one another in the template. Any other
    // kind of item, or a radio button with the Group style, ends the run, and the next radio
    // button gets a new QButtonGroup.
    if (item.kind != DlgKind::RadioButton || (item.style & DlgStyle::Group))
        radioGroup = nullptr;
    switch (item.kind) {
    case DlgKind::Static: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(TextAlignment(item.style) | Qt::AlignTop);
        label->setWordWrap(true);
        if (item.style & DlgStyle::Sunken)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return label;
    }
    case DlgKind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setFrameStyle(item.style & DlgStyle::Sunken ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
        return picture;
    }
    case DlgKind::Edit: {
        if (item.style & DlgStyle::Multiline) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(item.style & DlgStyle::ReadOnly);
            if (item.style & DlgStyle::NoBorder)
                edit->setFrameStyle(QFrame::NoFrame);
            return edit;
        }
        auto* edit = new QLineEdit(text, parent);
        edit->setReadOnly(item.style & DlgStyle::ReadOnly);
        edit->setAlignment(TextAlignment(item.style) | Qt::AlignVCenter);
        edit->setFrame(!(item.style & DlgStyle::NoBorder));
        if (item.style & DlgStyle::Password)
            edit->setEchoMode(QLineEdit::Password);
        // The pattern accepts digits and also an empty field. The edit is the validator's parent
        // and deletes it.
        if (item.style & DlgStyle::Number)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    }
    case DlgKind::PushButton:
    case DlgKind::DefPushButton: {
        auto* button = new QPushButton(text, parent);
        // In a QDialog, push buttons are auto-default and would take over the Enter key when
        // focused; switching that off leaves it to the template's DefPushButton.
        button->setAutoDefault(false);
        button->setDefault(item.kind == DlgKind::DefPushButton);
        return button;
    }
    case DlgKind::CheckBox:
        return new QCheckBox(text, parent);
    case DlgKind::RadioButton: {
        auto* radio = new QRadioButton(text, parent);
        if (!radioGroup)
            radioGroup = new QButtonGroup(parent);
        radioGroup->addButton(radio);
        return radio;
    }
    case DlgKind::GroupBox:
        return new QGroupBox(text, parent);
    case DlgKind::ListBox: {
        auto* list = new QListWidget(parent);
        if (item.style & DlgStyle::NoBorder)
            list->setFrameStyle(QFrame::NoFrame);
        return list;
    }
    case DlgKind::ComboBox:
    case DlgKind::ComboDropList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(item.kind == DlgKind::ComboBox);
        return combo;
    }
    case DlgKind::ListCtrl: {
        auto* list = new QTreeWidget(parent);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        return list;
    }
    case DlgKind::TreeCtrl: {
        auto* tree = new QTreeWidget(parent);
        tree->header()->hide();
        return tree;
    }
    case DlgKind::DateTime:
        return new CDateTimeEdit(parent);
    case DlgKind::Custom: {
        // Without a create function the result is null, which Build accepts.
        QWidget* custom = item.create ? item.create(parent) : nullptr;
        // Buttons, labels and edits of the program's own kinds take their text like the plain ones.
        if (custom && !text.isEmpty() && custom->metaObject()->indexOfProperty("text") >= 0)
            custom->setProperty("text", text);
        return custom;
    }
    }
    return nullptr;
}

// Controls a label's mnemonic can move the focus to: every kind but labels, pictures and frames.
bool TakesFocus(DlgKind kind)
{
    return kind != DlgKind::Static && kind != DlgKind::Picture && kind != DlgKind::GroupBox;
}

// A label's "&" marks the key of the control after it in template order, as a dialog's labels
// do: that control becomes the label's buddy, so the label underlines the key instead of
// showing the "&" and Alt with the key focuses the control. A label with no such control keeps
// the text without its marks ("&&" stays one "&").
void SetMnemonicBuddies(const DialogTemplate& tmpl, const std::vector<QWidget*>& widgets)
{
    for (size_t index = 0; index < widgets.size(); ++index) {
        // The widgets and the template's items share one index, so Build must add an entry for
        // each item, even a null one.
        auto* label = tmpl.items[index].kind == DlgKind::Static ? qobject_cast<QLabel*>(widgets[index]) : nullptr;
        if (!label)
            continue;
        QWidget* buddy = nullptr;
        // A null widget leaves buddy null, so the search goes on to the next item that takes the
        // focus.
        for (size_t next = index + 1; next < tmpl.items.size() && !buddy; ++next) {
            if (TakesFocus(tmpl.items[next].kind))
                buddy = widgets[next];
        }
        // Without a buddy QLabel would show the marks as typed, so they are taken out: "&Fax &&
        // mail" becomes "Fax & mail".
        if (buddy)
            label->setBuddy(buddy);
        else if (label->text().contains(QLatin1Char('&')))
            label->setText(QString(label->text()).replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1")));
    }
}

} // namespace

void DialogBuilder::SetTextSource(TextSource source) { Source() = std::move(source); }

// Without a source every id gives a null string.
QString DialogBuilder::Text(unsigned int id) { return Source() ? Source()(id) : QString(); }

QRect DialogBuilder::MapDialogRect(const QFont& font, const QRect& units)
{
    const QSize base = BaseUnits(font);
    const int left = MulDivRound(units.left(), base.width(), 4);
    const int top = MulDivRound(units.top(), base.height(), 8);
    // With base units of 7 by 16 pixels, an item of 50 by 14 units becomes 88 by 28: 87.5 is
    // rounded up. Width and height are scaled on their own, so equal items get equal sizes
    // wherever they stand.
    return QRect(left, top, MulDivRound(units.width(), base.width(), 4), MulDivRound(units.height(), base.height(), 8));
}

void DialogBuilder::Build(QDialog* dialog, const DialogTemplate& tmpl)
{
    const QFont font = SkinFont(QString::fromUtf8(tmpl.fontFace), tmpl.pointSize);
    // Set before the items are created, so they inherit the font their geometry is computed from.
    dialog->setFont(font);
    dialog->resize(MapDialogRect(font, QRect(0, 0, tmpl.cx, tmpl.cy)).size());
    if (tmpl.captionId != 0)
        dialog->setWindowTitle(Text(tmpl.captionId));
    QButtonGroup* radioGroup = nullptr;
    std::vector<QWidget*> widgets;
    widgets.reserve(tmpl.items.size());
    // Template order is also the default tab order, because Qt follows the order of creation.
    for (const DlgItem& item : tmpl.items) {
        QWidget* widget = CreateItem(dialog, item, radioGroup);
        widgets.push_back(widget);
        if (!widget)
            continue;
        // Items with IDC_STATIC get no name, so Item cannot find them by that id.
        if (item.id != IDC_STATIC)
            widget->setObjectName(QString::number(item.id));
        // An item without any size keeps the geometry the widget came with.
        if (item.cx != 0 || item.cy != 0)
            widget->setGeometry(MapDialogRect(font, QRect(item.x, item.y, item.cx, item.cy)));
        widget->setEnabled(!(item.style & DlgStyle::Disabled));
        // Hiding a child explicitly keeps it hidden when the dialog is shown; the others appear
        // together with the dialog.
        widget->setVisible(!(item.style & DlgStyle::Hidden));
    }
    // Runs after the loop because a label's buddy comes later in the template than the label.
    SetMnemonicBuddies(tmpl, widgets);
}

QWidget* DialogBuilder::Item(const QWidget* dialog, int id)
{
    // Returns null when no direct child has the id. Widgets nested inside a control are not
    // searched.
    return dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}
