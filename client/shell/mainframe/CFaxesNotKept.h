#pragma once
// Faxes the server counts as delivered that this client could not keep whole (the disk was full
// when their pages or their records were written). The server does not send them again of its
// own accord; history loading (工具 → 取回历史记录) of their day does, once there is room. The user is told
// each of them, by sender and time, with what became of it and that way back: the faxes of one
// round in one box, and the faxes lost while that box is open in another after it. A round is a
// burst: the server hands waiting faxes over one after the other, and the box waits until the
// burst has gone quiet for GATHER_MS.
// What else the server sent that the database refused in the round (lists, settings, approval
// entries: WM_LW_NOTSTORED) is told in the same box, each once, with what becomes of it.
#include "COPFaxFile.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;
struct Record_s;

class CFaxesNotKept
{
public:
    static constexpr int GATHER_MS = 300;

    explicit CFaxesNotKept(QWidget* owner);

    // A fax as the library reports it (WM_LW_FAXNOTKEPT): lost says where and why its pages were
    // lost when its record is listed without them; null when the database refused the record,
    // whose reason is read now. The box follows once the library's message has been handled and
    // no other fax was lost for GATHER_MS.
    void Add(const Record_s& fax, const COPFaxFile::LostFile* lost);
    // What the library names by its text id (WM_LW_NOTSTORED), with the database's reason read now
    // and what becomes of it (a NOTSTORED_FORM).
    void AddNotStored(unsigned int nameId, int form);
    // Whether faxes, or what else was not stored, wait to be told.
    bool Pending() const { return !m_pending.isEmpty() || !m_notStored.isEmpty(); }
    // The program ends: the faxes still waiting for the burst's quiet time are told now, while the
    // owner still stands.
    void TellNow();

private:
    void Tell();

    QPointer<QWidget> m_owner;
    QStringList m_pending;   // a line for each fax not told yet
    QStringList m_notStored; // a line for each other change not told yet
    QTimer m_gather;         // the burst's quiet time
    bool m_telling = false;  // a box is open: what is lost meanwhile waits for the next
};
