#pragma once
// The process of a fuzz target that feeds the library's handlers: a fresh data folder for the
// whole run, the application object, and every message box answered OK at once. Returns the data
// folder.
#include <QString>

QString StartFuzzProcess(int* argc, char*** argv);
