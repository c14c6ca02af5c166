/*
 * Loads the built-in start page when OnInitialUpdate is called, not on construction; OnFilePrint
 * prints whichever document is loaded at that moment.
 */
#include "CViewWeb.h"
#include "SkinBitmap.h"
#include <QPrinter>

CViewWeb::CViewWeb(QWidget* parent) : QTextBrowser(parent)
{
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

QUrl CViewWeb::StartPage() { return QUrl(QStringLiteral("qrc:/web/start.html")); }

void CViewWeb::OnInitialUpdate()
{
    InitSkinResources();
    setSource(StartPage());
}

void CViewWeb::OnFilePrint(QPrinter* printer) { document()->print(printer); }
