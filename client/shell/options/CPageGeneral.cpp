/*
 * Moves the general options between the page's controls and two stores, the preferences object and
 * CServer::m_UsrPref. The constructor finds and connects the controls, OnInitDialog fills them
 * from both stores, and OnOK and OnApply go to ApplySettings, which writes them back, starts or
 * stops the automatic receive timer and brings the autostart entry in line. The autostart
 * functions are static and work on the entry file alone: it counts as this program's when its Exec
 * value equals the one ExecValue builds for the running program file.
 */
#include "CPageGeneral.h"

#include "AppMessageBox.h"
#include "CheckedSaveFile.h"
#include "CodePage.h"
#include "CPreferences.h"
#include "CPrinterBackend.h"
#include "CServer.h"
#include "CSpinButtonCtrl.h"
#include "CToviFaxCDoc.h"
#include "CTransparentButton.h"
#include "Printers.h"
#include "ShellFiles.h"
#include "SystemReason.h"
#include "UiString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

enum {
    IDC_RWLOGIN = 1204,
    IDC_RUNSTARTUP = 1206,
    IDC_INTERVAL = 1207,
    IDC_INTERVALMIN = 1208,
    IDC_SPIN_INTERVAL = 1209,
    IDC_STATIC_MINUTES = 1567,
    IDC_VIEWSCROLL = 1257,
    IDC_GROUP_PRINT = 1568,
    IDC_PRINTDIR = 1304,
    IDC_PRINTINNER = 1305,
    IDC_PRINTHALL = 1307,
    IDC_STATIC_PRINTER = 1569,
    IDC_PRINTERS = 1306,
    IDC_GROUP_TRAY = 1570,
    IDC_STATIC_CLOSE = 1234,
    IDC_CLOSEMODE = 1233,
    IDC_STATIC_MINIMISE = 1571,
    IDC_TRAYMINIMISE = 1236,
    IDC_GROUP_LANGUAGE = 2048,
    IDC_LANGUAGES = 2047,
    IDC_DELETEBEFORESAVE = 2160,
};

enum : unsigned int {
    IDS_PAGE_GENERAL = 1643,
    IDS_CAPTION = 1647,
    IDS_CLOSE_ASK = 1969,
    IDS_CLOSE_EXIT = 1970,
    IDS_TO_TRAY = 1971,
    IDS_MINIMISE_NORMAL = 1972,
    IDS_INTERVAL_RANGE = 1973,
    IDS_LANGUAGE_UNUSABLE = 2049,
    IDS_LANGUAGE_CHANGED = 2121,
    IDS_AUTOSTART_FAILED = 40401,
};

// The name of the desktop entry is the name of the start-up value of the first release.
const char kAutoStartEntry[] = "ToviFaxCAutoStart.desktop";
constexpr int kMaxLanguageName = 128;

// Has the form the template's Custom rows need for their factory, so that the same table can make
// these check boxes and the spin button.
QWidget* NewCheckBox(QWidget* parent)
{
    return CTransparentButton<QCheckBox>::New(parent);
}

// The program file as the Exec value of a desktop entry: one argument in double quotes, with the
// characters the quoting reserves escaped, then the escapes of a string value, and '%' doubled so
// that it is not read as a field code. Empty for a path no entry can hold.
QString ExecValue(const QString& program)
{
    if (program.isEmpty())
        return QString();
    QString quoted;
    for (const QChar c : program) {
        // A line break would end the Exec line early, so a path with a control character gives no
        // value at all.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The backslashes the loop put in must be there before this doubles them: /opt/a$b is
    // /opt/a\$b after the loop and /opt/a\\$b after this line, and a backslash in the path itself
    // ends up as four.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The Exec value of the autostart entry; empty when there is no entry or it has none.
QString ReadAutoStartExec()
{
    QFile file(CPageGeneral::AutoStartEntryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches the flag, so an Exec key of another group is passed over. The
        // first one in the main group is returned still escaped, ready to be compared with the
        // result of ExecValue.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5).trimmed();
    }
    return QString();
}

// The language name of the desktop for the language id, in the language itself.
QString DesktopLanguageName(LANGID langId)
{
    // The C locale means that nothing has been found yet, which is why the loop skips it as a
    // candidate.
    QLocale found(QLocale::C);
    const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : locales) {
        if (locale.language() == QLocale::C)
            continue;
        // Languages the code page layer does not know come back as US English.
        if (CodePage::langIdForLocale(locale.name().toStdString()) != langId ||
            (langId == 0x0409 && locale.language() != QLocale::English))
            continue;
        // The language's main locale wins over the first other one of the same id.
        if (QLocale(locale.language()).name() == locale.name()) {
            found = locale;
            break;
        }
        if (found.language() == QLocale::C)
            found = locale;
    }
    if (found.language() == QLocale::C)
        return QString();
    return QStringLiteral("%1 (%2)").arg(found.nativeLanguageName(), found.nativeTerritoryName());
}

int SelectByPrefix(QComboBox* list, const QString& text)
{
    // Every item starts with the empty text, so without this check an empty name would select the
    // first printer.
    if (text.isEmpty())
        return -1;
    // Takes the first item that begins with the text, in either case of letters. Without a match
    // the current selection stays, which FillPrinters relies on.
    const int index = list->findText(text, Qt::MatchStartsWith);
    if (index >= 0)
        list->setCurrentIndex(index);
    return index;
}

void SetCheck(QAbstractButton* button, int value)
{
    button->setChecked(value != 0);
}

} // namespace

