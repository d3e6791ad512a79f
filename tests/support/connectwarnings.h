#pragma once

#include <QStringList>

// Collects the warnings of refused string-based connections (QObject::connect
// and connectSlotsByName) while installed, so that a test can fail on any of
// them. Other messages pass on to the previous handler, except the offscreen
// platform's notices of what it does not support.
namespace ConnectWarnings {

void install();
void uninstall();
QStringList take();

} // namespace ConnectWarnings
