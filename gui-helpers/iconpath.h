#pragma once

#include <QString>

// Resource paths of the compiled-in icons: ":<prefix>/icons/<theme>/<size>x<size>/<name>.png".
// The theme part is "default", set by a static initialiser before main() runs.

// The icon path under the given resource prefix (may be empty).
QString iconPath(const QString &name, int size, const QString &prefix);
// The icon path under the prefix "/gui-helpers" when helpersIcon is true, else without prefix.
QString iconPath(const QString &name, int size, bool helpersIcon);

// Replaces the theme part of every icon path built afterwards.
void setIconTheme(const QString &theme);
// The theme part of the icon paths.
QString iconTheme();
