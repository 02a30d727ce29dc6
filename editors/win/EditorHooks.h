// Where the tabbed editor reaches the parts that live beside it: the text processor's rule
// groups (the memo popup's submenu and the Search menu's item) and the editor's options and
// colours dialogs. Each does nothing until its part is linked in.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace qv {

// The ids of the text-processor submenu's items: one a rule group.
constexpr UINT kTextProcessorFirstId = 41000, kTextProcessorLastId = 41499;

// Fills the text-processor submenu of the memo popup for memo; returns the items added.
int EditorHookTextProcessorMenu(HMENU submenu, HWND memo);
// Runs the text-processor item id (from the submenu) on memo; false when it is not one.
bool EditorHookTextProcessorCommand(UINT id, HWND memo);
// Runs the rule group whose short cut the key message is on memo; false when it is none.
bool EditorHookTextProcessorKey(const MSG& msg, HWND memo);
// The rule groups' options (Advanced Text Processor); true when OK changed them.
bool EditorHookTextProcessorOptions();
// The rule file: read at start (a failed read is logged and the groups stay empty), written
// at exit (an unreadable file is kept, Load's notes in editors/textproc/TextProcessor.h).
void EditorHookLoadTextProcessor(const std::wstring& fileName);
void EditorHookSaveTextProcessor();
// The Search menu's item: the dialog that chooses a rule group and runs it on memo.
void EditorHookRunTextProcessorGroup(HWND memo);

// The Macros menu: Play (with "Last" and the named macros once there are any), Record, Stop,
// Cancel and New/Edit (the macro editor: keeps the last recording under a name, renames,
// orders and deletes the named macros and their steps); ids from kMacroFirstId.
constexpr UINT kMacroFirstId = 41500, kMacroLastId = 41999;
void EditorHookMacroMenu(HMENU menu, HWND memo);
// The Macros tool bar's commands (the menu's too) and whether one can run on memo now.
constexpr UINT kMacroPlayId = kMacroFirstId, kMacroRecordId = kMacroFirstId + 1, kMacroStopId = kMacroFirstId + 2,
               kMacroCancelId = kMacroFirstId + 3;
bool EditorHookMacroEnabled(UINT id, HWND memo);
// Runs a Macros menu item on memo; false when id is not one.
bool EditorHookMacroCommand(UINT id, HWND memo);
// The ".mcs" macro file: read at start (a failed read is logged), the named macros written at exit.
void EditorHookLoadMacros(const std::wstring& fileName);
void EditorHookSaveMacros();
bool EditorHookRecordingMacro();
// Told true when a recording starts and false when it ends (the status bar's "Recording").
void EditorHookOnMacroRecording(std::function<void(bool recording)> changed);
// A memo about to be destroyed: a recording that runs in it ends, forgotten.
void EditorHookMemoGone(HWND memo);

// The "Search for:" panel of the incremental search, hidden, in parent (its height set).
HWND EditorHookCreateSearchPanel(HWND parent);
// Starts the incremental search in memo, or goes on to its next match while it runs there; the
// panel shows the typed text while it runs, and relayout places the window's parts again
// whenever the panel shows or hides.
void EditorHookIncrementalSearch(HWND memo, HWND panel, std::function<void()> relayout);
// Opens the editor options dialog on memo's settings; false when there is none.
bool EditorHookEditorOptions(HWND owner, HWND memo);
// The template memo's settings: what the options dialog edits, what every document's memo takes
// and what the settings file keeps.
struct TMemoSettings;
TMemoSettings& EditorTemplateSettings();
// Opens the syntax colours dialog; false when there is none.
bool EditorHookSyntaxColours(HWND owner, HWND memo);
// Opens the key mapping dialog; on OK the shared key map is written to "scrivlet.km" in the
// resources' folder and every memo takes it.
void EditorHookKeyMapping();

} // namespace qv
