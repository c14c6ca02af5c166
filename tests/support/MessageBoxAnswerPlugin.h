#pragma once
// A Qt generic plugin that a test loads into a real program it runs, through Qt's own
// QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS="answerboxes:<log file>" (TestProgramRun sets both):
// the program itself is not changed and takes no switch for it.
#include <QGenericPlugin>

class MessageBoxAnswerPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "MessageBoxAnswerPlugin.json")
public:
    // The text after the key names the log file the answerer writes.
    QObject* create(const QString& name, const QString& strLogFile) override;
};
