#include "mainwindow.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    installTranslations(translationsDirectory());
    MainWindow window(nullptr);
    window.showNormal();
    return application.exec();
}
