/*
 * Lets the user place a date text on a seal's picture and renders the result to a file. The
 * constructor loads the last box, angle and font from the ini file and wires the controls;
 * OnInitDialog extracts the seal's picture, lists it and fills the fields. From then on the box
 * has two editors: typing goes through OnValueChanged to the view, and a change made in the view
 * comes back through OnBadgeRectChanged to the fields. Signals are blocked while code writes the
 * fields, so the two directions do not set each other off. OnGenerate has the view render the
 * picture, and the destructor saves the settings and removes the extracted picture.
 */
#include "CDlgDateBadge.h"

#include "AppDirs.h"
#include "AppMessageBox.h"
#include "CIniFileReader.h"
#include "CIniFileWriter.h"
#include "CServer.h"
#include "CSpinButtonCtrl.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "SealThumbnail.h"
#include "ShellCipher.h"
#include "UiString.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
enum {
    IDC_SPIN_TOP = 2195,
    IDC_SPIN_LEFT = 2196,
    IDC_SPIN_BOTTOM = 2197,
    IDC_SPIN_RIGHT = 2198,
    IDC_SPIN_ANGLE = 2199,
};
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_SELECT_SEAL = 1911;
constexpr unsigned int IDS_NOT_AN_INTEGER = 40340;
// Upper end of the range given to the spin buttons. ReadControls applies no range of its own, so a
// typed value may lie outside 0..1000.
constexpr int kSpinMax = 1000;

const QString kDateSection = QStringLiteral("DATE");
const QString kFontSection = QStringLiteral("FONT");

// The template builds custom controls through such functions. The constructor's cast of IDC_VIEW
// to CBadgeView relies on this one making that type.
QWidget* CreateView(QWidget* parent)
{
    return new CBadgeView(parent);
}

// (edit, spin) pairs, in the order of the template.
constexpr std::pair<int, int> kSpinBuddies[] = {
    {CDlgDateBadge::IDC_EDIT_TOP, IDC_SPIN_TOP},       {CDlgDateBadge::IDC_EDIT_LEFT, IDC_SPIN_LEFT},
    {CDlgDateBadge::IDC_EDIT_BOTTOM, IDC_SPIN_BOTTOM}, {CDlgDateBadge::IDC_EDIT_RIGHT, IDC_SPIN_RIGHT},
    {CDlgDateBadge::IDC_EDIT_ANGLE, IDC_SPIN_ANGLE},
};
} // namespace

const DialogTemplate& CDlgDateBadge::Template()
{
    static const DialogTemplate tmpl{
        IDD, 458, 329, 2194, "MS Shell Dlg", 9,
        {
            {IDC_VIEW, DlgKind::Custom, 0, 7, 7, 300, 315, 0, nullptr, CreateView},
            {IDC_LIST_PICTURES, DlgKind::Custom, 0, 315, 7, 136, 140, 0, nullptr, NewSealIconList},
            {2179, DlgKind::Static, 2186, 315, 157, 40, 10},
            {IDC_EDIT_TOP, DlgKind::Edit, 0, 358, 155, 70, 13},
            {IDC_SPIN_TOP, DlgKind::Custom, 0, 428, 155, 10, 13, 0, nullptr, CSpinButtonCtrl::New},
            {2180, DlgKind::Static, 2189, 315, 174, 40, 10},
            {IDC_EDIT_LEFT, DlgKind::Edit, 0, 358, 172, 70, 13},
            {IDC_SPIN_LEFT, DlgKind::Custom, 0, 428, 172, 10, 13, 0, nullptr, CSpinButtonCtrl::New},
            {2181, DlgKind::Static, 2187, 315, 191, 40, 10},
            {IDC_EDIT_BOTTOM, DlgKind::Edit, 0, 358, 189, 70, 13},
            {IDC_SPIN_BOTTOM, DlgKind::Custom, 0, 428, 189, 10, 13, 0, nullptr, CSpinButtonCtrl::New},
            {2182, DlgKind::Static, 2190, 315, 208, 40, 10},
            {IDC_EDIT_RIGHT, DlgKind::Edit, 0, 358, 206, 70, 13},
            {IDC_SPIN_RIGHT, DlgKind::Custom, 0, 428, 206, 10, 13, 0, nullptr, CSpinButtonCtrl::New},
            {2183, DlgKind::Static, 2188, 315, 225, 40, 10},
            {IDC_EDIT_ANGLE, DlgKind::Edit, 0, 358, 223, 70, 13},
            {IDC_SPIN_ANGLE, DlgKind::Custom, 0, 428, 223, 10, 13, 0, nullptr, CSpinButtonCtrl::New},
            {2184, DlgKind::Static, 2191, 315, 242, 40, 10},
            {IDC_EDIT_DATE, DlgKind::Edit, 0, 358, 240, 80, 13},
            {IDC_FONT, DlgKind::PushButton, 2201, 315, 262, 60, 14},
            {IDC_TRANSPARENT, DlgKind::CheckBox, 2207, 315, 284, 130, 10},
            {IDOK, DlgKind::DefPushButton, 2192, 345, 308, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 2193, 401, 308, 50, 14},
        },
    };
    return tmpl;
}

