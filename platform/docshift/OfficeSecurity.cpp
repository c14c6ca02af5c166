#include "OfficeSecurity.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The settings of every LibreOffice profile the agent uses: no macro a document brings along ever
// runs.
const QByteArray kSecurityItems[] = {
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>",
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
    "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>",
};

const QString kRegistryNamespace = QStringLiteral("http://openoffice.org/2001/registry");

// The security settings of a LibreOffice settings file, read as LibreOffice reads it (as XML, with
// its character references and namespaces): every element on a path that names security, as its
// path, its name, its attributes and its text, sorted. False for anything that is not plainly such
// a file (malformed, a document type with entities of its own, an element or a path unknown
// here): such a file is never taken for safe.
bool ReadSecuritySettings(const QByteArray& xml, QStringList& settings)
{
    static const QStringList kElements{QStringLiteral("items"), QStringLiteral("item"), QStringLiteral("node"),
                                       QStringLiteral("prop"),  QStringLiteral("value"), QStringLiteral("it")};
    QXmlStreamReader reader(xml);
    // The configuration path of each open element: an item's own, a node's or prop's its parent's
    // and its name, anything else its parent's.
    QStringList paths;
    settings.clear();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            if (!kElements.contains(name))
                return false;
            const QXmlStreamAttributes attributes = reader.attributes();
            QString path = paths.isEmpty() ? QString() : paths.last();
            if (name == QLatin1String("item")) {
                if (!attributes.hasAttribute(kRegistryNamespace, QStringLiteral("path")))
                    return false;
                path = attributes.value(kRegistryNamespace, QStringLiteral("path")).toString();
            } else if (name == QLatin1String("node") || name == QLatin1String("prop")) {
                if (!attributes.hasAttribute(kRegistryNamespace, QStringLiteral("name")))
                    return false;
                path += QLatin1Char('/') + attributes.value(kRegistryNamespace, QStringLiteral("name")).toString();
            }
            paths << path;
            // Any spelling of the word counts, so that no other way of writing the path slips by.
            if (!path.contains(QLatin1String("security"), Qt::CaseInsensitive))
                break;
            QStringList shown;
            for (const QXmlStreamAttribute& attribute : attributes)
                shown << QStringLiteral("{%1}%2=%3").arg(attribute.namespaceUri(), attribute.name(), attribute.value());
            shown.sort();
            settings << path + QLatin1Char(' ') + name + QLatin1Char(' ') + shown.join(QLatin1Char(' '));
            break;
        }
        case QXmlStreamReader::EndElement:
            paths.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace() && !paths.isEmpty() &&
                paths.last().contains(QLatin1String("security"), Qt::CaseInsensitive))
                settings << paths.last() + QStringLiteral(" text ") + reader.text().toString();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return false;
    settings.sort();
    return true;
}

} // namespace

QByteArray OfficeSettings()
{
    QByteArray settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                          "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    for (const QByteArray& item : kSecurityItems)
        settings += item + '\n';
    return settings + "</oor:items>\n";
}

bool IsSafeOfficeSettings(const QByteArray& xml)
{
    static const QStringList expected = [] {
        QStringList settings;
        ReadSecuritySettings(OfficeSettings(), settings);
        return settings;
    }();
    QStringList found;
    return ReadSecuritySettings(xml, found) && found == expected;
}
