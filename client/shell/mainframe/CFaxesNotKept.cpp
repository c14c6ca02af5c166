#include "CFaxesNotKept.h"

#include "AppMessageBox.h"
#include "DatabaseRefusal.h"
#include "Linkwork.h"
#include "Records.h"
#include "UiString.h"

#include <QWidget>

namespace {

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_FAXES_NOT_KEPT = 40500,
    IDS_PAGES_LOST = 40501,
    IDS_RECORD_REFUSED = 40502,
    IDS_NO_SENDER = 40503,
    IDS_NOT_STORED = 40560,
    IDS_ASKED_AGAIN = 40561,
    IDS_PUSHED = 40562,
    IDS_NOT_DELETED = 40563,
};

} // namespace

CFaxesNotKept::CFaxesNotKept(QWidget* owner)
    : m_owner(owner)
{
    m_gather.setSingleShot(true);
    m_gather.setInterval(GATHER_MS);
    QObject::connect(&m_gather, &QTimer::timeout, [this] { Tell(); });
}

void CFaxesNotKept::Add(const Record_s& fax, const COPFaxFile::LostFile* lost)
{
    const QString sender = fax.SendNum.isEmpty() ? LoadUiString(IDS_NO_SENDER) : fax.SendNum;
    // The database's reason must be read while its refusal is the last one.
    if (lost)
        m_pending << FillUiText(LoadUiString(IDS_PAGES_LOST), {sender, fax.SendTime, fax.Title, lost->folder, lost->reason});
    else
        m_pending << FillUiText(LoadUiString(IDS_RECORD_REFUSED), {sender, fax.SendTime, fax.Title, DatabaseRefusalReason()});
    // The library is in the middle of a message from the server: the box comes after it, and
    // after the rest of the burst.
    if (!m_telling)
        m_gather.start();
}

void CFaxesNotKept::AddNotStored(unsigned int nameId, int form)
{
    const unsigned int lineId = form == NOTSTORED_DELETION ? IDS_NOT_DELETED
                                : form == NOTSTORED_PUSHED ? IDS_PUSHED
                                                           : IDS_ASKED_AGAIN;
    const QString line = FillUiText(LoadUiString(lineId), {LoadUiString(nameId), DatabaseRefusalReason()});
    // A list refused at each of its replies in one round is told once.
    if (!m_notStored.contains(line))
        m_notStored << line;
    if (!m_telling)
        m_gather.start();
}

void CFaxesNotKept::TellNow()
{
    m_gather.stop();
    if (!m_telling)
        Tell();
}

void CFaxesNotKept::Tell()
{
    m_telling = true;
    while (!m_pending.isEmpty() || !m_notStored.isEmpty()) {
        const QStringList faxes = std::exchange(m_pending, {});
        const QStringList others = std::exchange(m_notStored, {});
        QStringList parts;
        if (!faxes.isEmpty())
            parts << FillUiText(LoadUiString(IDS_FAXES_NOT_KEPT), {faxes.join(QLatin1Char('\n'))});
        if (!others.isEmpty())
            parts << FillUiText(LoadUiString(IDS_NOT_STORED), {others.join(QLatin1Char('\n'))});
        AppMessageBox(m_owner, parts.join(QStringLiteral("\n\n")), LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    }
    m_telling = false;
}
