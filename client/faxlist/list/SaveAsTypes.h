#pragma once
// The types a record can be saved as (the list's Save As, and the compose and approval windows'):
// one table gives each type's entry in the save dialog's filter list, the extensions that name it,
// the records it fits and how it is written. The dialog offers, a name typed without extension
// gets, and the writer writes by this table alone, so that a file's content always matches its
// name: a voice message is never written under a page file's name, nor a fax's pages under a
// sound file's.
#include <QString>
#include <QStringList>

#include <vector>

struct Record_s;

struct SaveAsType {
    enum Writer {
        Pages,        // the fax's pages as they are stored (TIFF)
        PdfPages,     // the fax's pages made into a PDF file
        Recording,    // the voice message as it is stored (WAV)
        RecordExport, // the record's fields followed by its stored file
    };
    // Its entry in the filter list of string 2015.
    int filterRow;
    // The extensions that name it, the first one given to a name typed without one; none for the
    // record export, which every other name gets.
    QStringList extensions;
    bool fitsFax;
    bool fitsVoice;
    Writer writer;
};

// Whether the record is a fax (pages); any other record is a voice message.
bool IsFaxRecord(const Record_s& rec);
// The types a record of that kind can be saved as, in the dialog's order; the first is its own.
std::vector<const SaveAsType*> SaveAsTypesFor(bool isFax);
bool SaveAsTypeFits(const SaveAsType& type, bool isFax);
// The type's entry in the save dialog (empty when the filter list has none for it).
QString SaveAsFilter(const SaveAsType& type);
// The type a chosen file name names, by its extension in any case; a name of no listed type is a
// record export.
const SaveAsType& SaveAsTypeOfName(const QString& path);
// The extension a name typed without one gets under the type: its own, or for the record export
// the record's own type's.
QString SaveAsSuffix(const SaveAsType& type, bool isFax);
