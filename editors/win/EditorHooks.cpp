#include "editors/win/EditorHooks.h"

namespace qv {

// Empty until the text processor and the editor dialogs are linked in.
int EditorHookTextProcessorMenu(HMENU, HWND) { return 0; }
bool EditorHookTextProcessorCommand(UINT, HWND) { return false; }
bool EditorHookEditorOptions(HWND, HWND) { return false; }
bool EditorHookSyntaxColours(HWND, HWND) { return false; }

} // namespace qv
