#pragma once
// A command line as one text split into switches and values: a switch starts with '-' or '/',
// its key ends at a blank or ':' and is kept in lower case; after ':' comes the value, either in
// double quotes or running to the first blank that is followed by '/'. The first value of a key
// counts.
#include <QString>
#include <map>

class CCmdLineParser {
public:
    CCmdLineParser() = default;
    explicit CCmdLineParser(const QString& cmdLine) { Parse(cmdLine); }
    virtual ~CCmdLineParser() = default;

    void Parse(const QString& cmdLine);

    bool HasKey(const QString& key) const;
    // The key is there with a value that is not empty.
    bool HasValue(const QString& key) const;
    // The value of the key; a null text when the key is absent.
    QString GetValue(const QString& key) const;

    const QString& CmdLine() const { return m_strCmdLine; }
    const std::map<QString, QString>& Values() const { return m_mapValues; }

private:
    void Insert(const QString& key, const QString& value);

    QString m_strCmdLine;
    std::map<QString, QString> m_mapValues;
};
