#pragma once
// The files of one list reply (seal pictures, cover pages, templates): each arrived beforehand in
// parts and waits in the part-file registry under its hash. An entry claims its file by the hash
// and gets a copy in the list's folder under the name the entry gives (a file the disk refused is
// claimed as lost, and the entry goes without it); a name that is not one
// plain file name is not used, and the record is stored without its file. A file that several
// entries name is copied for each and released once, when the reply is done with it; the
// received file is removed when every copy of it succeeded.
#include <QString>

#include <vector>

class CPartFile;

class CListFiles
{
public:
    explicit CListFiles(const QString& folder);
    ~CListFiles();
    CListFiles(const CListFiles&) = delete;
    CListFiles& operator=(const CListFiles&) = delete;

    void Claim(const unsigned char* hash, const QString& name);

private:
    struct Use
    {
        CPartFile* file;
        bool copied;
    };

    QString m_folder;
    std::vector<Use> m_uses;
};
