// Installation of the translation catalogues: which ones load from a folder,
// in which order, and that a missing catalogue is skipped.

#include "connectwarnings.h"
#include "translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void catalogueNames();
    void directoryUnderApplication();
    void emptyFolderInstallsNothing();
    void onlyApplicationCatalogue();
    void bothOwnCataloguesInOrder();
    void otherLocaleFindsNothing();

private:
    void removeInstalled();

    QList<QTranslator *> m_installed;
};

void TestTranslations::initTestCase()
{
    ConnectWarnings::install();
}

namespace {

// Built translations folder; as bothOwnCataloguesInOrder expects, it holds the two catalogues of
// the project and no Qt catalogue.
const QString kBuiltDir = QStringLiteral(VEXOR17_TRANSLATIONS_DIR);
const QString kAppFile = QStringLiteral("vexor17-road-app-gui_ru.qm");
const QString kWidgetsFile = QStringLiteral("vexor17-widgets_ru.qm");

// Gives the source text unchanged unless an installed catalogue translates it in the MainWindow
// context, so it shows whether the application catalogue loaded.
QString fileMenuText()
{
    return QCoreApplication::translate("MainWindow", "&File");
}

} // namespace

void TestTranslations::init()
{
    // Every test starts with Russian as the default locale, so installTranslations looks for the
    // _ru files; cleanup puts back the C locale.
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
}

void TestTranslations::cleanup()
{
    removeInstalled();
    QLocale::setDefault(QLocale::c());
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestTranslations::removeInstalled()
{
    // Each translator in m_installed is taken out of the application before it is deleted, so no
    // later test sees this test's catalogues; tests must store what installTranslations returns in
    // m_installed for this to free it.
    for (QTranslator *translator : qAsConst(m_installed)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    m_installed.clear();
}

void TestTranslations::catalogueNames()
{
    QCOMPARE(translationCatalogues(),
             (QStringList{ "qt", "vexor17-widgets", "vexor17-road-app-gui" }));
}

void TestTranslations::directoryUnderApplication()
{
    QCOMPARE(translationsDirectory(), QCoreApplication::applicationDirPath() + "/translations");
}

void TestTranslations::emptyFolderInstallsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder with no .qm files returns an empty list, and the menu text stays English.
    m_installed = installTranslations(dir.path());
    QVERIFY(m_installed.isEmpty());
    QCOMPARE(fileMenuText(), QStringLiteral("&File"));
}

void TestTranslations::onlyApplicationCatalogue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the application catalogue is copied, so exactly one translator loads.
    QVERIFY(QFile::copy(kBuiltDir + '/' + kAppFile, dir.filePath(kAppFile)));
    m_installed = installTranslations(dir.path());
    QCOMPARE(m_installed.size(), 1);
    QCOMPARE(fileMenuText(), QStringLiteral("&Файл"));
    // The widget kit's catalogue is absent: its texts stay English.
    QCOMPARE(QCoreApplication::translate("CollapsibleGroupBox", "Click the title to expand"),
             QStringLiteral("Click the title to expand"));
}

void TestTranslations::bothOwnCataloguesInOrder()
{
    m_installed = installTranslations(kBuiltDir);
    // No Qt catalogue beside the program: only the two of the project load.
    QCOMPARE(m_installed.size(), 2);
    // The widgets catalogue comes first and the application catalogue second, which is the order
    // of translationCatalogues with the absent "qt" skipped.
    QCOMPARE(m_installed.at(0)->filePath(), QDir(kBuiltDir).filePath(kWidgetsFile));
    QCOMPARE(m_installed.at(1)->filePath(), QDir(kBuiltDir).filePath(kAppFile));
    QCOMPARE(fileMenuText(), QStringLiteral("&Файл"));
}

void TestTranslations::otherLocaleFindsNothing()
{
    // This overrides the Russian locale set by init; the built folder has no _de files, so nothing
    // loads.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    m_installed = installTranslations(kBuiltDir);
    QVERIFY(m_installed.isEmpty());
    QCOMPARE(fileMenuText(), QStringLiteral("&File"));
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
