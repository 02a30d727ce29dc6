// The private target of a form's preview editor (module/PreviewTarget.h) over the target list of
// the process's multi-connection manager: a target of the editor window with its context menu
// off, whose message list is the form's marks and whose indicator bar shows them.
#pragma once
#include "module/PreviewTarget.h"

namespace qv {

// The maker the engine hands the modules; nullptr when the window cannot be attached.
std::unique_ptr<IPreviewTarget> MakePreviewTarget(std::uintptr_t editorWnd);

} // namespace qv
