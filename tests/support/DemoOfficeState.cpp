/*
 * Turns the demo server's state into one compact JSON text and back, and keeps it in a file.
 * Encode goes through the object builders at the top; Decode goes through Reader, which notes the
 * first problem and carries on with harmless values, so that one check at the end decides whether
 * the text is taken. Load puts Decode on a file and moves a file it refuses out of the way. Beside
 * that, a small text file with the next fax id and the served users is written and read on its
 * own, without JSON.
 */
#include "DemoOfficeState.h"

#include "CheckedSaveFile.h"
#include "TestWireReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Names the state's own format; a text without it is not a state of this server.
const char kFormat[] = "tovifax demo server state 1";

// Used in both directions, by FaxObject and by Reader::Fax. A stage without a line here would be
// written as an empty text, and the whole state would then be refused when read; changing a name
// does the same to states already on disk.
const std::pair<DemoOfficeState::Stage, const char*> kStages[] = {
    {DemoOfficeState::Stage::Approval, "approval"}, {DemoOfficeState::Stage::Sending, "sending"},
    {DemoOfficeState::Stage::Sent, "sent"},         {DemoOfficeState::Stage::Returned, "returned"},
    {DemoOfficeState::Stage::Cancelled, "cancelled"}, {DemoOfficeState::Stage::Order, "order"},
    {DemoOfficeState::Stage::Received, "received"},
};

QString Base64(const DemoOfficeState::Bytes& bytes)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toBase64());
}

// JSON numbers are doubles here, which hold each 32-bit value exactly.
QJsonArray Numbers(const std::set<uint32_t>& numbers)
{
    QJsonArray array;
    for (uint32_t number : numbers)
        array.append(double(number));
    return array;
}

// handedOn is left out because connection numbers start over with each run; a message read back
// has 0 there and so counts as waiting.
QJsonObject DeliveryObject(const DemoOfficeState::Delivery& delivery)
{
    return QJsonObject{{"file", Base64(delivery.file)},
                       {"ext", QString::fromStdString(delivery.ext)},
                       {"opcode", int(delivery.opcode)},
                       {"body", Base64(delivery.body)},
                       {"client", QString::fromStdString(delivery.client)}};
}

// The approval and sealing steps are not written: Reader::Fax reads them again from tags 22 and 23
// of the record, so the two cannot disagree. Only the positions in them, step and sealStep, are
// kept.
QJsonObject FaxObject(const DemoOfficeState::Fax& fax)
{
    QJsonArray history;
    for (const TestTagRecord& entry : fax.history)
        history.append(Base64(entry.Encode()));
    QString stage;
    for (const auto& [value, name] : kStages)
        if (value == fax.stage)
            stage = QString::fromLatin1(name);
    return QJsonObject{{"faxId", double(fax.faxId)},
                       {"owner", double(fax.owner)},
                       {"ownerRecId", double(fax.ownerRecId)},
                       {"client", QString::fromStdString(fax.client)},
                       {"record", Base64(fax.record.Encode())},
                       {"file", Base64(fax.file)},
                       {"ext", QString::fromStdString(fax.ext)},
                       {"stage", stage},
                       {"step", fax.step},
                       {"sealStep", fax.sealStep},
                       {"participants", Numbers(fax.participants)},
                       {"history", history}};
}

// A missing tag reads like an empty text, which gives a flow without steps.
std::string TextOf(const TestTagRecord& record, uint8_t id)
{
    const TestTagRecord::Tag* tag = record.Find(id);
    return tag ? tag->text : std::string();
}

// Reads the parts of a state, remembering the first thing wrong.
class Reader {
public:
    std::string problem;

    bool Ok() const { return problem.empty(); }

    // Later problems may only follow from the first, so they are dropped. The text passed must not
    // be empty, since an empty problem means that all went well.
    void Fail(const std::string& what)
    {
        if (problem.empty())
            problem = what;
    }

