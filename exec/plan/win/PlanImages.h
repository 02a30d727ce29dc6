// The plan operators' pictures in the process's shared image list ilExecPlan, which the plan
// panes draw their node pictures from.
#pragma once
#include <windows.h>

#include <commctrl.h>

namespace qv {

class TSharedRes;

// The list's cells: 24 x 24, each 16 x 16 picture of exec/plan/PlanIcons.h centred in its cell.
constexpr int kPlanImageSize = 24;
// Registers the plan's filler of ilExecPlan: the pictures in their index order (0 generic,
// 1-57 the operators, 58 a statement), the clear colour as the mask. Calling it again changes
// nothing.
void RegisterPlanImages(TSharedRes& res);
// The shared ilExecPlan (registered on first use); null when it cannot be made.
HIMAGELIST PlanImages();
// The list's index of an icon index: an index outside the list is the generic picture's.
int PlanImageIndex(int imageIndex);

} // namespace qv