QString GetModulePath()
{
    return QCoreApplication::applicationFilePath();
}

const DialogTemplate& CPageGeneral::Template()
{
    // After the id, kind and text come left, top, width and height: the minutes field starts at 52
    // and is 36 wide, so the spin button at 88 touches it. The kinds here must fit the casts in
    // the constructor, since static_cast checks nothing at run time.
    static const DialogTemplate tmpl{
        IDD, 280, 236, IDS_PAGE_GENERAL, "MS Shell Dlg", 9,
        {
            {IDC_RWLOGIN, DlgKind::Custom, 201, 10, 7, 260, 12, 0, nullptr, NewCheckBox},
            {IDC_RUNSTARTUP, DlgKind::Custom, 202, 10, 20, 260, 12, 0, nullptr, NewCheckBox},
            {IDC_INTERVAL, DlgKind::Custom, 203, 10, 33, 40, 12, 0, nullptr, NewCheckBox},
            {IDC_INTERVALMIN, DlgKind::Edit, 0, 52, 33, 36, 12, DlgStyle::Number},
            {IDC_SPIN_INTERVAL, DlgKind::Custom, 0, 88, 33, 9, 12, 0, nullptr, CSpinButtonCtrl::New},
            {IDC_STATIC_MINUTES, DlgKind::Static, 204, 102, 35, 168, 10},
            {IDC_VIEWSCROLL, DlgKind::Custom, 205, 10, 47, 260, 12, 0, nullptr, NewCheckBox},
            {IDC_DELETEBEFORESAVE, DlgKind::Custom, 2161, 10, 60, 260, 12, 0, nullptr, NewCheckBox},
            {IDC_GROUP_PRINT, DlgKind::GroupBox, 206, 7, 76, 266, 72},
            {IDC_PRINTDIR, DlgKind::Custom, 207, 14, 88, 250, 12, 0, nullptr, NewCheckBox},
            {IDC_PRINTINNER, DlgKind::Custom, 208, 14, 101, 250, 12, 0, nullptr, NewCheckBox},
            {IDC_PRINTHALL, DlgKind::Custom, 209, 14, 114, 250, 12, 0, nullptr, NewCheckBox},
            {IDC_STATIC_PRINTER, DlgKind::Static, 210, 14, 131, 56, 10},
            {IDC_PRINTERS, DlgKind::ComboDropList, 0, 72, 129, 192, 13},
            {IDC_GROUP_TRAY, DlgKind::GroupBox, 211, 7, 152, 266, 46},
            {IDC_STATIC_CLOSE, DlgKind::Static, 212, 14, 166, 86, 10},
            {IDC_CLOSEMODE, DlgKind::ComboDropList, 0, 104, 164, 120, 13},
            {IDC_STATIC_MINIMISE, DlgKind::Static, 213, 14, 182, 86, 10},
            {IDC_TRAYMINIMISE, DlgKind::ComboDropList, 0, 104, 180, 120, 13},
            {IDC_GROUP_LANGUAGE, DlgKind::GroupBox, 2050, 7, 202, 266, 30},
            {IDC_LANGUAGES, DlgKind::ComboDropList, 0, 14, 214, 160, 13},
        },
    };
    return tmpl;
}

