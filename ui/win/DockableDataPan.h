// The base of docked panes that hold data a user may save: messages, result sets, plans. Its two
// operations are what the data panes' shared commands ask of a pane: write the data to a file
// in a format (0 the pane's own, 1 text, 2 XML, 3 CSV, 4 JSON) and name the pane's kind of tool.
// The user's custom commands (ui/CustomCmd.h) join a pane's popup menu through
// AddCustomCommands, and the pane hands their clicks to RunCustomCommandItem.
#pragma once
#include <functional>
#include <string>

#include "ui/win/DockablePan.h"

namespace qv {

class TCustomCommands;
class TPanMenu;

// Menu ids of the custom commands: this base + the command's index in the user's list, far
// from every pane's own ids.
constexpr int kCustomCmdMenuBase = 0x6000, kCustomCmdMenuEnd = 0x7000;

// Where the user's custom commands come from (the attachment layer sets it; unset: none), and
// the connection string of the target whose editor window a pane docks at (false: none).
std::function<TCustomCommands*()>& CustomCommandsSource();
std::function<bool(HWND editorWnd, std::wstring& connStr)>& CustomCmdConnStr();
// How a command starts its program (ShellExec unless a test replaces it).
std::function<bool(HWND owner, const std::wstring& program, const std::wstring& args)>& CustomCmdStarter();

class TDockableDataPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    // False when the pane cannot write that format or the file cannot be written.
    virtual bool SaveData(const std::wstring& fileName, int format) {
        (void)fileName;
        (void)format;
        return false;
    }
    // The kind of tool for the user's commands of data panes (0: none).
    virtual int GetToolType() { return 0; }
    // Appends the commands for this pane's tool type to menu: a separator first (sepBefore),
    // into a sub-menu of that caption (empty: at the top level), a separator after them at the
    // top level (sepAfter). True when any was added.
    bool AddCustomCommands(TPanMenu& menu, const std::wstring& subMenu, bool sepBefore, bool sepAfter);
    // A click on a custom command's item runs it; false for any other id.
    bool RunCustomCommandItem(int mId);
};

} // namespace qv
