#pragma once
// Qt's shipped translations with the texts that Qt 6 asks for under a context its catalogues do not
// have yet: the file type names of the file dialogs ("Folder", "%1 File", "Drive") moved from the
// file dialog's context to the file icon provider's, and are looked up under both.
#include <QTranslator>

class QtCatalog : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
