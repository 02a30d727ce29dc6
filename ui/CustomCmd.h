// The user's custom commands of data panes (result grids, plans, text views, the Messages
// pane): which commands a pane offers, the command line of one, and what running one does.
// Every substituted value is quoted by the Windows command-line rules, so a file or connection
// string with blanks or quotes stays one argument and cannot add arguments of its own. The
// running is portable: the pane's side (dialogs, files, clipboard, starting a program) comes
// through ICustomCmdEnv, which ui/win/DockableDataPan carries out.
#pragma once
#include <string>
#include <vector>

namespace qv {

class TCustomCommand;
class TCustomCommands;

struct TCustomCmdLine {
    std::wstring program;
    std::wstring args;
};

// A leading quote: the program runs to the next quote (no closing quote: all of it, no
// arguments); otherwise to the first blank or control character. Arguments are trimmed.
TCustomCmdLine SplitCustomCommand(const std::wstring& exeFile);
// The first "%1" becomes the quoted file, then the first "%2" the quoted connection string
// (removed without a connection); a placeholder the user wrote inside quotes ("%1") keeps one
// pair of quotes. Empty arguments become the quoted file; arguments without "%1" stay.
std::wstring FillCustomCommandArgs(const std::wstring& args, const std::wstring& file, const std::wstring* connStr);

// Indexes of the commands for a pane of this tool type (1 grid, 2 plan, 3 text, 4 messages):
// tool 0 (all panes) or the same type, in list order.
std::vector<int> CustomCommandsFor(const TCustomCommands& cmds, int toolType);
// The extension of an output format: ".txt", ".xml", ".csv", ".json" for 1..4, else empty.
std::wstring CustomCmdExt(int format);

// What running a command needs of the pane and the system.
class ICustomCmdEnv {
public:
    virtual ~ICustomCmdEnv() = default;
    // The "Data Output File" question; empty when cancelled.
    virtual std::wstring AskOutputFile(int format) = 0;
    // A new temporary file whose extension is ext (none when empty); empty on failure.
    virtual std::wstring TempFile(const std::wstring& ext) = 0;
    // The pane writes its data; false when it cannot write the format.
    virtual bool SaveData(const std::wstring& file, int format) = 0;
    // The file's text to the clipboard.
    virtual bool FileToClipboard(const std::wstring& file) = 0;
    // Starts the program (reports its own failure); false when it did not start.
    virtual bool Run(const std::wstring& program, const std::wstring& args) = 0;
    virtual void RemoveFile(const std::wstring& file) = 0;
    virtual void ShowError(const std::wstring& text, bool msgBox) = 0;
    // The connection string of the pane's target, null without one.
    virtual const std::wstring* ConnStr() = 0;
};

// cmdType 0 opens the data in the external program, 1 saves it to a file, 2 copies it to the
// clipboard and runs the program. A command without a file of its own asks for one (type 1;
// cancelled: nothing happens) or writes a temporary file, which goes again when nothing uses it.
void RunCustomCommand(const TCustomCommand& cmd, ICustomCmdEnv& env);

} // namespace qv
