/*
 * Stands in for the windows layer: ScsUi() returns the layer given to SetScsUi, or else one
 * default object built on first use. Questions and messages depend on CmdLineMode, with a
 * command-line run writing to the console and taking a fixed answer instead of waiting for a user.
 * Both installed pointers are atomic, so they can be swapped while other threads read them.
 */
#include "scs/ScsUi.h"

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/ToolPrefs.h"
#include "scs/ScsPlatform.h"

#include <atomic>

namespace qv {

namespace {

IScsUi& DefaultUi() {
    static IScsUi ui;
    return ui;
}
std::atomic<IScsUi*> gUi{nullptr};
std::atomic<TP4ClientPicker> gPicker{nullptr};

// What an unattended run answers: No where there is one, else Cancel.
int SafeAnswer(unsigned flags) {
    // The low four bits hold the button set and the icon lies above them: YesNo with IconWarning
    // is 0x34, masked to 4, and answers IdNo (7). CancelTryContinue has no No, so it gives
    // IdCancel (2).
    const unsigned set = flags & 0xF;
    return set == scsmb::YesNo || set == scsmb::YesNoCancel ? scsmb::IdNo : scsmb::IdCancel;
}

} // namespace

IScsUi& ScsUi() {
    IScsUi* ui = gUi.load();
    return ui ? *ui : DefaultUi();
}

void SetScsUi(IScsUi* ui) { gUi.store(ui); }

void SetP4ClientPicker(TP4ClientPicker picker) { gPicker.store(picker); }

std::wstring IScsUi::PickP4Client(const std::vector<Tp4ClientInfo>& clients) {
    // Loaded once, so the null test and the call below see the same picker even if another thread
    // replaces it in between.
    TP4ClientPicker p = gPicker.load();
    if (CmdLineMode || !p) {
        Trace(
            L"Source control: several Perforce clients have the workspace as their root; none is picked in an "
            L"unattended run.",
            1);
        return L"";
    }
    return p(clients);
}

int IScsUi::Ask(const std::wstring& text, const std::wstring& caption, unsigned flags) {
    if (!CmdLineMode) return MsgBox(text, caption, flags);
    const int answer = SafeAnswer(flags);
    Trace(L"Source control question answered " + std::to_wstring(answer) + L" in a command-line run: " + text, 1);
    ScsPlatform().consoleWrite(text, 0x000080, true);
    return answer;
}

void IScsUi::Info(const std::wstring& text) {
    if (CmdLineMode)
        ScsPlatform().consoleWrite(text, 0, true);
    else
        ShowInfo(text);
}

void IScsUi::Warning(const std::wstring& text) {
    if (CmdLineMode)
        ScsPlatform().consoleWrite(text, 0x000080, true);
    else
        ShowWarning(text);
}

void IScsUi::Error(const std::wstring& text) {
    if (CmdLineMode) ScsPlatform().consoleWrite(text, 0x0000FF, true);
    ShowError(text, !CmdLineMode);
}

void IScsUi::ErrorReport(const std::wstring& text) {
    if (CmdLineMode) ScsPlatform().consoleWrite(text, 0x0000FF, true);
    Trace(L"Error: " + text, 1);
}

// Outside command-line mode this goes through the virtual Warning, so a layer that overrides only
// Warning shows these texts too.
void IScsUi::ConsoleOrWarning(const std::wstring& text) {
    if (CmdLineMode)
        ScsPlatform().consoleWrite(text, 0, true);
    else
        Warning(text);
}

void IScsUi::RunExternalDiff(const std::wstring& tool, const std::wstring& left, const std::wstring& right,
                             const std::wstring& out, const std::wstring& ltitle, const std::wstring& rtitle) {
    Trace(L"Compare tool not started without the windows: " + FillToolCommand(tool, left, right, out, ltitle, rtitle),
          1);
}

} // namespace qv
