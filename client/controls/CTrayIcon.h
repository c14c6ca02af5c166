#pragma once
// One icon of a window in the desktop's notification area. The desktop is reached through a
// TrayBackend: the program uses the system tray, tests a fake that records the calls.
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    // Whether the desktop shows notification icons now.
    virtual bool Available() = 0;
    virtual bool Add(int id) = 0;
    virtual bool SetIcon(int id, const QIcon& icon) = 0;
    virtual bool SetTip(int id, const QString& tip) = 0;
    virtual bool Remove(int id) = 0;
    // Called with (icon id, activation reason) when the user clicks the icon.
    std::function<void(int, int)> onActivated;
};

class CTrayIcon : public QObject {
    Q_OBJECT
public:
    // The desktop shows at most this many characters of a tip.
    static constexpr int kMaxTip = 63;

    CTrayIcon();
    ~CTrayIcon() override;

    // Replaces the backend of every tray icon created afterwards (tests); null restores the
    // system tray.
    static void SetBackendFactory(std::function<std::unique_ptr<TrayBackend>()> factory);

    // With add set: remembers the window and id and adds the icon (image and tip follow with the
    // next SetIconAndTip). Without it: removes the icon it added, whatever the arguments.
    bool Create(QWidget* owner, int id, bool add);
    // Whether the desktop shows notification icons now (a tray may appear or go at any time).
    bool IsAvailable() const;
    bool SetIcon(const QIcon& icon);
    bool SetIconAndTip(const QIcon& icon, const QString& tip);
    bool SetTip(const QString& tip);
    void GetIconAndTip(QIcon& icon, QString& tip) const;
    int GetId() const { return m_nId; }
    QWidget* GetOwner() const { return m_pOwner; }

signals:
    // The user clicked the icon (QSystemTrayIcon::ActivationReason).
    void TrayNotify(int id, int reason);

private:
    static QString ShownTip(const QString& tip) { return tip.left(kMaxTip); }

    std::unique_ptr<TrayBackend> m_pBackend;
    QWidget* m_pOwner = nullptr;
    int m_nId = 0;
    bool m_bAdded = false;
    QIcon m_hIcon;
    QString m_strTip;
};
