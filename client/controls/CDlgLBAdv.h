#pragma once
// The advertisement banner at the bottom of the folder bar: a modeless skinned dialog on the
// plain blue background (bitmap 170) that shows one advertisement picture or animation. Enter and
// Escape never close it; its owner destroys it.
#include "CShockwaveFlash.h"
#include "CSkinDialog.h"

extern const DialogTemplate kDlgLBAdvTemplate;

class CDlgLBAdv : public CSkinDialog {
    Q_OBJECT
public:
    explicit CDlgLBAdv(QWidget* parent = nullptr);

    int GetBannerHeight() const { return m_nBannerHeight; }
    bool IsMovieLoaded() const { return m_bMovieLoaded; }
    bool LoadMovie(const QString& path);
    bool Play();

    CShockwaveFlash& Player() { return m_flash; }

public slots:
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    bool OnInitDialog() override;
    void OnOK() {}
    void OnCancel() {}
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_nBannerHeight = 0;
    CShockwaveFlash m_flash;
    int m_nPlayState = 0;
    bool m_bMovieLoaded = false;
};
