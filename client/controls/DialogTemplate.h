#pragma once
// A dialog's template as data: its size and font, and its controls with their ids, kinds, text
// ids, styles and positions, all in dialog units. Each dialog declares its template beside its
// class; DialogBuilder makes the widgets.
#include <vector>

class QWidget;

// The id of a control that no code refers to (plain labels, frames).
constexpr int IDC_STATIC = -1;

enum class DlgKind {
    Static,         // text label
    Picture,        // frame or picture
    Edit,           // one-line edit, multi-line with DlgStyle::Multiline
    PushButton,
    DefPushButton,  // the button Enter presses
    CheckBox,       // automatic check box
    RadioButton,    // automatic radio button; groups split at DlgStyle::Group
    GroupBox,
    ListBox,
    ComboBox,       // editable drop-down
    ComboDropList,  // drop-down list without edit
    ListCtrl,       // report list with a header
    TreeCtrl,
    DateTime,
    Custom,         // made by the item's create function
};

namespace DlgStyle {
enum : unsigned {
    Disabled = 0x1,
    Hidden = 0x2,
    ReadOnly = 0x4,
    Password = 0x8,
    Multiline = 0x10,
    Number = 0x20,
    Center = 0x40,     // text centred (statics, edits)
    Right = 0x80,      // text right-aligned
    NoBorder = 0x100,  // edits and lists without a frame
    Group = 0x200,     // starts a new group of radio buttons
    Sunken = 0x400,    // statics and pictures with a sunken frame
};
}

struct DlgItem {
    int id;
    DlgKind kind;
    unsigned textId;       // user-interface string; 0 = the literal text below
    int x, y, cx, cy;      // dialog units; cx = cy = 0 leaves placing to the dialog's own layout
    unsigned style = 0;
    const char* text = nullptr;                 // UTF-8, used when textId is 0
    QWidget* (*create)(QWidget* parent) = nullptr;  // DlgKind::Custom
};

struct DialogTemplate {
    unsigned id;
    int cx, cy;             // client size in dialog units
    unsigned captionId;     // 0 = no caption
    const char* fontFace;   // UTF-8
    int pointSize;
    std::vector<DlgItem> items;
};
