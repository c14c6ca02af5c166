#include "KeepClearOfBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Between two boxes side by side.
constexpr int kGap = 8;

// Whether window is one of those box belongs to: its owner's window, that window's owner, ...
bool IsOwnerOf(const QWidget* window, const QWidget* box)
{
    for (const QWidget* owner = box->parentWidget(); owner; owner = owner->parentWidget())
        if (owner->window() == window)
            return true;
    return false;
}

bool StandsOverAny(const QRect& place, const std::vector<QRect>& others)
{
    for (const QRect& other : others)
        if (place.intersects(other))
            return true;
    return false;
}

} // namespace

void KeepClearOfBoxes(QWidget* box)
{
    std::vector<QRect> others;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == box || !window->isVisible() || IsOwnerOf(window, box)
            || !(qobject_cast<QProgressDialog*>(window) || qobject_cast<QMessageBox*>(window)))
            continue;
        others.push_back(window->frameGeometry());
    }
    // The frame's own edges (none until the window system gave it one) go with it.
    const QRect placed = box->frameGeometry();
    if (!StandsOverAny(placed, others))
        return;
    const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // Below first: the eye goes on down from what it was reading. Across the screen's edge only
    // when no side has room.
    std::vector<QRect> places;
    for (const QRect& other : others) {
        places.push_back(placed.translated(0, other.bottom() + 1 + kGap - placed.top()));
        places.push_back(placed.translated(0, other.top() - kGap - 1 - placed.bottom()));
        places.push_back(placed.translated(other.right() + 1 + kGap - placed.left(), 0));
        places.push_back(placed.translated(other.left() - kGap - 1 - placed.right(), 0));
    }
    const auto clear = [&](bool onScreen) {
        return std::find_if(places.begin(), places.end(), [&](const QRect& place) {
            return !StandsOverAny(place, others) && (!onScreen || room.isNull() || room.contains(place));
        });
    };
    auto chosen = clear(true);
    if (chosen == places.end())
        chosen = clear(false);
    if (chosen != places.end())
        box->move(box->pos() + (chosen->topLeft() - placed.topLeft()));
}
