/*
 * Holds the menus as trees of ids and turns them into Qt menus. Each tree is built once, on first
 * request, and then shared read-only. It stores string ids rather than texts, so the wording is
 * looked up whenever a menu is built, and a menu already built keeps its old wording until it is
 * built again. AppendMenuItems walks a tree recursively; BuildMenuBar does the top level itself
 * and leaves the rest to it.
 */
#include "MenuTables.h"

#include "UiString.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// The command must not be 0: with a text it would be read as a popup, and choosing it would run
// nothing.
MenuNode Item(int command, unsigned int text)
{
    return MenuNode{command, text, {}};
}

// The default node has command and text both 0, which is what marks a separator.
MenuNode Sep()
{
    return MenuNode{};
}

// The text must not be 0, or the node counts as a separator and its items are never added.
MenuNode Popup(unsigned int text, QList<MenuNode> items)
{
    return MenuNode{0, text, std::move(items)};
}

// withGroup and withBatch tell the menu bar from menu 110, which lacks those two commands.
QList<MenuNode> FivePopups(bool withGroup, bool withBatch)
{
    // These three are in both variants; the fourth goes at the end, so their order stays the same
    // with or without it.
    QList<MenuNode> newItems = {Item(32788, 2053), Item(32789, 2054), Item(32790, 2055)};
    if (withGroup)
        newItems.append(Item(32883, 2240));
    const MenuNode file = Popup(2051, {Popup(2052, newItems), Sep(), Item(32828, 2056), Item(32846, 2057),
                                       Item(32853, 2058), Sep(), Item(57604, 2059), Sep(), Item(57607, 2060), Sep(),
                                       Item(57665, 2061)});
    // Every command of the edit menu acts on the faxes chosen in the list: its copy and move to a
    // folder are the list's (32849, 32850), not the folder tree's copy and move of every fax of the
    // folder (32798, 32799), which the folder's own menu offers.
    const MenuNode edit = Popup(2062, {Item(32808, 2063), Sep(), Item(57635, 2064), Item(57634, 2065),
                                       Item(57637, 2066), Item(32809, 2067), Sep(), Item(32849, 2068),
                                       Item(32850, 2069), Sep(), Item(32797, 2070), Item(32796, 2071), Sep(),
                                       Item(32865, 2072), Item(32866, 2073)});
    const MenuNode view = Popup(2074, {Item(59392, 2075), Item(59393, 2076), Sep(), Item(32778, 2077)});
    // The list ends with a separator so that the last command is set apart in both variants. With
    // the batch command the end reads separator, 32880, separator, 32805; without it, separator,
    // 32805. Neither case leaves two separators side by side.
    QList<MenuNode> toolItems = {Item(32801, 2079), Item(32800, 2080), Sep(), Item(32856, 2081), Sep(),
                                 Item(32802, 2082), Sep(), Item(32869, 2083), Sep(), Item(32803, 2084),
                                 Item(32804, 2085), Sep()};
    if (withBatch) {
        toolItems.append(Item(32880, 2137));
        toolItems.append(Sep());
    }
    toolItems.append(Item(32805, 2086));
    const MenuNode tools = Popup(2078, toolItems);
    const MenuNode help = Popup(2087, {Item(32843, 2088), Sep(), Item(32844, 2089), Item(32845, 2090),
                                       Item(32810, 2091), Sep(), Item(32858, 2092), Sep(), Item(57664, 2093)});
    return {file, edit, view, tools, help};
}

