#pragma once
// The one way the client tells the user that the local database refused a step (the log-on's
// opening of it, a change to a record): the step's text with the reason in it, so that a full
// disk is never taken for a change that was made.
#include <QString>

class QWidget;

// Why the database last refused, in the user's words: want of space (a full disk) is named as
// such, with the folder of the database; a user folder that could not be made for another reason,
// with the folder and the system's words; any other refusal in the engine's own words.
QString DatabaseRefusalReason();
// Shows the text of textId, its "%s" filled with that reason (a text without "%s": the reason on
// a line below it), in a warning box over owner.
void WarnDatabaseRefusal(QWidget* owner, unsigned int textId);
// The same with a reason taken when the refusal came (DatabaseRefusalReason then), for a box shown
// later: a refusal met meanwhile must not take its place.
void WarnDatabaseRefusal(QWidget* owner, unsigned int textId, const QString& reason);
// The database refused a change to what is stored (message 40421, with the reason): whatever
// shows the stored data was changed only for what was stored, so it shows what is stored.
void WarnChangeRefused(QWidget* owner);
