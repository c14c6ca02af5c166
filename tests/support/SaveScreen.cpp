/*
 * Creates the output folder if needed, lets pending events run so that the widget is up to date,
 * then grabs it into a PNG.
 */
#include "SaveScreen.h"
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

bool SaveScreen(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(TOVIFAX_SCREENS_DIR);
    if (!QDir().mkpath(folder))
        return false;
    QApplication::processEvents();
    return widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}
