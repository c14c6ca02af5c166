#pragma once
// The client's menus as data: command ids and the string ids of their texts. A node is a command
// (command and text), a separator (both 0) or a popup (text and items).
#include <QList>

class QMenu;
class QMenuBar;

struct MenuNode {
    int command = 0;
    unsigned int text = 0;
    QList<MenuNode> items;

    bool IsSeparator() const { return command == 0 && text == 0; }
    bool IsPopup() const { return command == 0 && text != 0; }
};

// Menu ids.
constexpr int IDR_MAINMENU = 110;
constexpr int IDR_POPUPMENUS = 136;

// The five popups of the menu bar (the menu the user sees).
const QList<MenuNode>& MenuBarPopups();
// Menu 110: the menu bar's popups without "new group" and "batch processing".
const QList<MenuNode>& MainMenuPopups();
// Menu 136: the notification-area menu, the new-document drop-down and the context menus, by index.
const QList<MenuNode>& PopupMenuSet();

// Appends the node's items to menu: commands become actions whose objectName is the command id
// and whose text is the string in the current language; popups become sub-menus named by the id
// of their caption string.
void AppendMenuItems(QMenu* menu, const QList<MenuNode>& items);
// Replaces the menu bar's content by the five popups.
void BuildMenuBar(QMenuBar* bar);