QString CDlgDateBadge::CallCfgPath()
{
    return QDir(AppDirs::dataDir()).filePath(QStringLiteral("CallCfg.ini"));
}

QString CDlgDateBadge::TodayText()
{
    const QDate today = QDate::currentDate();
    return QStringLiteral("%1 %2 %3")
        .arg(today.year(), 4, 10, QLatin1Char('0'))
        .arg(today.month(), 2, 10, QLatin1Char('0'))
        .arg(today.day(), 2, 10, QLatin1Char('0'));
}

CDlgDateBadge::CDlgDateBadge(const BadgeList_s& badge, QWidget* parent)
    : CSkinDialog(Template(), parent)
    , m_Badge(badge)
{
    const CIniFileReader ini(CallCfgPath());
    // Each member is passed as its own default, so a key missing from the ini file leaves the
    // value the header sets, such as 170 for Left.
    m_nLeft = ini.ReadInteger(kDateSection, QStringLiteral("Left"), m_nLeft);
    m_nTop = ini.ReadInteger(kDateSection, QStringLiteral("Top"), m_nTop);
    m_nRight = ini.ReadInteger(kDateSection, QStringLiteral("Right"), m_nRight);
    m_nBottom = ini.ReadInteger(kDateSection, QStringLiteral("Bottom"), m_nBottom);
    m_nAngle = ini.ReadInteger(kDateSection, QStringLiteral("Angle"), m_nAngle);
    m_nFontSize = ini.ReadInteger(kFontSection, QStringLiteral("FontSize"), m_nFontSize);
    // A face name written by an earlier use is what also brings today's date into the field.
    const QString face = ini.ReadString(kFontSection, QStringLiteral("FaceName"), m_strFaceName);
    if (!face.isEmpty()) {
        m_strFaceName = face;
        m_strDate = TodayText();
    }

    m_pView = static_cast<CBadgeView*>(GetDlgItem(IDC_VIEW));
    m_listPictures = static_cast<QListWidget*>(GetDlgItem(IDC_LIST_PICTURES));
    // The view reports through a message whose wParam carries a pointer to its box. The handler
    // writes through that pointer, so the box has to stay valid for the length of the call.
    m_pView->SetNotifyHandle(RegisterMsgTarget(this, [this](unsigned int msg, WParam wParam, LParam) -> LResult {
        if (msg == CBadgeView::WM_BADGEVIEW_RECTCHANGED)
            return OnBadgeRectChanged(reinterpret_cast<CBadgeView::BadgeRect*>(wParam));
        return 0;
    }));
    // textChanged fires for text set by code as well as for typing, which is why the methods that
    // fill these fields block signals first.
    for (const auto& [edit, spin] : kSpinBuddies) {
        auto* buddy = static_cast<QLineEdit*>(GetDlgItem(edit));
        static_cast<CSpinButtonCtrl*>(GetDlgItem(spin))->SetBuddy(buddy);
        connect(buddy, &QLineEdit::textChanged, this, &CDlgDateBadge::OnValueChanged);
    }
    connect(static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_DATE)), &QLineEdit::textChanged, this,
            &CDlgDateBadge::OnValueChanged);
    connect(static_cast<QCheckBox*>(GetDlgItem(IDC_TRANSPARENT)), &QCheckBox::clicked, this,
            &CDlgDateBadge::OnTransparent);
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_FONT)), &QPushButton::clicked, this, &CDlgDateBadge::OnFont);
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgDateBadge::OnGenerate);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_listPictures, &QListWidget::itemSelectionChanged, this, &CDlgDateBadge::OnPictureSelected);
    // A double click does the same as OK: the click has selected the item, and OnGenerate works on
    // the selection.
    connect(m_listPictures, &QListWidget::itemDoubleClicked, this, &CDlgDateBadge::OnGenerate);
}

