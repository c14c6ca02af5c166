/*
 * Shows the seals a user may stamp with and gives out the chosen one once its password is right.
 * OnInitDialog filters the seals from the database by the allowed ids and fills the list in the
 * order of m_vecSeals, so a row number serves as index into both. OnEditDate may attach a date
 * picture to a row, and OnBnClickedOk copies the row into m_SelBadge and asks for the password.
 * m_SelBadge is set before that check, so it counts only after the dialog was accepted.
 */
#include "CDlgSelSeal.h"

#include "AppMessageBox.h"
#include "CDBBadge.h"
#include "CDlgBadgePsd.h"
#include "CDlgDateBadge.h"
#include "CServer.h"
#include "CommonDigest.h"
#include "CommonFiles.h"
#include "CommonText.h"
#include "CommonPaths.h"
#include "SealThumbnail.h"
#include "ShellCipher.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_SELECT_SEAL = 1911;
constexpr unsigned int IDS_WRONG_PASSWORD = 1912;

// Empty when there is no seal folder or the record's path is not a plain file name. Callers rely
// on that: the list shows such a seal without a picture, and its password check fails.
QString SealFilePath(const BadgeList_s& seal)
{
    const QString folder = GetUserBadgesDir(CServer::GetUserInfo());
    return folder.isEmpty() || !IsPlainFileName(seal.Path) ? QString() : folder + seal.Path;
}
} // namespace

const DialogTemplate& CDlgSelSeal::Template()
{
    static const DialogTemplate tmpl{
        IDD, 390, 278, 1639, "MS Shell Dlg", 9,
        {
            {IDC_LIST_SEALS, DlgKind::Custom, 0, 7, 7, 376, 240, 0, nullptr, NewSealIconList},
            {IDC_EDIT_DATE, DlgKind::PushButton, 2205, 7, 256, 60, 14},
            {IDOK, DlgKind::DefPushButton, 1530, 277, 256, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1531, 333, 256, 50, 14},
        },
    };
    return tmpl;
}

CDlgSelSeal::CDlgSelSeal(const QStringList& allowedIds, QWidget* parent)
    : CSkinDialog(Template(), parent)
    , m_arrAllowedIds(allowedIds)
{
    m_listSeals = static_cast<QListWidget*>(GetDlgItem(IDC_LIST_SEALS));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgSelSeal::OnBnClickedOk);
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_EDIT_DATE)), &QPushButton::clicked, this, &CDlgSelSeal::OnEditDate);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_listSeals, &QListWidget::itemDoubleClicked, this, &CDlgSelSeal::OnBnClickedOk);
}

// Keeps the order of seals, not that of the ids. A seal is added once for each id that matches it,
// so an id given twice lists it twice, and with no ids the result is empty.
std::vector<BadgeList_s> CDlgSelSeal::AllowedSeals(const std::vector<BadgeList_s>& seals, const QStringList& allowedIds)
{
    std::vector<BadgeList_s> shown;
    for (const BadgeList_s& seal : seals)
        for (const QString& id : allowedIds) {
            const QString trimmed = id.trimmed();
            // A blank id is passed over before it is read as a number, so it can match no seal.
            if (!trimmed.isEmpty() && ReadLeadingInt(trimmed) == seal.BadgeID)
                shown.push_back(seal);
        }
    return shown;
}

bool CDlgSelSeal::IsBadgePasswordRight(const QString& sealFile, const QString& password)
{
    const QString stored = sealFile.isEmpty() ? QString() : GetBadgeFilePassword(sealFile);
    // Without a stored digest the answer is no, whatever was typed; otherwise an empty digest on
    // both sides would count as a match.
    return !stored.isEmpty() && stored == MD5String(password);
}

bool CDlgSelSeal::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    std::vector<BadgeList_s> seals;
    CDBBadge::GetBadges(seals);
    m_vecSeals = AllowedSeals(seals, m_arrAllowedIds);
    m_listSeals->clear();
    for (const BadgeList_s& seal : m_vecSeals) {
        const QString sealFile = SealFilePath(seal);
        // A seal without a usable file still gets its item. Leaving it out would shift the rows
        // below it against m_vecSeals.
        auto* item = new QListWidgetItem(sealFile.isEmpty() ? QIcon() : MakeSealFileThumbnail(sealFile), seal.BadgeName);
        item->setData(Qt::UserRole, seal.BadgeID);
        m_listSeals->addItem(item);
    }
    return true;
}

int CDlgSelSeal::FirstSelectedRow()
{
    int row = -1;
    for (const QListWidgetItem* item : m_listSeals->selectedItems()) {
        const int r = m_listSeals->row(item);
        if (row < 0 || r < row)
            row = r;
    }
    // The message is given here, so callers just return on -1.
    if (row < 0)
        AppMessageBox(this, IDS_SELECT_SEAL, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    return row;
}

void CDlgSelSeal::OnBnClickedOk()
{
    const int row = FirstSelectedRow();
    if (row < 0 || row >= int(m_vecSeals.size()))
        return;
    m_SelBadge = m_vecSeals[size_t(row)];
    CDlgBadgePsd password(this);
    if (password.exec() != QDialog::Accepted)
        return;
    // After a wrong password the dialog stays open with its selection, and another try asks for
    // the password afresh.
    if (!IsBadgePasswordRight(SealFilePath(m_SelBadge), password.m_strPassword)) {
        AppMessageBox(this, IDS_WRONG_PASSWORD, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    accept();
}

// Composing a date seal asks for no password; that happens in OnBnClickedOk when the seal is
// chosen.
void CDlgSelSeal::OnEditDate()
{
    const int row = FirstSelectedRow();
    if (row < 0 || row >= int(m_vecSeals.size()))
        return;
    m_SelBadge = m_vecSeals[size_t(row)];
    QString picture;
    {
        // The block ends the composer before its result is used: its destructor saves the settings
        // and removes the extracted picture. The rendered picture's path is copied out first.
        CDlgDateBadge composer(m_SelBadge, this);
        if (composer.exec() != QDialog::Accepted)
            return;
        picture = composer.m_Badge.Path;
    }
    const QIcon thumbnail = MakeSealThumbnail(picture);
    if (thumbnail.isNull()) {
        // Not a picture: the seal stays a plain seal and nothing of the try is kept.
        if (!picture.isEmpty())
            QFile::remove(picture);
        return;
    }
    // The date seal replaces the picture of the item it was composed on, and is what that item
    // stamps from now on.
    m_listSeals->item(row)->setIcon(thumbnail);
    BadgeList_s& seal = m_vecSeals[size_t(row)];
    // Path keeps naming the seal file, so the password check still finds its digest and composing
    // again starts from the original picture. The date picture travels in LocalText1, with
    // LocalValue 1 beside it.
    seal.LocalValue = 1;
    seal.LocalText1 = picture;
    m_SelBadge = seal;
}
