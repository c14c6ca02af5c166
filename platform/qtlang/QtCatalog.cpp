/*
 * Falls back to the file dialog's context only when the icon provider's gives nothing, so a
 * catalogue with newer entries wins.
 */
#include "QtCatalog.h"

#include <cstring>

QString QtCatalog::translate(const char* context, const char* sourceText, const char* disambiguation, int n) const
{
    const QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    if (text.isEmpty() && context && std::strcmp(context, "QAbstractFileIconProvider") == 0)
        return QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
    return text;
}
