/*
 * Runs the save dialog for one record, with name filters drawn from the types that suit a fax or a
 * recording. The filter shown sets the default suffix, first on construction and again on
 * acceptance, when the completed name is checked against the record's kind.
 */
#include "CSaveAsDialog.h"

#include "AppMessageBox.h"
#include "CommonFiles.h"
#include "SaveAsTypes.h"
#include "UiString.h"

namespace {
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_TYPE_NOT_FIT = 40212;
} // namespace

CSaveAsDialog::CSaveAsDialog(QWidget* owner, bool isFax) : QFileDialog(owner), m_bFax(isFax)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite, false);
    QStringList filters;
    for (const SaveAsType* type : SaveAsTypesFor(isFax))
        filters << SaveAsFilter(*type);
    // A type with an empty filter text would otherwise appear as a blank choice.
    filters.removeAll(QString());
    setNameFilters(filters);
    selectNameFilter(filters.value(0));
    setDefaultSuffix(SaveAsSuffix(ShownType(), m_bFax));
}

const SaveAsType& CSaveAsDialog::ShownType() const
{
    const QString shown = selectedNameFilter();
    const std::vector<const SaveAsType*> types = SaveAsTypesFor(m_bFax);
    for (const SaveAsType* type : types)
        if (SaveAsFilter(*type) == shown)
            return *type;
    // Reached when no filter text matches; front() needs SaveAsTypesFor to return at least one
    // type.
    return *types.front();
}

QString CSaveAsDialog::ChosenPath() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

void CSaveAsDialog::accept()
{
    // However the type was chosen, the name gets its extension now, so that the question whether
    // to replace an existing file is asked of the name that will be written.
    setDefaultSuffix(SaveAsSuffix(ShownType(), m_bFax));
    // Read after the suffix is set, because Qt adds it to a name typed without one: "a" with
    // suffix "pdf" is checked as "a.pdf".
    const QString chosen = ChosenPath();
    if (!chosen.isEmpty() && !SaveAsTypeFits(SaveAsTypeOfName(chosen), m_bFax)) {
        AppMessageBox(this, FillUiText(LoadUiString(IDS_TYPE_NOT_FIT), {GetFileExt(GetFileName(chosen))}),
                      LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
        return;
    }
    QFileDialog::accept();
}
