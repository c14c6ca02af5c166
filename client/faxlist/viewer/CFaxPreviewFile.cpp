#include "CFaxPreviewFile.h"

#include "CDBFaxRec.h"
#include "CFaxManager.h"
#include "CServer.h"
#include "CommonFiles.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "ShellCipher.h"
#include "StoredCipher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <vector>

CFaxPreviewFile::~CFaxPreviewFile()
{
    DeleteCopy();
}

void CFaxPreviewFile::Decipher()
{
    // A deciphered copy of the file shown before is this viewer's own, and of no use once another
    // file is shown: it goes, unless it is the very file to be shown now.
    const QString strOldCopy = m_bTempCopy ? m_strShowFile : QString();
    if (!strOldCopy.isEmpty() && !IsSameFile(strOldCopy, m_strFile))
        QFile::remove(strOldCopy);
    DecryptFault fault = DecryptFault::None;
    const QString temp = DecipherStoredFile(m_strFile, QString(), &fault);
    m_bTempCopy = !temp.isEmpty();
    // The cipher text of a fax whose copy could not be written is no page to show.
    m_bNoRoom = fault == DecryptFault::Target;
    m_strShowFile = m_bTempCopy ? temp : m_bNoRoom ? QString() : m_strFile;
}

void CFaxPreviewFile::DeleteCopy()
{
    if (m_bTempCopy && !m_strShowFile.isEmpty()) {
        QFile::remove(m_strShowFile);
        m_strShowFile.clear();
    }
    m_bTempCopy = false;
}

bool CFaxPreviewFile::WriteBack() const
{
    if (!m_bTempCopy)
        return true;
    const QString cipher = CreateTimeStampFile(QString());
    const bool bWritten = !cipher.isEmpty() && CopyFileData(cipher, m_strShowFile)
                          && EncryptFile(cipher, CServer::GetUserInfo().LoginID) && ReplaceFileData(m_strFile, cipher);
    if (!cipher.isEmpty())
        QFile::remove(cipher);
    return bWritten;
}

void CFaxPreviewFile::UpdateStoredPageCount(int nFaxID) const
{
    std::vector<Record_s> recs;
    if (nFaxID == 0 || !CDBFaxRec::GetFaxRecByFaxID(recs, nFaxID))
        return;
    CxImage image;
    const int nPages = image.Load(m_strShowFile) ? image.GetNumFrames() : 0;
    for (Record_s& rec : recs) {
        if (!IsSameFile(rec.StorePath, m_strFile))
            continue;
        Record_s counted;
        if (CDBFaxRec::ChangeFields(rec.RecID, FaxRecChange().Set(&Record_s::PageNum, nPages), counted)
            == CDBFaxRec::FIELDS_STORED)
            CFaxManager::UpdateRec(&counted);
    }
}

bool CFaxPreviewFile::StartImageEditor(WndHandle hWnd) const
{
    const QString strProgram = ImageEditorPath();
    // A stored fax shown from its deciphered copy is handed over as the enciphered file it is
    // (/C:1): the editor deciphers it with the log-on id and writes it back enciphered. Marked as
    // plain it could not be read, and a save would leave it in clear.
    const QStringList args{QStringLiteral("/F:") + m_strFile, QStringLiteral("/U:") + CServer::GetUserInfo().LoginID,
                           QStringLiteral("/C:") + (m_bTempCopy ? QLatin1Char('1') : QLatin1Char('0')),
                           QStringLiteral("/W:") + QString::number(hWnd)};
    return QFileInfo(strProgram).isExecutable() && QProcess::startDetached(strProgram, args);
}

QString CFaxPreviewFile::ImageEditorPath()
{
    return GetModuleDir() + QStringLiteral("/ToviImage");
}

QString CFaxPreviewFile::DecipherTemplate(const QString& strFolder, const QString& strName)
{
    if (strFolder.isEmpty() || !IsPlainFileName(strName))
        return QString();
    return DecipherStoredFile(strFolder + strName, QString());
}
