#pragma once

#include "WndMessages.h"

#include <QString>

// The file behind the page viewer, apart from its drawing: the stored fax and the copy that is
// shown, write-back of a changed copy into the stored file and into the fax's record, the user's
// templates and the image editor started on the file.
//
// Stored faxes are enciphered: they are deciphered with the user's log-on id into a private
// temporary copy that lives as long as the file is shown. A file that does not decipher is shown
// as it is; one whose copy the disk cannot take is not shown at all (NoRoom).
class CFaxPreviewFile
{
public:
    CFaxPreviewFile() = default;
    CFaxPreviewFile(const CFaxPreviewFile&) = delete;
    CFaxPreviewFile& operator=(const CFaxPreviewFile&) = delete;
    ~CFaxPreviewFile();

    void SetStoredFile(const QString& strPath) { m_strFile = strPath; }
    const QString& StoredPath() const { return m_strFile; }
    // The file the pages are read from: the deciphered copy, or the stored file itself.
    const QString& ShownPath() const { return m_strShowFile; }
    bool IsDecipheredCopy() const { return m_bTempCopy; }
    // The last Decipher could not write the plain copy (no room in the temporary folder): nothing
    // is shown, and the fax is not at fault.
    bool NoRoom() const { return m_bNoRoom; }

    // Makes the stored file the shown one again, deciphered when it can be. The copy shown before
    // goes, unless it is the stored file itself.
    void Decipher();
    // Removes the deciphered copy; nothing is shown then.
    void DeleteCopy();
    // The stored file takes the changed copy when it is its enciphered original; enciphered beside
    // itself and renamed into place, it is never left plain or half-written. True also when there
    // is nothing to write (a plain file changed in place).
    bool WriteBack() const;
    // The records of the fax id whose stored file is this one take the shown file's page count,
    // in the table and in the list; no other record is touched, and none for id 0 (a draft, a
    // template).
    void UpdateStoredPageCount(int nFaxID) const;

    // Starts the image editor on the file, which answers the handle when it saved; false when
    // there is no editor or it does not start.
    bool StartImageEditor(WndHandle hWnd) const;
    // The image editor, beside this program.
    static QString ImageEditorPath();
    // A template file of the user's folder deciphered into a new private temporary file; empty
    // when the name is not a plain file name or the file does not decipher.
    static QString DecipherTemplate(const QString& strFolder, const QString& strName);

private:
    QString m_strFile;
    QString m_strShowFile;
    bool m_bTempCopy = false;
    bool m_bNoRoom = false;
};
