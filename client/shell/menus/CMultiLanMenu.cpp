/*
 * Fills the menu from the shared tables and hands out its popups by position; a second load
 * appends to the first instead of replacing it.
 */
#include "CMultiLanMenu.h"

#include "MenuTables.h"

bool CMultiLanMenu::LoadMenu(int menuId)
{
    if (menuId == IDR_POPUPMENUS)
        AppendMenuItems(this, PopupMenuSet());
    else if (menuId == IDR_MAINMENU)
        AppendMenuItems(this, MainMenuPopups());
    return true;
}

QMenu* CMultiLanMenu::GetSubMenu(int index) const
{
    const QList<QAction*> items = actions();
    if (index < 0 || index >= items.size())
        return nullptr;
    return items[index]->menu();
}
