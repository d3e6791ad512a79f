/*
 * Builds the catalogue base names and the translations folder beside the executable, then loads
 * one QTranslator per catalogue for the default locale and installs only those that loaded.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

QStringList translationCatalogues()
{
    return { QStringLiteral("qt"), QStringLiteral("vexor17-widgets"),
             QStringLiteral("vexor17-road-app-gui") };
}

QString translationsDirectory()
{
    return QStringLiteral("%1/translations").arg(QCoreApplication::applicationDirPath());
}

QList<QTranslator *> installTranslations(const QString &directory)
{
    QList<QTranslator *> installed;
    const QString localeName = QLocale().name();
    const QStringList catalogues = translationCatalogues();
    for (const QString &catalogue : catalogues) {
        auto *translator = new QTranslator(nullptr);
        // For catalogue qt and locale de_DE this tries qt_de_DE.qm, then qt_de.qm, then qt.qm,
        // each also without the suffix.
        if (translator->load(QStringLiteral("%1_%2").arg(catalogue, localeName), directory,
                             QStringLiteral("_"), QString())) {
            QCoreApplication::installTranslator(translator);
            installed.append(translator);
        } else {
            delete translator;
        }
    }
    return installed;
}
