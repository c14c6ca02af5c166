/*
 * Turns a picture and the digest of a password into a seal file. UseFile takes in either a plain
 * picture or an existing seal file and sets the picture path, the digest and the preview image
 * together. The two password slots then replace the digest alone, and OnGenerate checks that
 * picture and digest are both there before GenerateTo writes them. The picture path may name the
 * user's own file or a temporary copy taken out of a seal file; m_bTempPic tells which, and
 * decides whether DropTempPicture may delete it.
 */
#include "CDlgBadgeGen.h"

#include "AppMessageBox.h"
#include "CBadgeFile.h"
#include "CDlgBadgeChgPsd.h"
#include "CDlgBadgePsd.h"
#include "CheckedSaveFile.h"
#include "CommonDigest.h"
#include "CommonFiles.h"
#include "CxImage.h"
#include "ShellText.h"
#include "UiString.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <memory>

namespace {
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_NO_PICTURE = 1804;
constexpr unsigned int IDS_NO_PASSWORD = 1805;
constexpr unsigned int IDS_BROWSE_FILTER = 2129;
constexpr unsigned int IDS_SAVE_FILTER = 2016;
constexpr unsigned int IDS_SEAL_UNREADABLE = 40341;
constexpr unsigned int IDS_SEAL_NOT_WRITTEN = 40342;
constexpr unsigned int IDS_PICTURE_NOT_KEPT = 40343;
constexpr int kPreviewMargin = 10;
// Seal files are what the generator writes, whatever the name typed.
const QString kSealSuffix = QStringLiteral("ksb");

// The seal file's block: its data owned here, so every way out frees it.
struct SealContent {
    // Data has to be null or come from new[], since the destructor deletes it. GenerateTo
    // therefore uses a bare BadgeFile_s: its Data points into a QByteArray, which frees its own
    // memory.
    BadgeFile_s file;
    ~SealContent() { delete[] file.Data; }
};
} // namespace

const DialogTemplate& CDlgBadgeGen::Template()
{
    static const DialogTemplate tmpl{
        IDD, 300, 251, 2130, "MS Shell Dlg", 9,
        {
            {IDC_FILE_NAME, DlgKind::Edit, 0, 7, 7, 180, 13, DlgStyle::ReadOnly},
            {IDC_BROWSE, DlgKind::PushButton, 1358, 190, 6, 38, 14},
            {IDC_PREVIEW, DlgKind::Picture, 0, 7, 25, 221, 221, DlgStyle::Sunken},
            {IDC_SET_PASSWORD, DlgKind::PushButton, 1359, 236, 25, 57, 14},
            {IDOK, DlgKind::PushButton, 1360, 236, 45, 57, 14},
            {IDC_GENERATE, DlgKind::PushButton, 1361, 236, 65, 57, 14},
            {IDCANCEL, DlgKind::PushButton, 1362, 236, 232, 57, 14},
        },
    };
    return tmpl;
}

CDlgBadgeGen::CDlgBadgeGen(QWidget* parent) : CSkinDialog(Template(), parent)
{
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_BROWSE)), &QPushButton::clicked, this, &CDlgBadgeGen::OnBrowse);
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_SET_PASSWORD)), &QPushButton::clicked, this,
            &CDlgBadgeGen::OnSetPassword);
    // IDOK does not accept the dialog here: it is the button that changes the password. Neither it
    // nor the generate button closes the dialog, so several seals can be made in one go.
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgBadgeGen::OnChangePassword);
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_GENERATE)), &QPushButton::clicked, this, &CDlgBadgeGen::OnGenerate);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

CDlgBadgeGen::~CDlgBadgeGen()
{
    DropTempPicture();
}

// Both password buttons start disabled because there is no digest to judge by yet; UseFile enables
// one of them once a file is taken.
bool CDlgBadgeGen::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    GetDlgItem(IDC_SET_PASSWORD)->setEnabled(false);
    GetDlgItem(IDOK)->setEnabled(false);
    return true;
}

// Deletes the picture file only when it is a copy UseFile made. A picture the user browsed to has
// m_bTempPic false and is left on disk, with its path still set.
void CDlgBadgeGen::DropTempPicture()
{
    if (!m_bTempPic)
        return;
    QFile::remove(m_strPicFile);
    m_bTempPic = false;
    m_strPicFile.clear();
}