    // Gives 0 after a failure, which lets the callers cast the result without a check of their
    // own. A missing key or a text becomes NaN and fails; 2.5 fails because its floor is 2.
    double Number(const QJsonValue& value, const std::string& what, double low, double high)
    {
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || number != std::floor(number) || number < low || number > high) {
            Fail(what + " is no whole number in its range");
            return 0;
        }
        return number;
    }

    double Number(const QJsonObject& object, const char* key, double low, double high)
    {
        return Number(object.value(QLatin1String(key)), std::string("\"") + key + "\"", low, high);
    }

    // The range is checked before the cast, as converting a double that does not fit into uint32_t
    // is undefined.
    uint32_t Id(const QJsonValue& value, const std::string& what)
    {
        return uint32_t(Number(value, what, 0, std::numeric_limits<uint32_t>::max()));
    }

    uint32_t Id(const QJsonObject& object, const char* key)
    {
        return Id(object.value(QLatin1String(key)), std::string("\"") + key + "\"");
    }

    std::string Text(const QJsonObject& object, const char* key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            Fail(std::string("\"") + key + "\" is no text");
        return value.toString().toStdString();
    }

    DemoOfficeState::Bytes Data(const QJsonValue& value, const char* what)
    {
        // Stops at a character outside base64 instead of skipping it, so a spoiled text is refused
        // rather than decoded to other bytes. An empty text is valid and gives no bytes, as for a
        // message without a file; a value that is no text would look the same, hence the isString
        // check below.
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!value.isString() || !decoded) {
            Fail(std::string(what) + " is no base64 text");
            return {};
        }
        return DemoOfficeState::Bytes(decoded.decoded.begin(), decoded.decoded.end());
    }

    DemoOfficeState::Bytes Data(const QJsonObject& object, const char* key)
    {
        return Data(object.value(QLatin1String(key)), key);
    }

    TestTagRecord Record(const QJsonValue& value, const char* what)
    {
        const DemoOfficeState::Bytes bytes = Data(value, what);
        TestWireReader reader(bytes);
        const TestTagRecord record = reader.Record();
        // Bytes left over after the record are refused as well as a record cut short.
        if (!reader.Ok() || !reader.AtEnd())
            Fail(std::string(what) + " is no whole record");
        return record;
    }

    QJsonArray Array(const QJsonObject& object, const char* key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isArray())
            Fail(std::string("\"") + key + "\" is no list");
        // Empty when the value is no list, so the callers' loops simply do not run.
        return value.toArray();
    }

    QJsonObject Object(const QJsonValue& value, const char* what)
    {
        if (!value.isObject())
            Fail(std::string(what) + " is no object");
        return value.toObject();
    }

    DemoOfficeState::Delivery Delivery(const QJsonValue& value)
    {
        const QJsonObject object = Object(value, "a waiting message");
        DemoOfficeState::Delivery delivery;
        delivery.file = Data(object, "file");
        delivery.ext = Text(object, "ext");
        // Checked before it is narrowed, since 256 would otherwise turn into opcode 0.
        delivery.opcode = uint8_t(Number(object, "opcode", 0, 255));
        delivery.body = Data(object, "body");
        // Missing in a state of an earlier build: for any client of the user.
        delivery.client = object.value(QLatin1String("client")).toString().toStdString();
        // A message that names its file carries the file's hash in its first 16 bytes.
        if (!delivery.file.empty() && delivery.body.size() < 16)
            Fail("a waiting message is too short to name its file");
        return delivery;
    }

    DemoOfficeState::Fax Fax(const QJsonValue& value)
    {
        const QJsonObject object = Object(value, "a fax");
        DemoOfficeState::Fax fax;
        fax.faxId = Id(object, "faxId");
        fax.owner = Id(object, "owner");
        fax.ownerRecId = Id(object, "ownerRecId");
        fax.client = object.value(QLatin1String("client")).toString().toStdString();
        fax.record = Record(object.value(QLatin1String("record")), "a fax record");
        fax.file = Data(object, "file");
        fax.ext = Text(object, "ext");
        const std::string stage = Text(object, "stage");
        bool known = false;
        for (const auto& [each, name] : kStages)
            if (stage == name) {
                fax.stage = each;
                known = true;
            }
        if (!known)
            Fail("a fax stage \"" + stage + "\" is unknown");
        // Must come after the record and before the two positions, whose upper limits are the
        // lengths of these lists.
        fax.approval = DemoFlow::Steps(TextOf(fax.record, 22));
        fax.sealing = DemoFlow::Steps(TextOf(fax.record, 23));
        // A flow of two steps allows -1, 0 and 1, an empty one only -1, so a position taken from
        // the file cannot point past its list. The size becomes a double before 1 is subtracted;
        // as an unsigned number, 0 - 1 would wrap to a huge limit.
        fax.step = int(Number(object, "step", -1, double(fax.approval.size()) - 1));
        fax.sealStep = int(Number(object, "sealStep", -1, double(fax.sealing.size()) - 1));
        for (const QJsonValue& user : Array(object, "participants"))
            fax.participants.insert(Id(user, "a participant"));
        for (const QJsonValue& entry : Array(object, "history"))
            fax.history.push_back(Record(entry, "an approval entry"));
        return fax;
    }
};

} // namespace

