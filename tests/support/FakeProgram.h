#pragma once
// A program of the desktop (xdg-email, say) stood in for while the object lives: a shell script of
// that name in a temporary folder, which is then the whole PATH, so that the real program is never
// found. Each run appends its arguments to a file of the folder and ends with the exit status set
// last (0 at first). Arguments must not begin with a line break (it ends a run's record).
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

class FakeProgram {
public:
    explicit FakeProgram(const QString& name);
    ~FakeProgram();
    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;

    // Whether the script could be written.
    bool IsValid() const { return m_valid; }
    void SetExitStatus(int status);
    // Takes the script away: starting the program then fails.
    void Remove();
    // The arguments of each run so far, in order.
    std::vector<QStringList> Runs() const;

private:
    QTemporaryDir m_dir;
    QString m_name;
    QByteArray m_oldPath;
    bool m_hadPath = false;
    bool m_valid = false;
};
