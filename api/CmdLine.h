// The command language of command-line runs and scheduled jobs: one text of name=value lines
// (CR LF, a lone CR or LF also ends a line). The lines are kept sorted and compared ignoring
// case: parameters are found by name ignoring case, lines equal apart from case are kept once,
// and the command is the first line in that order whose name is one of CmdLineVerbs.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct TCmdLine {
    std::wstring name, value; // the value is everything after the first "=", as it stands
};

class TCmdText {
public:
    explicit TCmdText(const std::wstring& text);
    // The task number (index into CmdLineVerbs + 1), 0 when no line names a command.
    int Task() const { return task_; }
    const std::wstring& MainValue() const { return main_; }
    // The first line of that name in the sorted order; "" when absent.
    std::wstring Param(const std::wstring& name) const;
    const std::vector<TCmdLine>& Lines() const { return lines_; }

private:
    std::vector<TCmdLine> lines_;
    int task_ = 0;
    std::wstring main_;
};

// Lines for standard output (progress) and standard error (failures) of a command's run.
struct TCmdOutput {
    std::function<void(const std::wstring&)> out, err;
};

// The result code "Undefined task".
constexpr int kCmdUndefinedTask = 11;

} // namespace qv
