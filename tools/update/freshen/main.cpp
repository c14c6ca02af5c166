// Freshen: the client starts it with "1" when the server needs a newer client, and ends.
#include "CFreshenApp.h"
#include "QtTranslations.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtTranslations();
    CFreshenApp freshen;
    return freshen.InitInstance(app.arguments());
}
