// The key mapping dialog: the memo's editor commands with the key strokes bound to them, edited
// on a copy of the map. A stroke is typed into the key box and added to the selected command, or
// a command's keys are written out ("Ctrl+Shift+Left, Alt+Left"). OK checks the whole map (a
// key bound to two commands or a key that does not exist is refused, naming the line) and gives
// it back; the caller saves it as the key map file.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/synedit/KeyMap.h"

namespace qv {

class TForm;

// Shows the dialog over keys; true on OK with result holding the edited map.
bool ExecuteKeyMappingDialog(const TKeyMap& keys, TKeyMap& result);
// The dialog's form, not shown (tests); result receives the map when OK ends it.
TForm* CreateKeyMappingDialog(const TKeyMap& keys, TKeyMap* result);
// The form's parts a test drives: the command list, the keys of the selected command, OK.
struct TKeyMappingParts {
    class TListBox* commands = nullptr;
    class TEdit* keys = nullptr;
    class TButton* ok = nullptr;
    class TButton* add = nullptr;
    HWND hotKey = nullptr; // the box a stroke is typed into
};
TKeyMappingParts KeyMappingPartsOf(TForm* form);
// The map a dialog's state stands for: the edited keys text of each command over the defaults;
// an error names the line and the fault (nothing given back then).
// Where a refused map is told (a message box unless set).
void SetKeyMappingErrorSink(std::function<void(const std::wstring& error)> sink);
bool KeyMapOfTexts(const std::vector<std::pair<std::string, std::string>>& commandKeys, TKeyMap& out,
                   std::wstring& error);

} // namespace qv
