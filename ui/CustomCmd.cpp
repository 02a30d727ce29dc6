#include "ui/CustomCmd.h"

#include "foundation/MySysUtils.h"
#include "foundation/prefs/CustomMenuPref.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

TCustomCmdLine SplitCustomCommand(const std::wstring& exeFile) {
    const std::wstring s = TrimStr(exeFile);
    if (!s.empty() && s[0] == L'"') {
        const auto close = s.find(L'"', 1);
        if (close == std::wstring::npos) return {s, L""};
        return {s.substr(1, close - 1), TrimStr(s.substr(close + 1))};
    }
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] <= L' ') return {s.substr(0, i), TrimStr(s.substr(i))};
    return {s, L""};
}

namespace {
// Replaces the first placeholder by the quoted value (an empty value with no quotes at all
// when remove); a placeholder wrapped in the user's own quotes loses them for ours.
void ReplaceFirst(std::wstring& s, const wchar_t* ph, const std::wstring& value, bool remove) {
    auto pos = s.find(ph);
    if (pos == std::wstring::npos) return;
    std::size_t len = 2;
    if (pos > 0 && s[pos - 1] == L'"' && pos + 2 < s.size() && s[pos + 2] == L'"') {
        --pos;
        len = 4;
    }
    s.replace(pos, len, remove ? std::wstring() : QuoteCmdArg(value));
}
} // namespace

std::wstring FillCustomCommandArgs(const std::wstring& args, const std::wstring& file, const std::wstring* connStr) {
    if (args.empty()) return QuoteCmdArg(file);
    if (args.find(L"%1") == std::wstring::npos) return args;
    std::wstring r = args;
    ReplaceFirst(r, L"%1", file, false);
    ReplaceFirst(r, L"%2", connStr ? *connStr : std::wstring(), connStr == nullptr);
    return r;
}

std::vector<int> CustomCommandsFor(const TCustomCommands& cmds, int toolType) {
    std::vector<int> out;
    for (int i = 0; i < cmds.count(); ++i)
        if (const TCustomCommand* c = cmds.GetItem(i); c && (c->tool == 0 || c->tool == toolType)) out.push_back(i);
    return out;
}

std::wstring CustomCmdExt(int format) {
    static const wchar_t* const exts[] = {L".txt", L".xml", L".csv", L".json"};
    return format >= 1 && format <= 4 ? exts[format - 1] : L"";
}

void RunCustomCommand(const TCustomCommand& cmd, ICustomCmdEnv& env) {
    std::wstring file = cmd.fileName;
    bool temporary = false;
    if (file.empty()) {
        if (cmd.cmdType == 1) {
            file = env.AskOutputFile(cmd.format);
            if (file.empty()) return;
        } else {
            file = env.TempFile(CustomCmdExt(cmd.format));
            if (file.empty()) {
                env.ShowError(L"No temporary file could be made for the output data.", true);
                return;
            }
            temporary = true;
        }
    }
    if (!env.SaveData(file, cmd.format)) {
        if (temporary) env.RemoveFile(file);
        env.ShowError(L"Output format is not supported.", true);
        return;
    }
    const std::wstring program = TrimStr(cmd.exeFile);
    if (cmd.cmdType == 1) return;
    if (cmd.cmdType == 2) {
        if (!env.FileToClipboard(file)) env.ShowError(L"The output data could not be copied to the clipboard.", true);
        if (program.empty() && temporary) env.RemoveFile(file);
    }
    if (!program.empty()) {
        const TCustomCmdLine line = SplitCustomCommand(program);
        const std::wstring args = FillCustomCommandArgs(line.args, file, env.ConnStr());
        if (!env.Run(line.program, args) && temporary) env.RemoveFile(file);
        return;
    }
    if (cmd.cmdType == 0) {
        if (temporary) env.RemoveFile(file);
        env.ShowError(L"Extenal program is not specified.", false);
    }
}

} // namespace qv
