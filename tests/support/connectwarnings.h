#pragma once

#include <QString>
#include <QStringList>

// Collects the warnings of refused string-based connections (QObject::connect
// and connectSlotsByName) while installed, so that a test can fail on any of
// them. Every message passes on to the previous handler (so QTest's
// ignoreMessage still sees it). A test installs it in
// initTestCase and checks recorded() (or take()) in cleanup.
namespace ConnectWarnings {

void install();
void uninstall();
// The warnings recorded so far; the test may clear them.
QStringList &recorded();
// The recorded warnings, which are forgotten.
QStringList take();
// The recorded warnings, one a line.
QString text();

} // namespace ConnectWarnings
