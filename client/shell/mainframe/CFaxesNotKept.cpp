#include "CFaxesNotKept.h"

#include "AppMessageBox.h"
#include "DatabaseRefusal.h"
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

void CFaxesNotKept::TellNow()
{
    m_gather.stop();
    if (!m_telling)
        Tell();
}

void CFaxesNotKept::Tell()
{
    m_telling = true;
    while (!m_pending.isEmpty()) {
        const QStringList faxes = std::exchange(m_pending, {});
        AppMessageBox(m_owner, FillUiText(LoadUiString(IDS_FAXES_NOT_KEPT), {faxes.join(QLatin1Char('\n'))}),
                      LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
    }
    m_telling = false;
}
