#pragma once
// Runs a real program of the build the way a user at the desktop meets it: under the offscreen
// platform, with each of its message boxes recorded and answered by the default button (the test
// plugin MessageBoxAnswerer, loaded by Qt's own plugin variables; the program takes no switch for
// it). The test's event loop is served while the program runs, so servers living in it answer.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class TestProgramRun {
public:
    // Starts program with arguments and waits at most timeoutMs. True when it ended by itself with
    // exit status 0; otherwise it is killed.
    bool Run(const QString& program, const QStringList& arguments, int timeoutMs = 30000);
    // Run in two halves, so that several programs run at once: Start returns once the program
    // runs (false when it could not be started), Wait is the rest of Run.
    bool Start(const QString& program, const QStringList& arguments);
    bool Wait(int timeoutMs = 30000);
    // "caption|text" of each message box shown by the last run, in order.
    QStringList Boxes() const;

private:
    QTemporaryDir m_dir; // the boxes' log
    QProcess m_process;
};
