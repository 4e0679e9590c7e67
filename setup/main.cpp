// pellisto, the setup program: installs the program from the tree it came
// with (the folder above its own bin/) into the user's folders.
#include <QApplication>
#include <QDir>
#include <QScreen>

#include <clocale>

#include "setup/setup_forms.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Vornhale Zelmarinth Installer");
    const std::string medium = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..").toStdString();
    pellisto::TMForm wizard(medium);
    pellisto::TDisclaim disclaimer(&wizard);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        disclaimer.move(a.center() - disclaimer.rect().center());
        wizard.move(a.center() - wizard.rect().center());
    }
    disclaimer.show();
    return app.exec();
}
