#pragma once
// A page view that opens the start page shipped with the program. Nothing is fetched from the
// network: links to other hosts are not followed.
#include <QTextBrowser>

class QPrinter;

class CViewWeb : public QTextBrowser {
    Q_OBJECT
public:
    explicit CViewWeb(QWidget* parent = nullptr);

    static QUrl StartPage();
    void OnInitialUpdate();
    void OnFilePrint(QPrinter* printer);
};
