#pragma once
#include <QString>

// The user-interface text of id: the current language module's, else the program's own; empty
// when neither has it.
QString LoadUiString(unsigned int id);
