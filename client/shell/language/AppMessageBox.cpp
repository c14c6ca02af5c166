#include "AppMessageBox.h"

#include "KeepClearOfBoxes.h"
#include "RegisteredMainWnd.h"
#include "UiString.h"
#include "WidgetWnd.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace {

QMessageBox::Icon IconOf(unsigned int flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The buttons' texts from the string table, so that a language module names them too; the other
// buttons keep Qt's own texts (translated for the user-interface language).
QString ButtonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return LoadUiString(1390);
    case QMessageBox::Cancel: return LoadUiString(1391);
    case QMessageBox::Yes: return LoadUiString(1722);
    case QMessageBox::No: return LoadUiString(1723);
    default: return QString();
    }
}

// The buttons of a style with their answers, in the order the style numbers its default button.
std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsOf(unsigned int flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

int ShowQtBox(MsgBox::Owner owner, const QString& text, const QString& caption, unsigned int flags)
{
    // A message that comes while another box stands (a conversion's progress) is shown beside it.
    ClearOfBoxes<QMessageBox> box(IconOf(flags), caption, text, QMessageBox::NoButton, WndWidget(owner));
    const auto buttons = ButtonsOf(flags);
    for (const auto& button : buttons) {
        QPushButton* added = box.addButton(button.first);
        const QString text = ButtonText(button.first);
        if (!text.isEmpty())
            added->setText(text);
    }
    const size_t defIndex = (flags & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[defIndex < buttons.size() ? defIndex : 0].first);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& button : buttons) {
        if (box.button(button.first) == clicked)
            return button.second;
    }
    // Closed without a button: what Escape means for the style.
    return buttons.size() == 1 ? buttons[0].second : (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
}

} // namespace

int AppMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned int flags)
{
    const MsgBox::Owner handle = owner ? WidgetWnd(owner) : GetRegisteredMainWnd();
    return MsgBox::show(handle, text, caption, flags);
}

int AppMessageBox(QWidget* owner, unsigned int textId, unsigned int captionId, unsigned int flags)
{
    return AppMessageBox(owner, LoadUiString(textId), LoadUiString(captionId), flags);
}

void InstallAppMessageBox()
{
    MsgBox::Handler previous = MsgBox::setHandler(ShowQtBox);
    if (previous)
        MsgBox::setHandler(std::move(previous));
}