CPageGeneral::CPageGeneral(QWidget* parent) : CMFCPropertyPage(Template(), parent)
{
    auto button = [this](int id) { return static_cast<QAbstractButton*>(GetDlgItem(id)); };
    auto combo = [this](int id) { return static_cast<QComboBox*>(GetDlgItem(id)); };
    m_pRWLogin = button(IDC_RWLOGIN);
    m_pRunStartup = button(IDC_RUNSTARTUP);
    m_pInterval = button(IDC_INTERVAL);
    m_pIntervalMin = static_cast<QLineEdit*>(GetDlgItem(IDC_INTERVALMIN));
    m_pSpin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SPIN_INTERVAL));
    m_pViewScroll = button(IDC_VIEWSCROLL);
    m_pDeleteBeforeSave = button(IDC_DELETEBEFORESAVE);
    m_pPrintDir = button(IDC_PRINTDIR);
    m_pPrintInner = button(IDC_PRINTINNER);
    m_pPrintHall = button(IDC_PRINTHALL);
    m_pPrinters = combo(IDC_PRINTERS);
    m_pCloseMode = combo(IDC_CLOSEMODE);
    m_pTrayMinimise = combo(IDC_TRAYMINIMISE);
    m_pLanguages = combo(IDC_LANGUAGES);
    m_pSpin->SetBuddy(m_pIntervalMin);

    auto modified = [this] { SetModified(); };
    // clicked, and activated for the lists below, come only from the user, unlike textChanged,
    // which also fires when OnInitDialog sets the minutes. The direct print box and the language
    // list are left out because their own slots call SetModified.
    for (QAbstractButton* check : {m_pRWLogin, m_pRunStartup, m_pInterval, m_pViewScroll, m_pDeleteBeforeSave,
                                   m_pPrintInner, m_pPrintHall})
        connect(check, &QAbstractButton::clicked, this, modified);
    connect(m_pPrintDir, &QAbstractButton::clicked, this, &CPageGeneral::OnDirectPrint);
    connect(m_pIntervalMin, &QLineEdit::textChanged, this, modified);
    for (QComboBox* list : {m_pPrinters, m_pCloseMode, m_pTrayMinimise})
        connect(list, &QComboBox::activated, this, modified);
    connect(m_pLanguages, &QComboBox::activated, this, &CPageGeneral::OnLanguageChange);
}

bool CPageGeneral::OnInitDialog()
{
    CMFCPropertyPage::OnInitDialog();
    FillPrinters();
    m_pSpin->SetRange32(0, kMaxIntervalMin);

    const CPreferences* prefs = GetPreferences();
    const UsrCfg_s& pref = CServer::m_UsrPref;
    SetCheck(m_pRWLogin, prefs->m_nRWLogin);
    SetCheck(m_pViewScroll, prefs->m_nViewScroll);
    SetCheck(m_pRunStartup, prefs->m_nRunStartup);
    SetCheck(m_pDeleteBeforeSave, prefs->m_nDeleteBeforeSave);
    SetCheck(m_pInterval, pref.bInterval);
    m_pIntervalMin->setText(QString::number(unsigned(pref.nIntervalMin)));
    SetCheck(m_pPrintDir, pref.bPrintDir);
    SetCheck(m_pPrintInner, pref.bPrintInner);
    SetCheck(m_pPrintHall, pref.bPrintHall);

    m_pCloseMode->clear();
    // The position of an item is the number stored: 0 for IDS_CLOSE_ASK, 1 for IDS_CLOSE_EXIT, 2
    // for IDS_TO_TRAY. Another order would change the meaning of values already saved.
    for (unsigned int id : {IDS_CLOSE_ASK, IDS_CLOSE_EXIT, IDS_TO_TRAY})
        m_pCloseMode->addItem(LoadUiString(id));
    // A stored value outside 0 to 2 shows as no selection, and ApplySettings then leaves it as it
    // was.
    m_pCloseMode->setCurrentIndex(prefs->m_nCloseMode >= 0 && prefs->m_nCloseMode <= 2 ? prefs->m_nCloseMode : -1);
    m_pTrayMinimise->clear();
    for (unsigned int id : {IDS_MINIMISE_NORMAL, IDS_TO_TRAY})
        m_pTrayMinimise->addItem(LoadUiString(id));
    m_pTrayMinimise->setCurrentIndex(prefs->m_nTrayMinimise == 0 || prefs->m_nTrayMinimise == 1 ? prefs->m_nTrayMinimise : -1);

    // Needs the direct print box to be set already, since the other print controls follow its
    // check mark.
    EnableDirectPrint();
    FillLanguages();
    // Filling the controls is no edit of the user's.
    SetModified(false);
    return true;
}

