#pragma once
// Web pages of the program (registration, the home page) open in the user's browser through the
// desktop's opener. The opener ends as soon as it has handed the page over; when it cannot (no
// browser, no opener at all) the user is told why, instead of nothing happening.
#include <QString>

class QWidget;

// owner: the window the message belongs to, null for none.
void OpenWebPage(QWidget* owner, const QString& url);
