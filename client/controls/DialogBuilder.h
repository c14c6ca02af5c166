#pragma once
// The one builder of every dialog: turns a DialogTemplate into widgets. Numbered controls keep
// their decimal id as objectName ("1006"), so that code and tests find them by id.
#include "DialogTemplate.h"
#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

class DialogBuilder {
public:
    using TextSource = std::function<QString(unsigned int id)>;

    // The program's user-interface strings by id; until one is installed, texts are empty.
    static void SetTextSource(TextSource source);
    static QString Text(unsigned int id);

    // Sets the dialog's font, client size and caption and creates every control in template
    // order (which is also the tab order).
    static void Build(QDialog* dialog, const DialogTemplate& tmpl);

    // The control of that id among the dialog's own children; nullptr when there is none.
    static QWidget* Item(const QWidget* dialog, int id);

    // Dialog units of that font in pixels: a quarter of the average character width across, an
    // eighth of the character height down, rounded.
    static QRect MapDialogRect(const QFont& font, const QRect& units);
};
