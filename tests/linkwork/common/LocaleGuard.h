#pragma once
// Runs a test under a given locale environment (LC_ALL) and restores the old one afterwards.
#include <QByteArray>
#include <QtGlobal>

class LocaleGuard {
public:
    explicit LocaleGuard(const char* locale)
        : m_wasSet(qEnvironmentVariableIsSet("LC_ALL")), m_old(qgetenv("LC_ALL"))
    {
        qputenv("LC_ALL", locale);
    }
    ~LocaleGuard()
    {
        if (m_wasSet)
            qputenv("LC_ALL", m_old);
        else
            qunsetenv("LC_ALL");
    }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    bool m_wasSet;
    QByteArray m_old;
};
