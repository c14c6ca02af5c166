/*
 * Creates a message-box answerer when the key matches in either letter case and a log path follows
 * it, and returns null otherwise.
 */
#include "MessageBoxAnswerPlugin.h"

#include "MessageBoxAnswerer.h"

QObject* MessageBoxAnswerPlugin::create(const QString& name, const QString& strLogFile)
{
    if (name.compare(QLatin1String("answerboxes"), Qt::CaseInsensitive) != 0 || strLogFile.isEmpty())
        return nullptr;
    return new MessageBoxAnswerer(strLogFile);
}
