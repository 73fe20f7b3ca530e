// TAboutBox: the About box with the program icon, its name, version and purpose.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon = nullptr; // the icon, 117 x 121 pixels
    QLabel* ProductName = nullptr; // "Tervako"
    QLabel* Version = nullptr;     // "Version 1.0.0", the program's version
    QLabel* Comments = nullptr;    // what the program is for and the formats it reads
    QLabel* Licence = nullptr;     // "Free software, MIT License", under the version
    QPushButton* OKButton = nullptr;
};

// Creates the About box, shows it modally and releases it (Help > About...).
void ShowAboutBox(QWidget* parent = nullptr);
