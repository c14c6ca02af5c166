#include "UiString.h"

#include "LanguageTable.h"
#include "ToviFaxCStringTable.h"

QString LoadUiString(unsigned int id)
{
    QString text = LanguageModuleString(id);
    if (text.isEmpty())
        text = ToviFaxCStringTable().text(id);
    return text;
}