void CPageGeneral::FillPrinters()
{
    m_pPrinters->clear();
    m_pPrinters->addItems(CPrinterBackend::Get().PrinterNames());
    // The later call wins: first no selection, then the system's printer, then the user's own.
    // When the user's printer is no longer listed, the system's one stays selected.
    m_pPrinters->setCurrentIndex(-1);
    SelectByPrefix(m_pPrinters, GetSystemPrinterName());
    SelectByPrefix(m_pPrinters, CServer::m_UsrPref.strPrinter);
}

void CPageGeneral::FillLanguages()
{
    QList<LANGID> languages;
    ListAvailableLanguages(languages);
    m_pLanguages->clear();
    // The id goes along as the item's data, so finding or reading a language depends neither on
    // its text nor on its position.
    for (LANGID langId : languages)
        m_pLanguages->addItem(LanguageName(langId), int(langId));
    SelectLanguage(GetPreferences()->GetLanguage());
}

void CPageGeneral::SelectLanguage(LANGID langId)
{
    // findData gives -1 for a language that is not in the list, which clears the selection.
    m_pLanguages->setCurrentIndex(m_pLanguages->findData(int(langId)));
}

QString CPageGeneral::LanguageName(LANGID langId)
{
    QString name = DesktopLanguageName(langId);
    if (name.isEmpty()) {
        // Names for ids that none of Qt's locales matched; an id missing here too keeps the text
        // set below.
        static const struct {
            LANGID langId;
            const char* name;
        } kNames[] = {
            {2305, "Asturian"}, {2306, "Valencian"}, {2307, "Valencian (RACV)"}, {1152, "Uyghur"},
            {1082, "Maltese"},  {1110, "Galician"},  {1150, "Breton (Brezhoneg)"},
        };
        name = QStringLiteral("?(unknown language)?");
        for (const auto& row : kNames) {
            if (row.langId == langId)
                name = QString::fromLatin1(row.name);
        }
    }
    return name.left(kMaxLanguageName);
}

void CPageGeneral::EnableDirectPrint()
{
    // Without the permission the box is greyed but keeps its check mark, so ApplySettings still
    // stores the earlier choice.
    const bool allowed = CServer::Permission.EnableFaxSave();
    m_pPrintDir->setEnabled(allowed);
    const bool on = allowed && m_pPrintDir->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(m_pPrintInner), static_cast<QWidget*>(m_pPrinters),
                             static_cast<QWidget*>(m_pPrintHall)})
        control->setEnabled(on);
}

void CPageGeneral::OnDirectPrint()
{
    EnableDirectPrint();
    SetModified();
}

void CPageGeneral::OnLanguageChange()
{
    const LANGID current = GetPreferences()->GetLanguage();
    const LANGID chosen = LANGID(m_pLanguages->currentData().toInt());
    // The comparison is with the stored language, not with the item selected before, so going back
    // to the stored one needs no check.
    if (chosen == current)
        return;
    if (IsLanguageUsable(GetLanguagesDir(), chosen)) {
        SetModified();
        return;
    }
    AppMessageBox(this, IDS_LANGUAGE_UNUSABLE, IDS_CAPTION, MB_OK | MB_ICONWARNING);
    // Setting the index from code raises no activated signal, so this does not call the slot
    // again.
    SelectLanguage(current);
}

bool CPageGeneral::OnOK()
{
    return ApplySettings();
}

bool CPageGeneral::OnApply()
{
    return ApplySettings();
}

