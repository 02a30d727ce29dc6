// The target layer's window side as a module: at its start, what completion offers the targets
// made from then on, and the Messages pane's line highlight in the attached editors.
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetMsgPane.h"
#include "module/Module.h"

namespace qv {

extern const TModule TargetWindowsModule;
const TModule TargetWindowsModule{.name = L"target windows", .start = [](const TModuleEnv&) {
                                      InstallTargetAssist();
                                      InstallMsgPaneHighlighter();
                                  }};

} // namespace qv
