#pragma once
// The server's list replies (contacts, users, seals, templates, cover pages, organisation units,
// blocked numbers, dialling codes, properties) share one frame:
//   uint8 status (1: the server could not read the list; a warning is shown and nothing changes),
//   int32 count, count entries (a 16-byte file hash first for the lists with files, then the
//   record's tag record), and for the lists with a kept-ids tail uint32 n and n uint32 keys of
//   every row the server still lists.
// A reply is read whole before anything is stored: one that ends before its counts are met, or
// holds a damaged tag record, changes nothing. It is then applied in one transaction: each entry
// is added, or changes the stored row of the same key (looked up in one snapshot taken before
// the first entry), and the rows whose keys are not kept are deleted. A database that cannot take
// it (a full disk) keeps none of it.
#include "CDBTransaction.h"
#include "CListFiles.h"
#include "CServer.h"
#include "CSafeMemFile.h"
#include "Packet.h"
#include "TagCodec.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ListReply {

enum Form : unsigned int
{
    PLAIN = 0,
    FILES = 1,  // each entry starts with the hash of a file sent before the list
    KEPT = 2,   // the kept-ids tail follows the entries
    MARKED = 4, // the server may send only what changed since the synchronisation marker
    PUSHED = 8, // the server sends the list of its own accord, not in answer to the log-on
};

template <typename R>
struct Entry
{
    R record;
    unsigned char hash[17] = {};
};

template <typename R>
struct Reply
{
    std::vector<Entry<R>> entries;
    bool hasKept = false;
    std::vector<uint32_t> kept;
};

template <typename R>
class Table;
template <typename R>
bool Apply(const Table<R>& table, Reply<R>& reply);

// How a list meets its table, each part set by its name (several share one type, so a list of
// them in order could put one in another's place unnoticed). Parts left unset are not used;
// List, Key, Add and Modify every list sets.
template <typename R>
class Table
{
public:
    using Rows = bool (*)(std::vector<R>&);
    using Store = bool (*)(R&);
    using RowTest = bool (*)(const R&);
    using Adoption = void (*)(R& record, const R& stored);

    // The snapshot the entries are matched against.
    Table& List(Rows list) { m_list = list; return *this; }
    Table& Key(int R::*key) { m_key = key; return *this; }
    Table& Add(Store add) { m_add = add; return *this; }
    Table& Modify(Store modify) { m_modify = modify; return *this; }
    // What the stored row of the same key gives the entry before it is stored (a local key).
    Table& Adopt(Adoption adopt) { m_adopt = adopt; return *this; }
    // The rows considered for deletion (by default those of List), which of them may go, and how.
    Table& ListAll(Rows listAll) { m_listAll = listAll; return *this; }
    Table& Removable(RowTest removable) { m_removable = removable; return *this; }
    Table& Remove(RowTest remove) { m_remove = remove; return *this; }

private:
    friend bool Apply<R>(const Table<R>& table, Reply<R>& reply);

    Rows m_list = nullptr;
    int R::*m_key = nullptr;
    Store m_add = nullptr;
    Store m_modify = nullptr;
    Adoption m_adopt = nullptr;
    Rows m_listAll = nullptr;
    RowTest m_removable = nullptr;
    RowTest m_remove = nullptr;
};

// Reads the status byte; on status 1 shows the list's warning (text id, caption "提示") and
// returns false.
bool ReadStatus(CSafeMemFile& body, unsigned int warningId);
bool HasBytes(const CSafeMemFile& body, uint64_t n);
// Whether a whole string (uint16 byte count and that many bytes) lies ahead; the position stays.
bool HasString(CSafeMemFile& body);
// Notes a reply that did not hold what its counts announce; returns false.
bool Refuse(const char* list);

