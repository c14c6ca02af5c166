#pragma once
// A web page of the program (the registration page) opens in the user's browser through the
// desktop's opener. The opener ends as soon as it has handed the page over; when it cannot (no
// browser, no opener at all) the user is told why, instead of nothing happening.
#include <QString>

class QWidget;

// owner: the window the message belongs to, null for none.
void OpenWebPage(QWidget* owner, const QString& url);
