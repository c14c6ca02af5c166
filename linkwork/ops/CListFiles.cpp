#include "CListFiles.h"

#include "COPFaxFile.h"
#include "CPartFile.h"
#include "CommonFiles.h"

#include <QFile>
#include <QtGlobal>

CListFiles::CListFiles(const QString& folder)
    : m_folder(folder)
{
}

CListFiles::~CListFiles()
{
    for (const Use& use : m_uses) {
        const QString source = PartFilePath(*use.file);
        COPFaxFile::FreeOneFaxFile(use.file);
        if (use.copied)
            QFile::remove(source);
    }
}

void CListFiles::Claim(const unsigned char* hash, const QString& name)
{
    CPartFile* file = COPFaxFile::FindPartFile(hash);
    if (!file) {
        // A file the disk refused was this list's: its entry is stored without it, and the list
        // comes again at the next log-on. Left behind, it would read at 退出 as a fax cut off.
        COPFaxFile::LostFile lost;
        COPFaxFile::TakeLostFile(hash, lost);
        return;
    }
    Use* use = nullptr;
    for (Use& known : m_uses)
        if (known.file == file)
            use = &known;
    if (!use) {
        m_uses.push_back({file, true});
        use = &m_uses.back();
    }
    if (!IsPlainFileName(name)) {
        qWarning("A file name from the server is not a plain file name; the file is not stored");
        use->copied = false;
        return;
    }
    if (m_folder.isEmpty() || !ReplaceFileData(m_folder + name, PartFilePath(*file)))
        use->copied = false;
}
