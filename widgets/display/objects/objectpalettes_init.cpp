// Fills the two object palettes before main() runs, so that no view builds
// them in the middle of a paint.

#include "objectpalettes.h"

namespace {

const int kPalettesBuilt = [] {
    objectColors();
    objectTextColors();
    return 0;
}();

} // namespace