template <typename R>
bool Read(Packet* packet, const char* list, unsigned int warningId, unsigned int form,
          void (*read)(CSafeMemFile&, R&), const R& defaults, Reply<R>& out)
{
    CSafeMemFile body(reinterpret_cast<unsigned char*>(packet->pBuffer), packet->size, 0);
    if (!ReadStatus(body, warningId))
        return false;
    if (!HasBytes(body, 4))
        return Refuse(list);
    const auto count = static_cast<int32_t>(body.ReadUInt32());
    // Every entry is checked against the bytes left before it is read, so a count far above
    // the body costs nothing.
    for (int32_t n = 0; n < count; ++n) {
        Entry<R> entry{defaults};
        if ((form & FILES) != 0) {
            if (!HasBytes(body, 16))
                return Refuse(list);
            body.ReadHash16(entry.hash);
        }
        if (!TagCodec::Fits(body))
            return Refuse(list);
        read(body, entry.record);
        out.entries.push_back(std::move(entry));
    }
    if ((form & KEPT) != 0) {
        if (!HasBytes(body, 4))
            return Refuse(list);
        const uint32_t keptCount = body.ReadUInt32();
        if (!HasBytes(body, uint64_t{keptCount} * 4))
            return Refuse(list);
        out.kept.reserve(keptCount);
        for (uint32_t n = 0; n < keptCount; ++n)
            out.kept.push_back(body.ReadUInt32());
        out.hasKept = true;
    }
    return true;
}

// An entry the table refuses on its own (the engine reports why; a key the table holds only once,
// say) is left out and the others are stored. A refusal that ends the transaction (a full disk)
// ends the reply there. False, with the table as it was, when no database is open or the changes
// could not be stored together.
template <typename R>
bool Apply(const Table<R>& table, Reply<R>& reply)
{
    CDBTransaction transaction;
    if (!transaction.IsOpen())
        return false;
    std::vector<R> stored;
    if (!table.m_list(stored))
        return false;
    std::unordered_map<int, size_t> byKey;
    byKey.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i)
        byKey.emplace(stored[i].*table.m_key, i);
    for (Entry<R>& entry : reply.entries) {
        const auto found = byKey.find(entry.record.*table.m_key);
        bool changed;
        if (found == byKey.end()) {
            changed = table.m_add(entry.record);
        } else {
            if (table.m_adopt)
                table.m_adopt(entry.record, stored[found->second]);
            changed = table.m_modify(entry.record);
        }
        if (!changed && !transaction.IsOpen())
            return false;
    }
    if (reply.hasKept && table.m_remove) {
        const std::unordered_set<uint32_t> kept(reply.kept.begin(), reply.kept.end());
        std::vector<R> rows;
        if (!(table.m_listAll ? table.m_listAll : table.m_list)(rows))
            return false;
        for (const R& row : rows) {
            if ((table.m_removable && !table.m_removable(row)) || kept.count(static_cast<uint32_t>(row.*table.m_key)) != 0)
                continue;
            if (!table.m_remove(row) && !transaction.IsOpen())
                return false;
        }
    }
    return transaction.Commit();
}

// Where the files of a list go: the entry's file name and the list's folder of the user.
template <typename R>
struct Files
{
    QString R::*name;
    QString (*folder)(const UserInfo_s&);
};

// A reply the database refused is told (nameId names the list). The changes of a list that
// follows the marker would not come again once the marker moved past them: the marker is then
// forgotten, and the next synchronisation asks for everything.
void NotStored(unsigned int nameId, unsigned int form);

// A whole reply: read, files claimed (for the lists with files), applied.
template <typename R>
void Sync(Packet* packet, const char* list, unsigned int warningId, unsigned int nameId, unsigned int form,
          void (*read)(CSafeMemFile&, R&), const Table<R>& table, const Files<R>& files = {}, const R& defaults = R())
{
    if (!packet)
        return;
    Reply<R> reply;
    if (!Read(packet, list, warningId, form, read, defaults, reply))
        return;
    if (files.name) {
        CListFiles claims(files.folder(CServer::GetUserInfo()));
        for (const Entry<R>& entry : reply.entries)
            claims.Claim(entry.hash, entry.record.*files.name);
    }
    if (!Apply(table, reply))
        NotStored(nameId, form);
}

} // namespace ListReply
