/*
 * Answers from a single table which save types fit a record, which type a file name means and
 * which extension to add. The table is static and constant, so the pointers and references handed
 * out stay valid for the whole run.
 */
#include "SaveAsTypes.h"

#include "CommonFiles.h"
#include "Records.h"
#include "ShellText.h"
#include "UiString.h"

namespace {

constexpr unsigned int IDS_SAVE_FILTER = 2015;

const std::vector<SaveAsType>& Types()
{
    static const std::vector<SaveAsType> types = {
        {0, {QStringLiteral("tif"), QStringLiteral("tiff")}, true, false, SaveAsType::Pages},
        {1, {QStringLiteral("pdf")}, true, false, SaveAsType::PdfPages},
        {2, {QStringLiteral("wav")}, false, true, SaveAsType::Recording},
        {3, {}, true, true, SaveAsType::RecordExport},
    };
    return types;
}

} // namespace

bool IsFaxRecord(const Record_s& rec)
{
    return rec.Type == QLatin1String("01");
}

bool SaveAsTypeFits(const SaveAsType& type, bool isFax)
{
    return isFax ? type.fitsFax : type.fitsVoice;
}

std::vector<const SaveAsType*> SaveAsTypesFor(bool isFax)
{
    std::vector<const SaveAsType*> fitting;
    for (const SaveAsType& type : Types())
        if (SaveAsTypeFits(type, isFax))
            fitting.push_back(&type);
    return fitting;
}

QString SaveAsFilter(const SaveAsType& type)
{
    // A row beyond the filter list gives an empty string instead of failing.
    return FileFilterToNameFilters(LoadUiString(IDS_SAVE_FILTER)).value(type.filterRow);
}

const SaveAsType& SaveAsTypeOfName(const QString& path)
{
    const QString ext = GetFileExt(GetFileName(path));
    for (const SaveAsType& type : Types())
        if (type.extensions.contains(ext, Qt::CaseInsensitive))
            return type;
    // No extension matched, so the name falls to the row without extensions, the record export.
    for (const SaveAsType& type : Types())
        if (type.extensions.isEmpty())
            return type;
    return Types().back();
}

QString SaveAsSuffix(const SaveAsType& type, bool isFax)
{
    // The export borrows from the first type that fits: "tif" for a fax, "wav" for a voice
    // message. That first type must therefore have an extension of its own.
    const SaveAsType& named = type.extensions.isEmpty() ? *SaveAsTypesFor(isFax).front() : type;
    return named.extensions.front();
}
