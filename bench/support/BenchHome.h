#pragma once
// The private home of one benchmark run: a temporary folder under which the client keeps its
// data, settings and runtime folders (TOVIFAX_HOME), removed when the run ends. Windows go to the
// offscreen platform unless another is asked for. Made before the application object, which reads
// both.
#include <QString>
#include <QTemporaryDir>

class BenchHome
{
public:
    BenchHome();

    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