QByteArray DemoOfficeState::Encode() const
{
    QJsonArray faxList;
    for (const auto& [id, fax] : faxes)
        faxList.append(FaxObject(fax));
    QJsonArray waitingList;
    for (const auto& [user, deliveries] : waiting) {
        // A user whose list has run empty is not written, so such entries do not pile up across
        // restarts.
        if (deliveries.empty())
            continue;
        QJsonArray messages;
        for (const Delivery& delivery : deliveries)
            messages.append(DeliveryObject(delivery));
        waitingList.append(QJsonObject{{"user", double(user)}, {"messages", messages}});
    }
    QJsonObject clientList;
    for (const auto& [given, client] : clients)
        clientList.insert(QString::fromStdString(given), QString::fromStdString(client));
    const QJsonObject root{{"format", QString::fromLatin1(kFormat)},
                           {"nextFaxId", double(nextFaxId)},
                           {"marker", marker},
                           {"clients", clientList},
                           {"servedReceive", Numbers(servedReceive)},
                           {"faxes", faxList},
                           {"waiting", waitingList}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool DemoOfficeState::Decode(const QByteArray& text, std::string& problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        problem = "not a JSON object (" + error.errorString().toStdString() + " at byte "
                  + std::to_string(error.offset) + ")";
        return false;
    }
    const QJsonObject root = document.object();
    // Checked ahead of the other keys, so that some other JSON file is reported as such and not as
    // a state with a key missing.
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormat)) {
        problem = std::string("not marked \"") + kFormat + "\"";
        return false;
    }
    Reader reader;
    // Filled apart from this object, which is replaced only once the whole text has proved good; a
    // failure halfway leaves the running state untouched.
    DemoOfficeState read;
    read.nextFaxId = reader.Id(root, "nextFaxId");
    read.marker = int(reader.Number(root, "marker", 0, std::numeric_limits<int>::max()));
    // Missing in a state of an earlier build: no client known.
    const QJsonObject clientList = root.value(QLatin1String("clients")).toObject();
    for (auto it = clientList.begin(); it != clientList.end(); ++it)
        read.clients[it.key().toStdString()] = it.value().toString().toStdString();
    for (const QJsonValue& user : reader.Array(root, "servedReceive"))
        read.servedReceive.insert(reader.Id(user, "a user given the received faxes"));
    for (const QJsonValue& value : reader.Array(root, "faxes")) {
        Fax fax = reader.Fax(value);
        // Needs nextFaxId, read above. With a next id of 1005, fax 1004 is fine, but a fax 1005
        // would share its number with the next one given. After an earlier failure the id may be a
        // mere 0, so the test is skipped then.
        if (reader.Ok() && (read.faxes.count(fax.faxId) != 0 || fax.faxId >= read.nextFaxId))
            reader.Fail("fax " + std::to_string(fax.faxId) + " is held twice or beyond the next fax id");
        read.faxes[fax.faxId] = std::move(fax);
    }
    for (const QJsonValue& value : reader.Array(root, "waiting")) {
        const QJsonObject entry = reader.Object(value, "a user's waiting messages");
        // Two entries for the same user end up in one list, in the order of the file.
        std::vector<Delivery>& deliveries = read.waiting[reader.Id(entry, "user")];
        for (const QJsonValue& message : reader.Array(entry, "messages"))
            deliveries.push_back(reader.Delivery(message));
    }
    if (!reader.Ok()) {
        problem = reader.problem;
        return false;
    }
    *this = std::move(read);
    return true;
}

