#pragma once
// Makes seal files: a picture (BMP or PNG, or the picture of an existing seal file) together with
// the digest of a use password, written enciphered as a new seal file. Browsing a seal file takes
// its picture and digest, so its password can be changed (the old one proven) and the seal
// written again. Only digests are kept, never a password.
#include "CSkinDialog.h"

#include <QImage>
#include <QString>

class CDlgBadgeGen : public CSkinDialog {
    Q_OBJECT
public:
    enum { IDD = 180 };
    enum {
        IDC_GENERATE = 1242,
        IDC_BROWSE = 1243,
        IDC_FILE_NAME = 1244,
        IDC_SET_PASSWORD = 1249,
        IDC_PREVIEW = 1004,
    };

    explicit CDlgBadgeGen(QWidget* parent = nullptr);
    ~CDlgBadgeGen() override;

    static const DialogTemplate& Template();

    // Takes the file as the picture or, for a seal file, its picture and digest; false (after
    // saying why) when a seal file does not read or its picture cannot be put aside.
    bool UseFile(const QString& path);
    // Writes the seal file; false (after saying why) when something is missing or the write fails.
    bool GenerateTo(const QString& path);

    QImage m_Picture;
    QString m_strPicFile;
    QString m_strDigest;
    bool m_bTempPic = false;
    QString m_strFileName;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

public slots:
    void OnBrowse();
    void OnSetPassword();
    void OnChangePassword();
    void OnGenerate();

private:
    void DropTempPicture();
};
