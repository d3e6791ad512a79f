#include "iconpath.h"

// Sets the theme part of the icon paths before main() runs.
namespace {

const bool kIconThemeSet = [] {
    setIconTheme(QStringLiteral("default"));
    return true;
}();

} // namespace
