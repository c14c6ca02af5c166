#pragma once
// The changes the user made here that the server is to make too (a subject, a final delete, a
// blocked number) and has not yet been seen to make, named in a small file beside the user's
// database so that they outlive the run: a change asked just before the program was killed, or
// lost with a connection that did not come back before the exit, is asked again after the next
// accepted log-on of that user, as within a run. The request list (CWaitingReplies) keeps the file
// equal to what it holds of these changes; what it holds is read from it at the first accepted
// log-on of a session.
//
// The file is text, "requests.kept" beside the database, readable by the user alone, written whole
// in place of the one before (a write cut off leaves the one before). Its first line is "ToviFax requests 1"; then one line
// for each request, in the order asked:
//
//   <the user's server id (SUserID), decimal> <opcode, decimal> <the request's body, lowercase hex>
//
// each line ending in "\n". A line this build cannot read (or with a body over MAX_BODY bytes) is
// kept as it stands and never sent; of the lines it reads, the request list sends only those of
// the user logged on whose opcode it keeps so.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CKeptRequests {
public:
    static constexpr int MAX_BODY = 8192;

    struct Request {
        int user = 0;
        uint8_t kind = 0;
        std::vector<char> body;
        bool operator==(const Request& other) const
        {
            return user == other.user && kind == other.kind && body == other.body;
        }
    };
    // What a file holds: the requests it names that may be sent, and every other line as it stands.
    struct Contents {
        std::vector<Request> requests;
        std::vector<QByteArray> otherLines;
    };

    // The file that serves the database at databasePath: beside it.
    static QString PathFor(const QString& databasePath);
    // The file's whole content: the other lines first, then the requests.
    static QByteArray Encode(const Contents& contents);
    // False, with the reason, when bytes are not such a file (an unknown first line).
    static bool Decode(const QByteArray& bytes, Contents& contents, QString& reason);

    // Reads the file at path: a missing or empty file holds nothing; false, with the reason, when
    // it cannot be read or is not such a file.
    static bool Read(const QString& path, Contents& contents, QString& reason);
    // Writes contents as the whole file (the file is removed when they hold nothing); false, with
    // the system's reason, when refused: the file before stays whole.
    static bool Write(const QString& path, const Contents& contents, QString& reason);
};
