// The pictures of the plan icon list, 16 x 16, drawn here pixel by pixel: 0 an operator without
// a picture of its own, 1-57 the operators of the shared table (each family its shape: scans,
// seeks, joins, changes, spools, computing, aggregating, sorting, filtering, remote work, each
// member its colour or mark), 58 a statement. Pixels of kPlanIconClear are the background.
#pragma once
#include "ui/PanCanvas.h"

namespace qv {

constexpr int kPlanIconSize = 16;
constexpr int kPlanIconCount = 59;
constexpr TColor kPlanIconClear = RGBColor(0xFF, 0x00, 0xFF);
// The picture of an icon index; index out of range: the generic one.
const TPixmap& PlanIcon(int index);
// The header marker of the highlighted column, 10 x 12: a small red flame-like bar chart.
const TPixmap& PlanHeaderMarker();

} // namespace qv
