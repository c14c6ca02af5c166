/*
 * Forwards each call of CTrayIcon to its backend and keeps its own copy of the icon and the full
 * tip, which is what GetIconAndTip returns. Clicks travel the other way: QSystemTrayIcon, the
 * backend's onActivated, then the TrayNotify signal. Create has to add the icon before the system
 * backend accepts an image or a tip; until then its setters return false.
 */
#include "CTrayIcon.h"
#include <QSystemTrayIcon>

namespace {

class SystemTrayBackend : public TrayBackend {
public:
    bool Available() override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    // Without a tray nothing is made: an icon shown there only fills the output with warnings.
    bool Add(int id) override
    {
        // A second Add replaces the earlier icon, and the old one goes even when the tray is no
        // longer available.
        m_icon.reset();
        if (!Available())
            return false;
        m_icon = std::make_unique<QSystemTrayIcon>();
        // The id is fixed at this point. The connection ends with m_icon, which this object owns,
        // so the captured pointer stays valid.
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, [this, id](QSystemTrayIcon::ActivationReason reason) {
            if (onActivated)
                onActivated(id, int(reason));
        });
        return true;
    }
    // The icon shows once it has its image: the desktop refuses an icon without one.
    bool SetIcon(int, const QIcon& icon) override
    {
        if (!m_icon)
            return false;
        m_icon->setIcon(icon);
        if (!icon.isNull() && !m_icon->isVisible())
            m_icon->show();
        return true;
    }
    bool SetTip(int, const QString& tip) override
    {
        if (!m_icon)
            return false;
        m_icon->setToolTip(tip);
        return true;
    }
    bool Remove(int) override
    {
        const bool had = m_icon != nullptr;
        m_icon.reset();
        return had;
    }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

// The static is built on first use, so a factory can be set before any tray icon exists.
std::function<std::unique_ptr<TrayBackend>()>& Factory()
{
    static std::function<std::unique_ptr<TrayBackend>()> factory;
    return factory;
}

} // namespace

void CTrayIcon::SetBackendFactory(std::function<std::unique_ptr<TrayBackend>()> factory) { Factory() = std::move(factory); }

CTrayIcon::CTrayIcon()
    : m_pBackend(Factory() ? Factory()() : std::make_unique<SystemTrayBackend>())
{
    // Capturing this is sound because the backend is owned by this object and destroyed with it.
    m_pBackend->onActivated = [this](int id, int reason) { emit TrayNotify(id, reason); };
}

CTrayIcon::~CTrayIcon()
{
    if (m_bAdded)
        m_pBackend->Remove(m_nId);
}

bool CTrayIcon::Create(QWidget* owner, int id, bool add)
{
    // Removal uses the id remembered from the last add and returns false even when it succeeds.
    if (!add) {
        m_bAdded = false;
        m_pBackend->Remove(m_nId);
        return false;
    }
    m_pOwner = owner;
    m_nId = id;
    // Set before the result is known, so the destructor calls Remove after a failed Add too; the
    // system backend then just returns false.
    m_bAdded = true;
    return m_pBackend->Add(id);
}

bool CTrayIcon::IsAvailable() const
{
    return m_pBackend->Available();
}

bool CTrayIcon::SetIcon(const QIcon& icon)
{
    // Remembered even when the backend refuses it, so GetIconAndTip returns the last icon asked
    // for.
    m_hIcon = icon;
    return m_pBackend->SetIcon(m_nId, icon);
}

bool CTrayIcon::SetIconAndTip(const QIcon& icon, const QString& tip)
{
    m_hIcon = icon;
    m_strTip = tip;
    const bool iconSet = m_pBackend->SetIcon(m_nId, icon);
    // SetTip stands before the && so that it runs even when the icon was refused.
    return m_pBackend->SetTip(m_nId, ShownTip(tip)) && iconSet;
}

bool CTrayIcon::SetTip(const QString& tip)
{
    m_strTip = tip;
    // A tip of 70 characters is kept whole in m_strTip while the backend gets the first 63.
    return m_pBackend->SetTip(m_nId, ShownTip(tip));
}

void CTrayIcon::GetIconAndTip(QIcon& icon, QString& tip) const
{
    icon = m_hIcon;
    tip = m_strTip;
}
