#include "mainwindow.h"
#include "terminationsignalhandler.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    installTranslations(translationsDirectory());
    MainWindow window(nullptr);
    // SIGTERM, SIGHUP and SIGINT close the window, which saves the profiles.
    TerminationSignalHandler signalHandler(&window);
    window.showNormal();
    return application.exec();
}