// Runs after OK and cancel alike, so settings tried and then cancelled are also there next time.
CDlgDateBadge::~CDlgDateBadge()
{
    CIniFileWriter ini(CallCfgPath());
    ini.WriteInteger(kDateSection, QStringLiteral("Left"), m_nLeft);
    ini.WriteInteger(kDateSection, QStringLiteral("Top"), m_nTop);
    ini.WriteInteger(kDateSection, QStringLiteral("Right"), m_nRight);
    ini.WriteInteger(kDateSection, QStringLiteral("Bottom"), m_nBottom);
    ini.WriteInteger(kDateSection, QStringLiteral("Angle"), m_nAngle);
    ini.WriteInteger(kFontSection, QStringLiteral("FontSize"), m_nFontSize);
    ini.WriteString(kFontSection, QStringLiteral("FaceName"), m_strFaceName);
    // The row in the list names this file, and choosing it copies the path into m_Badge. After a
    // cancel m_Badge.Path may thus name a removed file; it is meant to be read after OK, when it
    // holds the rendered picture's path.
    if (!m_strExtracted.isEmpty())
        QFile::remove(m_strExtracted);
}

bool CDlgDateBadge::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    const QString folder = GetUserBadgesDir(CServer::GetUserInfo());
    // The path is joined to the user's seal folder only if it is a plain file name, so a record
    // cannot lead to a file in another folder. Otherwise nothing is extracted and the list stays
    // empty.
    if (!folder.isEmpty() && IsPlainFileName(m_Badge.Path)) {
        QString password;
        m_strExtracted = ExtractBadgeImage(folder + m_Badge.Path, password);
    }
    if (!m_strExtracted.isEmpty() && IsPathExist(m_strExtracted)) {
        const QIcon thumbnail = MakeSealThumbnail(m_strExtracted);
        if (!thumbnail.isNull()) {
            BadgeList_s row;
            // Not the seal's own id but the index the row is about to get, 0 for the first. The
            // item carries it, and FirstSelectedRow returns it as an index into m_vecRows, so it
            // must be taken before push_back. A badge chosen here has this number as its BadgeID.
            row.BadgeID = int(m_vecRows.size());
            row.BadgeName = QFileInfo(m_strExtracted).completeBaseName();
            row.Path = m_strExtracted;
            m_vecRows.push_back(row);
            auto* item = new QListWidgetItem(thumbnail, row.BadgeName);
            item->setData(Qt::UserRole, row.BadgeID);
            m_listPictures->addItem(item);
        }
    }
    for (const auto& [edit, spin] : kSpinBuddies)
        static_cast<CSpinButtonCtrl*>(GetDlgItem(spin))->SetRange32(0, kSpinMax);
    {
        // Filling the fields is no edit of the user's.
        const QSignalBlocker blockTop(GetDlgItem(IDC_EDIT_TOP));
        WriteBoxFields();
        auto* angle = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_ANGLE));
        const QSignalBlocker blockAngle(angle);
        angle->setText(QString::number(m_nAngle));
        auto* date = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_DATE));
        const QSignalBlocker blockDate(date);
        date->setText(m_strDate);
    }
    // The fields were filled with their signals blocked, so the view has heard nothing yet and is
    // given the box, angle, date and font directly.
    ShowBadgeInView();
    m_pView->SetTextFont(m_strFaceName, m_nFontSize);
    return true;
}

// Each field is blocked while it is written. Otherwise, in a visible dialog, setting the first one
// would run ReadControls, which would read the old texts of the fields not yet written back into
// the members and lose the new box.
void CDlgDateBadge::WriteBoxFields()
{
    const std::pair<int, int> fields[] = {
        {IDC_EDIT_TOP, m_nTop}, {IDC_EDIT_LEFT, m_nLeft}, {IDC_EDIT_BOTTOM, m_nBottom}, {IDC_EDIT_RIGHT, m_nRight}};
    for (const auto& [id, value] : fields) {
        auto* edit = static_cast<QLineEdit*>(GetDlgItem(id));
        const QSignalBlocker block(edit);
        edit->setText(QString::number(value));
    }
}

void CDlgDateBadge::ShowBadgeInView()
{
    m_pView->SetBadge({m_nLeft, m_nTop, m_nRight, m_nBottom}, m_nAngle, m_strDate);
}

