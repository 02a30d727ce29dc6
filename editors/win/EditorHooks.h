// Where the tabbed editor reaches the parts that live beside it: the text processor's rule
// groups (the memo popup's submenu and the Search menu's item) and the editor's options and
// colours dialogs. Each does nothing until its part is linked in.
#pragma once
#include <windows.h>

namespace qv {

// Fills the text-processor submenu of the memo popup for memo; returns the items added.
int EditorHookTextProcessorMenu(HMENU submenu, HWND memo);
// Runs the text-processor item id (from the submenu) on memo; false when it is not one.
bool EditorHookTextProcessorCommand(UINT id, HWND memo);
// Opens the editor options dialog on memo's settings; false when there is none.
bool EditorHookEditorOptions(HWND owner, HWND memo);
// The template memo's settings: what the options dialog edits, what every document's memo takes
// and what the settings file keeps.
struct TMemoSettings;
TMemoSettings& EditorTemplateSettings();
// Opens the syntax colours dialog; false when there is none.
bool EditorHookSyntaxColours(HWND owner, HWND memo);

} // namespace qv