// Everything that can fail for a seal file is done on locals first, so a false return leaves the
// former picture, digest and preview as they were.
bool CDlgBadgeGen::UseFile(const QString& path)
{
    CBadgeFile badgeFile;
    QString picture = path;
    QString digest;
    bool bTemp = false;
    if (badgeFile.IsKSB(path)) {
        SealContent content;
        if (!badgeFile.ReadFile(path, content.file)) {
            AppMessageBox(this, IDS_SEAL_UNREADABLE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
            return false;
        }
        // The length comes from the file, so it is held to 0..255 before it is used to read the
        // digest: -1 gives an empty digest, and 300 reads 255 characters.
        digest = QString::fromLatin1(content.file.Password, std::clamp(content.file.PwdLen, 0, 255));
        // The picture goes aside for as long as it is shown, in the private folder only.
        picture = CreateTimeStampFile(QString());
        // An empty name means no temporary file was had, and the write is then not tried. After a
        // failed write the file may exist in part, so it is removed before leaving.
        if (picture.isEmpty()
            || !WriteFileWhole(picture, QByteArray(reinterpret_cast<const char*>(content.file.Data), content.file.DataLen))) {
            if (!picture.isEmpty())
                QFile::remove(picture);
            AppMessageBox(this, IDS_PICTURE_NOT_KEPT, IDS_CAPTION, MB_OK | MB_ICONWARNING);
            return false;
        }
        bTemp = true;
    }
    // Has to come before m_strPicFile is assigned: it deletes the file that member names and
    // clears it, so afterwards it would destroy the new picture instead of the old one.
    DropTempPicture();
    m_strPicFile = picture;
    m_bTempPic = bTemp;
    m_strDigest = digest;
    m_strFileName = GetFileName(path);
    // Kept with its alpha: a seal's transparent parts are the paper it is stamped on.
    CxImage image;
    // A file that does not load gives a null image, which paintEvent takes as nothing to draw.
    // This also clears the preview of the file before it.
    m_Picture = image.Load(m_strPicFile) ? image.GetImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                         : QImage();
    // Exactly one of the two buttons is enabled: setting a password for a picture without a
    // digest, changing it for a seal file that brought one, where the old password has to be
    // given.
    GetDlgItem(IDC_SET_PASSWORD)->setEnabled(m_strDigest.isEmpty());
    GetDlgItem(IDOK)->setEnabled(!m_strDigest.isEmpty());
    static_cast<QLineEdit*>(GetDlgItem(IDC_FILE_NAME))->setText(m_strFileName);
    update();
    return true;
}

void CDlgBadgeGen::OnBrowse()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(FileFilterToNameFilters(LoadUiString(IDS_BROWSE_FILTER)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    UseFile(dialog.selectedFiles().front());
}

// CDlgBadgePsd accepts only a password it could digest. The buttons stay as UseFile left them, so
// a password just set can be set again without giving the former one.
void CDlgBadgeGen::OnSetPassword()
{
    CDlgBadgePsd password(this);
    if (password.exec() == QDialog::Accepted)
        m_strDigest = MD5String(password.m_strPassword);
}

void CDlgBadgeGen::OnChangePassword()
{
    // The present digest goes in for the old password to be checked against; m_strDigest changes
    // only after the dialog is accepted.
    CDlgBadgeChgPsd change(m_strDigest, this);
    if (change.exec() == QDialog::Accepted)
        m_strDigest = MD5String(change.m_strNew);
}

// Reads the picture from its file again instead of encoding m_Picture, so the seal holds the
// file's own bytes and not the converted preview. The digest is tested by OnGenerate beforehand;
// here an empty one would simply give a PwdLen of 0.
bool CDlgBadgeGen::GenerateTo(const QString& path)
{
    QFile picture(m_strPicFile);
    if (!picture.open(QIODevice::ReadOnly)) {
        AppMessageBox(this, IDS_NO_PICTURE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return false;
    }
    const QByteArray data = picture.readAll();
    const QByteArray digest = m_strDigest.toLatin1();
    BadgeFile_s seal;
    // Cut to the size of the field, so that the copy below cannot run past Password whatever the
    // digest's length.
    seal.PwdLen = int(std::min<qsizetype>(digest.size(), sizeof(seal.Password)));
    std::copy_n(digest.constData(), seal.PwdLen, seal.Password);
    seal.DataLen = int(data.size());
    // No copy is made: data must stay alive and unchanged until WriteFile returns.
    seal.Data = reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData()));
    if (!CBadgeFile().WriteFile(path, seal)) {
        AppMessageBox(this, IDS_SEAL_NOT_WRITTEN, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void CDlgBadgeGen::OnGenerate()
{
    // Picture and digest are tested before the save dialog opens, so the user does not choose a
    // name for a seal that cannot be made.
    if (m_strPicFile.isEmpty()) {
        AppMessageBox(this, IDS_NO_PICTURE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_strDigest.isEmpty()) {
        AppMessageBox(this, IDS_NO_PASSWORD, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FileFilterToNameFilters(LoadUiString(IDS_SAVE_FILTER)));
    dialog.setDefaultSuffix(kSealSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    GenerateTo(dialog.selectedFiles().front());
}

void CDlgBadgeGen::paintEvent(QPaintEvent* event)
{
    CSkinDialog::paintEvent(event);
    const QWidget* frame = GetDlgItem(IDC_PREVIEW);
    if (m_Picture.isNull() || !frame)
        return;
    // The picture as large as fits, in its own proportions, centred, and over white, as it shows
    // on a page.
    const QRect area = frame->geometry().adjusted(kPreviewMargin, kPreviewMargin, -kPreviewMargin, -kPreviewMargin);
    // The size is fitted to the area inside the margins. In an area of 300 by 300, a picture of
    // 600 by 200 becomes 300 by 100, and centring leaves about 100 rows of white above and below
    // it.
    QRect target(QPoint(0, 0), m_Picture.size().scaled(area.size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    QPainter painter(this);
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_Picture);
}
