#pragma once
// Whether the caps, num and scroll locks are on, for the status bar's indicators. The desktop
// gives no portable answer; the keyboard's lock lights, as the kernel shows them, do. Tests (and
// machines without such lights) put a source of their own in place.
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QLabel;
class QStatusBar;

class CKeyLocks {
public:
    enum Lock { Caps, Num, Scroll };

    static bool IsOn(Lock lock);

    // The status bar's lock indicators in their order; the id is the pane's id and the string of
    // its name.
    struct Indicator {
        int id;
        Lock lock;
    };
    static constexpr std::array<Indicator, 3> kIndicators{{{59137, Caps}, {59138, Num}, {59139, Scroll}}};
    // What an indicator shows: its name while its lock is on, else nothing.
    static QString IndicatorText(const Indicator& indicator);
    // The three indicator panes at the right end of a window's status bar, each named by its id.
    static std::vector<QLabel*> AddIndicators(QStatusBar* bar);
    // Each pane shows its indicator's text now.
    static void ShowIndicators(const std::vector<QLabel*>& panes);
    // Replaces where the states come from; null goes back to the keyboard's lights.
    static void SetSource(std::function<bool(Lock)> source);
};