DemoOfficeState::Read DemoOfficeState::Load(const QString& path, std::string& problem, QString& aside)
{
    // Cleared first, so that a path left from an earlier call is not taken for this one's.
    aside.clear();
    QFile file(path);
    if (!file.exists())
        return Read::Missing;
    // A file that cannot be opened and one that Decode refuses both go on to the renaming below;
    // only a state that was taken returns early.
    if (!file.open(QIODevice::ReadOnly))
        problem = "cannot be opened: " + file.errorString().toStdString();
    else if (Decode(file.readAll(), problem))
        return Read::Taken;
    // Closed before the renaming, which Windows refuses for an open file.
    file.close();
    // Kept for a look, out of the way of the next state written.
    QString target = path + QStringLiteral(".damaged");
    // QFile::rename does not replace an existing file, so a second damaged state gets the time
    // added to its name, down to the millisecond, and the first one is kept too.
    if (QFile::exists(target))
        target += QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    // When this fails, aside stays empty and the damaged file is still at path, where the next
    // Write would put its own.
    if (QFile::rename(path, target))
        aside = target;
    return Read::Damaged;
}

bool DemoOfficeState::Write(const QString& path, const QByteArray& text, std::string& problem)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString reason;
    if (!WriteFileWhole(path, text, &reason)) {
        problem = reason.toStdString();
        return false;
    }
    return true;
}

// Load moves only the state file aside; the mark keeps its place and can still be read afterwards.
QString DemoOfficeState::IdMarkPath(const QString& statePath)
{
    return statePath + QStringLiteral(".ids");
}

DemoOfficeState::Read DemoOfficeState::ReadIdMark(const QString& statePath, uint32_t& nextFaxId,
                                                  std::set<uint32_t>& servedReceive)
{
    // Both results are emptied here and set only at the very end, so a mark with one bad user
    // gives neither the id nor the users before it.
    nextFaxId = 0;
    servedReceive.clear();
    QFile file(IdMarkPath(statePath));
    if (!file.exists())
        return Read::Missing;
    // A file that cannot be opened gives no lines; value(0) is then empty, fails as a number and
    // ends as Damaged.
    const QList<QByteArray> lines = file.open(QIODevice::ReadOnly) ? file.read(4096).split('\n') : QList<QByteArray>();
    bool ok = false;
    const qulonglong value = lines.value(0).trimmed().toULongLong(&ok);
    // 0 is refused because it is what the caller is left with when no id is known.
    if (!ok || value == 0 || value > std::numeric_limits<uint32_t>::max())
        return Read::Damaged;
    std::set<uint32_t> users;
    for (const QByteArray& user : lines.value(1).simplified().split(' ')) {
        const qulonglong id = user.toULongLong(&ok);
        // Tested before ok: a mark without users still yields one empty piece here, which is no
        // number but no damage either.
        if (user.isEmpty())
            continue;
        if (!ok || id > std::numeric_limits<uint32_t>::max())
            return Read::Damaged;
        users.insert(uint32_t(id));
    }
    nextFaxId = uint32_t(value);
    servedReceive = std::move(users);
    return Read::Taken;
}

bool DemoOfficeState::WriteIdMark(const QString& statePath, uint32_t nextFaxId, const std::set<uint32_t>& servedReceive,
                                  std::string& problem)
{
    // Next id 1005 with users 1 and 2 gives the lines "1005" and "1 2". Without users the trimming
    // leaves the first line alone, and ReadIdMark takes the absent second line for an empty set.
    QByteArray text = QByteArray::number(nextFaxId) + '\n';
    for (uint32_t user : servedReceive)
        text += QByteArray::number(user) + ' ';
    return Write(IdMarkPath(statePath), text.trimmed() + '\n', problem);
}

uint32_t DemoOfficeState::ClockFaxId(uint32_t firstFaxId)
{
    // Counted in UTC, so that a change of time zone or summer time does not set the ids back.
    const qint64 since = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).secsTo(QDateTime::currentDateTimeUtc());
    // With a first id of 1000, one day into 2026 gives 1000 + 86400 = 87400. A clock set before
    // 2026 gives the first id itself, and the upper limit keeps the sum from wrapping round to
    // small ids.
    return firstFaxId + uint32_t(std::clamp<qint64>(since, 0, std::numeric_limits<uint32_t>::max() - firstFaxId));
}
