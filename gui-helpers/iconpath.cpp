#include "iconpath.h"

namespace {

constexpr char kHelpersPrefix[] = "/gui-helpers";

// Built on first use, so a static initialiser elsewhere may set it in any order.
QString &iconThemeStorage()
{
    static QString theme;
    return theme;
}

} // namespace

QString iconPath(const QString &name, int size, const QString &prefix)
{
    return QStringLiteral(":%1/icons/%2/%3x%3/%4.png")
            .arg(prefix, iconThemeStorage(), QString::number(size), name);
}

QString iconPath(const QString &name, int size, bool helpersIcon)
{
    return iconPath(name, size, helpersIcon ? QString::fromLatin1(kHelpersPrefix) : QString());
}

void setIconTheme(const QString &theme)
{
    iconThemeStorage() = theme;
}

QString iconTheme()
{
    return iconThemeStorage();
}
