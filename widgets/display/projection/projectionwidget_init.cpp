// Builds the projection window's marker path before main() runs, so that the
// busy animation never builds it in the middle of a pick-up.

#include "projectionwidget.h"

namespace {

const int kMarkerPathBuilt = [] {
    ProjectionWidget::markerPath();
    return 0;
}();

} // namespace
