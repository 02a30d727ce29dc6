// The source-control engines' pictures for the connection dialog's lists (the icon combo box
// itself: ui/win/IconComboBox.h).
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "ui/win/IconComboBox.h"

namespace qv {

// The engines' pictures in TSCSEngineType order: Subversion, Team Foundation, Git, Perforce
// (made once; the process keeps them).
HIMAGELIST ScsEngineImages();

} // namespace qv
