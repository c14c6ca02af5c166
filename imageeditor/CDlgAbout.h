#pragma once
// The About box: the program's picture, its version text and links to the project's web page
// and support mail address (both settings of the installation).
#include <QDialog>

class CDlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit CDlgAbout(QWidget* parent = nullptr);
};