QList<MenuNode> MakePopupSet()
{
    // Used for two neighbouring popups, 2111 and 2112, which differ only in their caption.
    const QList<MenuNode> auditSub = {Item(32808, 2063), Sep(), Item(32809, 2067), Sep(), Item(32796, 2071),
                                      Item(32797, 2070), Sep(), Item(57604, 2059), Item(57607, 2060)};
    // Callers pick a popup by its position, so the order is part of the contract: 2094 is index 0,
    // 2106 index 5 and 2119 index 14. A new popup belongs at the end, since one put in between
    // would shift all those after it.
    return {
        Popup(2094, {Item(32860, 2095), Sep(), Item(32801, 2079), Sep(), Item(32861, 2096)}),
        Popup(2097, {Item(32837, 2098), Item(32838, 2099)}),
        Popup(2100, {Item(32789, 2054), Item(32798, 2068), Item(32799, 2069), Sep(), Item(32839, 2101),
                     Item(32878, 2128), Sep(), Item(32837, 2098), Item(32838, 2099)}),
        Popup(2102, {Item(32789, 2054), Sep(), Item(32839, 2101), Item(32878, 2128), Sep(), Item(32837, 2098),
                     Item(32838, 2099)}),
        Popup(2103, {Item(32808, 2063), Sep(), Item(32863, 2104), Item(32864, 2105), Sep(), Item(32865, 2072)}),
        Popup(2106, {Item(32788, 2053), Item(32789, 2054), Item(32790, 2055)}),
        Popup(2107, {Item(32808, 2063), Sep(), Item(57635, 2064), Item(57634, 2065), Item(57637, 2066),
                     Item(32809, 2067), Sep(), Item(32796, 2071), Item(32797, 2070), Sep(), Item(32847, 2108),
                     Item(32879, 2136), Sep(), Item(32865, 2072), Item(32866, 2073), Sep(), Item(57604, 2059),
                     Item(57607, 2060)}),
        Popup(2109, {Item(32808, 2063), Sep(), Item(32796, 2071), Item(32797, 2070), Sep(), Item(57607, 2060),
                     Sep(), Item(32841, 2110)}),
        Popup(2111, auditSub),
        Popup(2112, auditSub),
        Popup(2113, {Item(32808, 2063), Sep(), Item(32854, 2114)}),
        Popup(2115, {Item(32808, 2063), Sep(), Item(57635, 2064), Item(57634, 2065), Item(57637, 2066),
                     Item(32809, 2067), Sep(), Item(32796, 2071), Item(32797, 2070), Sep(), Item(32847, 2108),
                     Item(32848, 2116), Item(32879, 2136), Sep(), Item(32865, 2072), Sep(), Item(57604, 2059),
                     Item(57607, 2060)}),
        Popup(2117, {Item(32808, 2063), Sep(), Item(32809, 2067), Sep(), Item(32796, 2071), Item(32797, 2070),
                     Sep(), Item(32847, 2108)}),
        Popup(2118, {Item(32808, 2063), Sep(), Item(32809, 2067), Sep(), Item(32796, 2071), Item(32797, 2070),
                     Sep(), Item(32847, 2108), Sep(), Item(32865, 2072), Sep(), Item(57604, 2059)}),
        Popup(2119, {Item(32808, 2063), Sep(), Item(57635, 2064), Item(57634, 2065), Item(57637, 2066),
                     Item(32809, 2067), Sep(), Item(32796, 2071), Item(32797, 2070), Sep(), Item(32847, 2108),
                     Item(32876, 2120), Sep(), Item(32865, 2072), Item(32866, 2073), Sep(), Item(57604, 2059),
                     Item(57607, 2060)}),
    };
}

} // namespace

const QList<MenuNode>& MenuBarPopups()
{
    static const QList<MenuNode> popups = FivePopups(true, true);
    return popups;
}

const QList<MenuNode>& MainMenuPopups()
{
    // Kept apart from the menu bar's tree because the two flags change the content: without them
    // the submenu of new items has three commands instead of four.
    static const QList<MenuNode> popups = FivePopups(false, false);
    return popups;
}

const QList<MenuNode>& PopupMenuSet()
{
    static const QList<MenuNode> popups = MakePopupSet();
    return popups;
}

// Adds after whatever the menu already holds and clears nothing, so a caller that wants a fresh
// menu has to empty it first.
void AppendMenuItems(QMenu* menu, const QList<MenuNode>& items)
{
    for (const MenuNode& node : items) {
        // The order of the tests matters little, as the two kinds exclude each other, but a
        // command is recognised only by being neither.
        if (node.IsSeparator()) {
            menu->addSeparator();
        } else if (node.IsPopup()) {
            QMenu* sub = menu->addMenu(LoadUiString(node.text));
            // A popup has no command id, so its caption's string id names it instead.
            sub->setObjectName(QString::number(node.text));
            AppendMenuItems(sub, node.items);
        } else {
            QAction* action = menu->addAction(LoadUiString(node.text));
            // The id is stored twice: as text in the name for finding the action, and as a number
            // in the data for whoever handles it. The caption cannot stand in for it, since 2068
            // labels both 32849 in the edit menu and 32798 in a context menu. A name is unique
            // only within one menu, as commands such as 32808 appear in several.
            action->setObjectName(QString::number(node.command));
            action->setData(node.command);
        }
    }
}

void BuildMenuBar(QMenuBar* bar)
{
    // Without this a rebuild, for example after a change of language, would add a second set of
    // popups beside the old one.
    bar->clear();
    for (const MenuNode& popup : MenuBarPopups()) {
        // The top level is done here because the bar is a QMenuBar, while AppendMenuItems takes a
        // QMenu; the naming has to match the one used there for sub-menus.
        QMenu* menu = bar->addMenu(LoadUiString(popup.text));
        menu->setObjectName(QString::number(popup.text));
        AppendMenuItems(menu, popup.items);
    }
}
