#pragma once
// The one way a command makes several changes to what is stored (faxes refiled, copied, marked or
// deleted, folders or contacts removed): the changes are tried one by one in order, and the first
// the database refuses ends the command. What was changed before it stays changed, what comes
// after it is not tried, so nothing half-changed follows a refusal; the user is told once, with the
// reason (message 40421), after whatever shows the stored data has caught up with it.
#include <functional>

class QWidget;

class CChangeRun {
public:
    // Calls change on each item of items in their order; change answers false when the database
    // refused the item's change (an item with nothing to change answers true). At the first
    // refusal the items after it are left alone. Then settle, when given, brings what shows the
    // stored data up to date (whether or not a change was refused), and a refusal is told over
    // owner. True when no change was refused.
    template <class Items, class Change>
    static bool InOrder(QWidget* owner, Items&& items, Change&& change, const std::function<void()>& settle = {})
    {
        bool refused = false;
        for (auto&& item : items)
            if (!change(item)) {
                refused = true;
                break;
            }
        if (settle)
            settle();
        if (refused)
            TellRefusal(owner);
        return !refused;
    }

private:
    static void TellRefusal(QWidget* owner);
};