bool CPageGeneral::ApplySettings()
{
    CPreferences* prefs = GetPreferences();
    UsrCfg_s& pref = CServer::m_UsrPref;
    prefs->m_nRWLogin = m_pRWLogin->isChecked() ? 1 : 0;
    prefs->m_nViewScroll = m_pViewScroll->isChecked() ? 1 : 0;
    prefs->m_nRunStartup = m_pRunStartup->isChecked() ? 1 : 0;
    prefs->m_nDeleteBeforeSave = m_pDeleteBeforeSave->isChecked() ? 1 : 0;
    QString reason;
    // A failed write is only reported: the option stays set and the rest of the page is still
    // handled.
    if (!prefs->m_nRunStartup)
        RemoveAutoStart();
    else if (!SetAutoStart(&reason))
        AppMessageBox(this, LoadUiString(IDS_AUTOSTART_FAILED).arg(AutoStartEntryPath(), reason), LoadUiString(IDS_CAPTION),
                      MB_OK | MB_ICONWARNING);

    pref.bInterval = m_pInterval->isChecked() ? 1 : 0;
    // The field takes digits only; an empty field, or more than fits, is no number of minutes.
    bool isNumber = false;
    const qulonglong minutes = m_pIntervalMin->text().toULongLong(&isNumber);
    // With the interval on, 1 to 65536 pass, while 0 and 65537 are refused; the return then leaves
    // the timer and the settings further down untouched. With it off, the text is not checked
    // here.
    if (pref.bInterval && (!isNumber || minutes == 0 || minutes > qulonglong(kMaxIntervalMin))) {
        AppMessageBox(this, FillUiText(LoadUiString(IDS_INTERVAL_RANGE), {QString::number(0), QString::number(kMaxIntervalMin)}),
                      LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
        m_pIntervalMin->setFocus();
        return false;
    }
    // Also reached with the interval off, when 70000 would be kept. An empty field or a number too
    // large for an int leaves the old minutes in place.
    if (isNumber && minutes <= qulonglong(std::numeric_limits<int>::max()))
        pref.nIntervalMin = int(minutes);
    // With the interval on, the number has passed the check above and was just stored, so the
    // timer gets 1 to 65536. The timer is started or stopped on each apply that gets this far,
    // whether or not the interval changed.
    if (pref.bInterval)
        StartAutoReceiveTimer(pref.nIntervalMin);
    else
        StopAutoReceiveTimer();

    if (m_pCloseMode->currentIndex() >= 0)
        prefs->m_nCloseMode = m_pCloseMode->currentIndex();
    if (m_pTrayMinimise->currentIndex() >= 0)
        prefs->m_nTrayMinimise = m_pTrayMinimise->currentIndex();

    pref.bPrintDir = m_pPrintDir->isChecked() ? 1 : 0;
    pref.bPrintInner = m_pPrintInner->isChecked() ? 1 : 0;
    pref.bPrintHall = m_pPrintHall->isChecked() ? 1 : 0;
    // No selection is stored as an empty name, which SelectByPrefix ignores, so the next
    // FillPrinters keeps the system's printer selected.
    pref.strPrinter = m_pPrinters->currentIndex() >= 0 ? m_pPrinters->currentText() : QString();

    const LANGID chosen = LANGID(m_pLanguages->currentData().toInt());
    // With no item selected the data is invalid and chosen is 0, which would look like a change;
    // the index is therefore checked too.
    if (m_pLanguages->currentIndex() >= 0 && chosen != prefs->GetLanguage()) {
        AppMessageBox(this, IDS_LANGUAGE_CHANGED, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        // The choice is stored before SelectStartupLanguage runs, and whatever settled holds
        // afterwards is what remains stored.
        LANGID settled = chosen;
        prefs->SetLanguage(settled);
        SelectStartupLanguage(GetLanguagesDir(), false, settled);
        prefs->SetLanguage(settled);
    }
    return true;
}

QString CPageGeneral::AutoStartEntryPath()
{
    // With the usual configuration folder this gives
    // ~/.config/autostart/ToviFaxCAutoStart.desktop.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/") + QLatin1String(kAutoStartEntry));
}

bool CPageGeneral::IsAutoStartSet()
{
    const QString exec = ReadAutoStartExec();
    // A missing entry and a path that ExecValue cannot express both give an empty string, so the
    // first test keeps two empty values from counting as a match.
    return !exec.isEmpty() && exec == ExecValue(GetModulePath());
}

bool CPageGeneral::SetAutoStart(QString* reason)
{
    // An entry that already matches is not written again, so other lines in it are kept.
    if (IsAutoStartSet())
        return true;
    const QString exec = ExecValue(GetModulePath());
    if (exec.isEmpty())
        return true;
    const QString path = AutoStartEntryPath();
    // mkpath also succeeds when the folder is already there, so this fails only if it cannot be
    // made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (reason)
            *reason = SystemReason(errno);
        return false;
    }
    // arg inserts the value without reading it again, so the doubled percent signs in it survive.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=ToviFaxC\nExec=%1\n").arg(exec);
    if (WriteFileWhole(path, entry.toUtf8(), reason))
        return true;
    if (reason)
        *reason = FileReason(*reason);
    return false;
}

void CPageGeneral::RemoveAutoStart()
{
    // An entry that names another program file, such as a second copy in a different folder, is
    // left alone.
    if (IsAutoStartSet())
        QFile::remove(AutoStartEntryPath());
}
