#pragma once
// A benchmark of the client's windows: its private home, the widget application (on the
// offscreen platform unless another is asked for) and the user logged on with his own database,
// made in that order and undone in the other.
#include "BenchHome.h"
#include "BenchLogOn.h"

#include <QApplication>

class BenchClient
{
public:
    // The user known by his log-on id "bench" alone.
    BenchClient(int& argc, char** argv);
    BenchClient(int& argc, char** argv, const UserInfo_s& user);

    // Whether the home was made and the database opened.
    bool IsReady() const { return m_home.IsValid() && m_logOn.IsConnected(); }
    QString FilePath(const QString& name) const { return m_home.FilePath(name); }

private:
    BenchHome m_home;
    QApplication m_app;
    BenchLogOn m_logOn;
};
