#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTranslator;

// The translation catalogues of the program, in installation order: Qt's own,
// the widget kit's, the application's. Later ones win in Qt's lookup.
QStringList translationCatalogues();

// "translations" under the application's directory.
QString translationsDirectory();

// Loads "<catalogue>_<system locale>" (with Qt's fallback to shorter names)
// from directory for every catalogue and installs each one that loaded; a
// catalogue without a file is skipped. The installed translators live until
// the process ends; they are returned in installation order, without parent.
QList<QTranslator *> installTranslations(const QString &directory);
