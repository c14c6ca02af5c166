#pragma once
// A short-lived menu built from strings each time it is needed, so that a change of language
// shows in the next one: the caller builds a set, takes the popup it wants and shows it.
#include <QMenu>

class CMultiLanMenu : public QMenu {
    Q_OBJECT
public:
    explicit CMultiLanMenu(QWidget* parent = nullptr) : QMenu(parent) {}

    // 136 builds the popup set, 110 the main menu; any other id builds nothing. Always true.
    bool LoadMenu(int menuId);
    // The popup at index, or null.
    QMenu* GetSubMenu(int index) const;
};
