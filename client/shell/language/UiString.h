#pragma once
#include <QString>
#include <QStringList>

// The user-interface text of id: the current language module's, else the program's own; empty
// when neither has it.
QString LoadUiString(unsigned int id);

// text with its "%d" and "%s" placeholders replaced, in order, by values; the texts come from
// language modules, so they are never used as a printf format (a stray placeholder stays as it
// is, a missing value leaves the placeholder).
QString FillUiText(QString text, const QStringList& values);

// text, and below it the reason a step failed in the system's words ("原因：..."), when there is
// one.
QString WithReason(const QString& text, const QString& reason);
QString WithReason(unsigned int textId, const QString& reason);
