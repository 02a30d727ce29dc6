// Draws a prepared page on a pane canvas (the preview, printing, PNG renders): the page at
// zoom (1.0 = one report unit per device pixel), its top-left corner at (ox, oy).
#pragma once
#include "ui/PanCanvas.h"
#include "ui/report/Report.h"

namespace qv {

void PaintReportPage(TPaintCanvas& cv, const TPrepPage& page, double zoom, int ox, int oy);

} // namespace qv
