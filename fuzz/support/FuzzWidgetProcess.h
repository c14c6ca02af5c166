#pragma once
// The process of a fuzz target that feeds windows: a fresh data folder for the whole run, the
// offscreen platform, an application object that lives until the process ends (Qt's font caches,
// torn down with an application object, leave pieces behind that would read as a leak of the
// last run), and every message box answered OK and counted. Returns the data folder.
#include <QString>

QString StartWidgetFuzzProcess(int* argc, char*** argv);
// The message boxes shown since the start or the last call.
int TakeShownBoxes();
