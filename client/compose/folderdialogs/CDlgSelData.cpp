/*
 * Takes a start and an end from two date-time pickers and hands them out as texts. Both pickers
 * open at the same moment; OnOK cuts them to whole seconds, refuses a start after the end, and
 * then formats both values.
 */
#include "CDlgSelData.h"

#include "AppMessageBox.h"
#include "DateTimeText.h"

#include <QDateTimeEdit>
#include <QPushButton>

namespace {

enum {
    IDC_STATIC_START = 1519,
    IDC_STATIC_END = 1520,
    IDC_DATETIME_START = 1216,
    IDC_DATETIME_END = 1217,
};

enum : unsigned int {
    IDS_CAPTION = 1647,
    IDS_START_AFTER_END = 1913,
};

// Three blanks between the date and the time.
const QString kPickerFormat = QStringLiteral("yyyy-M-d   HH:mm:ss");

// What a picker shows, to the second.
QDateTime WholeSeconds(const QDateTimeEdit* picker)
{
    // The picker's value can hold milliseconds that its format does not show. Starting at
    // 12:00:05.700 and ending at 12:00:05.200 look alike on screen, and cut to 12:00:05 they also
    // compare as equal.
    QDateTime time = picker->dateTime();
    time.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return time;
}

} // namespace

const DialogTemplate& CDlgSelData::Template()
{
    static const DialogTemplate tmpl{
        IDD, 186, 80, 1637, "MS Shell Dlg", 9,
        {
            {IDC_STATIC_START, DlgKind::Static, 1521, 8, 12, 44, 10},
            {IDC_DATETIME_START, DlgKind::DateTime, 0, 54, 10, 124, 13},
            {IDC_STATIC_END, DlgKind::Static, 1522, 8, 32, 44, 10},
            {IDC_DATETIME_END, DlgKind::DateTime, 0, 54, 30, 124, 13},
            {IDOK, DlgKind::DefPushButton, 1523, 74, 56, 50, 14},
            {IDCANCEL, DlgKind::PushButton, 1524, 128, 56, 50, 14},
        },
    };
    return tmpl;
}

CDlgSelData::CDlgSelData(QWidget* parent) : CSkinDialog(Template(), parent)
{
    m_start = static_cast<QDateTimeEdit*>(GetDlgItem(IDC_DATETIME_START));
    m_end = static_cast<QDateTimeEdit*>(GetDlgItem(IDC_DATETIME_END));
    connect(static_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CDlgSelData::OnOK);
    connect(static_cast<QPushButton*>(GetDlgItem(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
}

bool CDlgSelData::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // Read once for both pickers, so that an untouched dialog has equal times and passes the check
    // in OnOK.
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* picker : {m_start, m_end}) {
        picker->setDisplayFormat(kPickerFormat);
        picker->setDateTime(now);
    }
    return true;
}

void CDlgSelData::OnOK()
{
    const QDateTime start = WholeSeconds(m_start);
    const QDateTime end = WholeSeconds(m_end);
    // Equal times are allowed. On refusal the dialog stays open and the result texts are not
    // touched.
    if (start > end) {
        AppMessageBox(this, IDS_START_AFTER_END, IDS_CAPTION, MB_OK | MB_ICONWARNING);
        return;
    }
    m_strStart = FormatDateTime(start);
    m_strEnd = FormatDateTime(end);
    accept();
}
