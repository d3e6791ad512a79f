#pragma once

class QProgressBar;

// The progress-bar steps shared by the two lane procedures. Every function
// accepts a null bar and does nothing with it.
namespace LanesProgress {

// No value, shown empty.
void reset(QProgressBar *bar);
// Range 0 to maximum; a bar without value gets the value 0.
void setMaximum(QProgressBar *bar, int maximum);
// One more step done, never beyond the maximum.
void step(QProgressBar *bar);
// A bar that has moved is shown full.
void complete(QProgressBar *bar);

} // namespace LanesProgress