// A field that is empty or holds just "-" is taken as half typed: its value stays and no message
// appears. " -15 " is trimmed and gives -15, while "12a" or a number too large for an int brings
// the message and leaves the old value. Fields are judged one by one, so a bad one does not stop
// the others from being read.
void CDlgDateBadge::ReadControls()
{
    const std::pair<int, int*> fields[] = {{IDC_EDIT_TOP, &m_nTop},     {IDC_EDIT_LEFT, &m_nLeft},
                                           {IDC_EDIT_BOTTOM, &m_nBottom}, {IDC_EDIT_RIGHT, &m_nRight},
                                           {IDC_EDIT_ANGLE, &m_nAngle}};
    for (const auto& [id, value] : fields) {
        const QString text = static_cast<QLineEdit*>(GetDlgItem(id))->text().trimmed();
        bool ok = false;
        const int number = text.toInt(&ok);
        if (ok)
            *value = number;
        else if (!text.isEmpty() && text != QLatin1String("-"))
            AppMessageBox(this, IDS_NOT_AN_INTEGER, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    }
    m_strDate = static_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_DATE))->text();
    m_bTransparent = static_cast<QCheckBox*>(GetDlgItem(IDC_TRANSPARENT))->isChecked();
}

void CDlgDateBadge::OnValueChanged()
{
    // Text changes before the dialog is shown belong to setting up; reading the controls then
    // could take in fields not yet filled.
    if (!isVisible())
        return;
    ReadControls();
    ShowBadgeInView();
}

// The box is normalized in place, so the view and this dialog end up with the same edges. The view
// is not told again, as the change came from it, and WriteBoxFields raises no signal that would
// send it back.
qintptr CDlgDateBadge::OnBadgeRectChanged(CBadgeView::BadgeRect* box)
{
    if (!box)
        return 0;
    *box = box->Normalized();
    m_nLeft = box->left;
    m_nTop = box->top;
    m_nRight = box->right;
    m_nBottom = box->bottom;
    WriteBoxFields();
    return 0;
}

void CDlgDateBadge::OnTransparent()
{
    // This is where m_bTransparent takes the state of the check box, so it must come before
    // SetTransparent. It reads the number fields too, and so can report a bad one here.
    ReadControls();
    m_pView->SetTransparent(m_bTransparent);
}

void CDlgDateBadge::OnFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_pView->TextFont(), this);
    if (!ok)
        return;
    m_strFaceName = chosen.family();
    // pixelSize is -1 for a font given in points, and QFontInfo then supplies the size in pixels.
    // It is stored negative, like the default of -48: a font 48 pixels high gives -48.
    m_nFontSize = -(chosen.pixelSize() > 0 ? chosen.pixelSize() : QFontInfo(chosen).pixelSize());
    m_pView->SetTextFont(m_strFaceName, m_nFontSize);
}

// Qt does not promise selectedItems in list order, so the lowest row is searched for. The result
// is the index stored in the item, or -1 with nothing selected; callers check it against
// m_vecRows.
int CDlgDateBadge::FirstSelectedRow() const
{
    const QListWidgetItem* first = nullptr;
    for (const QListWidgetItem* item : m_listPictures->selectedItems())
        if (!first || m_listPictures->row(item) < m_listPictures->row(first))
            first = item;
    return first ? first->data(Qt::UserRole).toInt() : -1;
}

// An empty selection is silently ignored here, since clearing the selection also raises the
// signal; OnGenerate is where the user is asked to choose.
void CDlgDateBadge::OnPictureSelected()
{
    const int row = FirstSelectedRow();
    if (row < 0 || row >= int(m_vecRows.size()))
        return;
    m_Badge = m_vecRows[size_t(row)];
    m_pView->SetPicture(m_Badge.Path);
}

void CDlgDateBadge::OnGenerate()
{
    const int row = FirstSelectedRow();
    if (row < 0 || row >= int(m_vecRows.size())) {
        AppMessageBox(this, IDS_SELECT_SEAL, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    // The whole row is copied first and Path replaced afterwards; the other way round the
    // extracted picture's path would overwrite the rendered one.
    m_Badge = m_vecRows[size_t(row)];
    ReadControls();
    // RenderDateSeal takes no arguments: it works from the picture, box, font and transparency the
    // view was given earlier. The path is not tested here; CDlgSelSeal::OnEditDate drops one that
    // gives no thumbnail.
    m_Badge.Path = m_pView->RenderDateSeal();
    accept();
}
