#pragma once
// Message boxes of code that has no widgets of its own (Linkwork links QtCore and QtNetwork
// only). The style and answer numbers are the ones the callers and any installed dialog share.
#include <QString>
#include <QtGlobal>
#include <functional>

// Buttons (low four bits of the style).
constexpr unsigned int MB_OK = 0x0;
constexpr unsigned int MB_OKCANCEL = 0x1;
constexpr unsigned int MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned int MB_YESNOCANCEL = 0x3;
constexpr unsigned int MB_YESNO = 0x4;
constexpr unsigned int MB_RETRYCANCEL = 0x5;
constexpr unsigned int MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned int MB_ICONERROR = 0x10;
constexpr unsigned int MB_ICONQUESTION = 0x20;
constexpr unsigned int MB_ICONWARNING = 0x30;
constexpr unsigned int MB_ICONINFORMATION = 0x40;
constexpr unsigned int MB_ICONMASK = 0xF0;
// Which button Enter presses.
constexpr unsigned int MB_DEFBUTTON1 = 0x000;
constexpr unsigned int MB_DEFBUTTON2 = 0x100;
constexpr unsigned int MB_DEFBUTTON3 = 0x200;
constexpr unsigned int MB_DEFMASK = 0xF00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace MsgBox {

// A window handle as the window layer hands it out; 0 means no owner.
using Owner = quintptr;

using Handler = std::function<int(Owner owner, const QString& text, const QString& caption, unsigned int type)>;

// Shows a modal box through the installed handler and returns its answer.
int show(Owner owner, const QString& text, const QString& caption, unsigned int type);

// Installs the function that shows boxes and returns the one it replaces; an empty handler
// restores the default, which writes the caption and text to stderr and answers defaultAnswer.
Handler setHandler(Handler handler);

// The answer of the style's default button (IDOK for MB_OK; IDYES for MB_YESNO; IDNO for
// MB_YESNO | MB_DEFBUTTON2 ...).
int defaultAnswer(unsigned int type);

} // namespace MsgBox
