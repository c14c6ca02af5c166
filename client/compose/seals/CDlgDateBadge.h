#pragma once
// Makes a date seal out of one of the user's seals: the seal's picture with the date text drawn
// into a box of it, turned and in a font of the user's choice, saved as a BMP file whose path the
// seal record carries after OK. The box, the angle and the font are kept in CallCfg.ini of the
// data folder from one use to the next, whether the dialog ends with OK or not.
#include "CBadgeView.h"
#include "CSkinDialog.h"
#include "Records.h"

#include <QString>

#include <vector>

class CSpinButtonCtrl;
class QListWidget;
class QLineEdit;

class CDlgDateBadge : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 218 };
    enum {
        IDC_VIEW = 2172,
        IDC_EDIT_TOP = 2173,
        IDC_EDIT_BOTTOM = 2174,
        IDC_EDIT_LEFT = 2175,
        IDC_EDIT_RIGHT = 2176,
        IDC_EDIT_ANGLE = 2177,
        IDC_EDIT_DATE = 2178,
        IDC_LIST_PICTURES = 2185,
        IDC_FONT = 2200,
        IDC_TRANSPARENT = 2206,
    };

    CDlgDateBadge(const BadgeList_s& badge, QWidget* parent = nullptr);
    ~CDlgDateBadge() override;

    static const DialogTemplate& Template();
    // <data folder>/CallCfg.ini.
    static QString CallCfgPath();
    // Today's date as the date text starts: "2024 03 05".
    static QString TodayText();

    CBadgeView* View() const { return m_pView; }
    QListWidget* PictureList() const { return m_listPictures; }

    // The seal; after OK its Path is the date seal picture's.
    BadgeList_s m_Badge;
    int m_nTop = 170;
    int m_nLeft = 170;
    int m_nBottom = 200;
    int m_nRight = 290;
    int m_nAngle = 0;
    int m_nFontSize = -48;
    QString m_strFaceName = QStringLiteral("Arial");
    QString m_strDate;
    bool m_bTransparent = false;

protected:
    bool OnInitDialog() override;

public slots:
    void OnValueChanged();
    void OnTransparent();
    void OnFont();
    void OnGenerate();
    void OnPictureSelected();

private:
    // The values from the fields; a field that holds no integer keeps its value (and says so).
    void ReadControls();
    void WriteBoxFields();
    void ShowBadgeInView();
    int FirstSelectedRow() const;
    qintptr OnBadgeRectChanged(CBadgeView::BadgeRect* box);

    CBadgeView* m_pView;
    QListWidget* m_listPictures;
    std::vector<BadgeList_s> m_vecRows;
    QString m_strExtracted;
};
