/*
 * Connects the tabbed editor's main window to rule groups, macros, incremental search and the
 * options dialogs. Shared state sits in function-local statics that are built at first use and
 * live as long as the process: the template settings, the rule group store, the macro state and
 * the running search. The load functions run at start and the save functions at exit. The menu
 * functions give out ids from fixed ranges, and the command functions turn such an id back into an
 * index. Exceptions from running a group or from reading and writing files are caught here and
 * shown or logged, so the caller carries on.
 */
#include "editors/win/EditorHooks.h"

#include <filesystem>

#include "editors/textproc/win/KeyMappingDlg.h"

#include <exception>

#include "editors/textproc/MemoOptions.h"
#include "editors/textproc/TextProcessor.h"
#include "editors/textproc/win/EditorOptionsDlg.h"
#include "editors/textproc/win/IncSearch.h"
#include "editors/textproc/win/MacroEditDlg.h"
#include "editors/textproc/win/MacroRecorder.h"
#include "editors/textproc/win/RunGroupDlg.h"
#include "editors/textproc/win/MultiReplaceDlg.h"
#include "editors/textproc/win/TextProcessorMemo.h"
#include "editors/textproc/win/StylesOptForm.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "ui/synedit/win/SharedRes.h"

namespace qv {
namespace {

TMemoSettings& TemplateSettings() { return EditorTemplateSettings(); }

bool IsMemo(HWND wnd) {
    wchar_t cls[64] = {};
    ::GetClassNameW(wnd, cls, 64);
    return ::lstrcmpW(cls, L"TqvSyntaxMemo") == 0;
}

BOOL CALLBACK ApplyToMemo(HWND wnd, LPARAM) {
    // EnumChildWindows passes every kind of descendant window, so the class name picks out the
    // memos; returning TRUE keeps the walk going.
    if (IsMemo(wnd)) ApplyMemoSettings(wnd, TemplateSettings());
    return TRUE;
}

} // namespace

TMemoSettings& EditorTemplateSettings() {
    static TMemoSettings settings;
    return settings;
}

namespace {

TRuleGroupStore& RuleGroups() {
    static TRuleGroupStore store;
    return store;
}

void RunGroup(std::size_t index, HWND memo) {
    const TMultiReplace& mr = RuleGroups().Groups();
    // The index may come from a menu id with no group behind it, and a group may not apply to this
    // memo; both cases are ignored silently.
    if (index >= mr.groups.size() || !GroupRunsOn(mr.groups[index], memo)) return;
    try {
        RunGroupInMemo(memo, mr.groups[index]);
    } catch (const std::exception& e) {
        ShowError(L"The rule group \"" + mr.groups[index].displayName + L"\" cannot run: " + ExceptionText(e));
    }
}

} // namespace

int EditorHookTextProcessorMenu(HMENU submenu, HWND memo) {
    const int n = FillTextProcessorMenu(submenu, RuleGroups().Groups(), kTextProcessorFirstId, memo);
    // The placeholder takes the last id of the range, which EditorHookTextProcessorCommand leaves
    // out of its test, so it cannot be mistaken for a group.
    if (n == 0) ::AppendMenuW(submenu, MF_STRING | MF_GRAYED, kTextProcessorLastId, L"(no rule groups)");
    return n;
}

bool EditorHookTextProcessorCommand(UINT id, HWND memo) {
    // The id is the first id plus the group's index: 41003 runs group 3. An id in the range counts
    // as handled even when RunGroup finds nothing to run.
    if (id < kTextProcessorFirstId || id >= kTextProcessorLastId) return false;
    RunGroup(id - kTextProcessorFirstId, memo);
    return true;
}

bool EditorHookTextProcessorKey(const MSG& msg, HWND memo) {
    // The key may have been sent to a child window of the memo, which counts as the memo itself.
    if (!memo || (msg.hwnd != memo && !::IsChild(memo, msg.hwnd))) return false;
    const int g = GroupOfKey(RuleGroups().Groups(), msg);
    if (g < 0) return false;
    RunGroup(std::size_t(g), memo);
    return true;
}

bool EditorHookTextProcessorOptions() {
    if (!ExecuteMultiReplaceDlg(RuleGroups().Groups())) return false;
    RuleGroups().MarkEdited();
    return true;
}

void EditorHookLoadTextProcessor(const std::wstring& fileName) {
    std::string error;
    if (!RuleGroups().Load(fileName, error))
        LogWrite(L"The text processor's rule file " + fileName + L" was not read: " + DecodeUtf8(error));
}

void EditorHookSaveTextProcessor() {
    std::string error;
    if (!RuleGroups().Save(error)) ShowError(L"The text processor's rule groups were not saved: " + DecodeUtf8(error));
}

void EditorHookRunTextProcessorGroup(HWND memo) {
    if (!memo) return;
    const int g = ChooseRuleGroup(RuleGroups().Groups(), memo);
    if (g >= 0) RunGroup(std::size_t(g), memo);
}

bool EditorHookEditorOptions(HWND owner, HWND) {
    // The dialog edits the template in place, and after OK the memos already open take it over.
    // The result is true after Cancel as well, because the caller reads false as a missing dialog.
    if (ExecuteEditorOptionsDialog(TemplateSettings())) ::EnumChildWindows(owner, ApplyToMemo, 0);
    return true;
}

bool EditorHookSyntaxColours(HWND, HWND) {
    if (!ExecuteStyleOptions(sdTSql)) return true;
    try {
        SharedRes().SaveCommonStyles();
    } catch (const std::exception& e) {
        ShowError(L"The syntax colours could not be saved: " + ExceptionText(e));
    }
    return true;
}

void EditorHookKeyMapping() {
    TKeyMap keys;
    // The dialog fills a separate key map. It reaches the shared resources only through the file:
    // saved first, then loaded again, so a failed save leaves the shared map as it was.
    if (!ExecuteKeyMappingDialog(SharedRes().KeyMap(), keys)) return;
    try {
        keys.SaveFile(std::filesystem::path(SharedRes().Dir()) / L"scrivlet.km");
    } catch (const std::exception& e) {
        ShowError(L"The key mapping could not be saved: " + ExceptionText(e));
        return;
    }
    SharedRes().LoadResources();
}

HWND EditorHookCreateSearchPanel(HWND parent) {
    HWND panel = CreateSearchPanel(parent);
    if (panel) ::SetWindowPos(panel, nullptr, 0, 0, 100, SearchPanelHeight(panel), SWP_NOZORDER | SWP_NOACTIVATE);
    return panel;
}

void EditorHookIncrementalSearch(HWND memo, HWND panel, std::function<void()> relayout) {
    static std::unique_ptr<TIncrementalSearch> search;
    if (!memo) return;
    if (search && search->Running() && search->Memo() == memo) {
        ::SendMessageW(memo, WM_KEYDOWN, VK_F3, 0); // the next match
        return;
    }
    // Dropping the old search first ends it before the new one is constructed; a plain assignment
    // would build the new one while the old one still existed.
    search.reset();
    search = std::make_unique<TIncrementalSearch>(
        memo, [panel, relayout](const std::wstring& text, bool found, bool running) {
            if (!panel) return;
            SetSearchPanelText(panel, text, found);
            // The window is laid out again only when the panel appears or disappears, not at each
            // typed character.
            if (running != bool(::IsWindowVisible(panel))) {
                ::ShowWindow(panel, running ? SW_SHOWNA : SW_HIDE);
                if (relayout) relayout();
            }
        });
}

namespace {

// The first four values must stay equal to the header's kMacroPlayId to kMacroCancelId, which the
// tool bar uses. Named macros start ten above the first id, so macro 2 has the id 41512.
enum : UINT { idPlayLast = kMacroFirstId, idRecord, idStop, idCancel, idNameLast, idPlayNamed = kMacroFirstId + 10 };

struct TMacroState {
    TMacroRecorder recorder;
    std::vector<TMacro> named;
    std::wstring file;
    bool loadFailed = false;
};
TMacroState& Macros() {
    static TMacroState st;
    return st;
}

} // namespace

bool EditorHookRecordingMacro() { return Macros().recorder.Recording(); }

bool EditorHookMacroEnabled(UINT id, HWND memo) {
    const TMacroRecorder& r = Macros().recorder;
    switch (id) {
        case idPlayLast:
            return memo && !r.Recording() && !r.Last().steps.empty();
        case idRecord:
            return memo && !r.Recording();
        case idStop:
        case idCancel:
            return r.Recording();
        default:
            return false;
    }
}

void EditorHookOnMacroRecording(std::function<void(bool)> changed) { Macros().recorder.OnChange = std::move(changed); }

void EditorHookMemoGone(HWND memo) {
    // The main window also passes the handle of a second view that may not exist, so a null memo
    // must not cancel a recording.
    if (memo && Macros().recorder.Memo() == memo) Macros().recorder.Cancel();
}

void EditorHookMacroMenu(HMENU menu, HWND memo) {
    TMacroState& m = Macros();
    while (::GetMenuItemCount(menu) > 0) ::DeleteMenu(menu, 0, MF_BYPOSITION);
    const bool rec = m.recorder.Recording();
    const UINT canPlay = memo && !rec && !m.recorder.Last().steps.empty() ? 0 : MF_GRAYED;
    if (m.named.empty()) {
        ::AppendMenuW(menu, MF_STRING | canPlay, idPlayLast, L"&Play");
    } else {
        HMENU play = ::CreatePopupMenu();
        ::AppendMenuW(play, MF_STRING | canPlay, idPlayLast, L"Last");
        ::AppendMenuW(play, MF_SEPARATOR, 0, nullptr);
        // Macros whose id would pass the end of the range get no menu item; 41510 to 41999 leaves
        // room for 490.
        for (std::size_t i = 0; i < m.named.size() && idPlayNamed + i <= kMacroLastId; ++i)
            ::AppendMenuW(play, MF_STRING | (memo && !rec ? 0 : MF_GRAYED), idPlayNamed + UINT(i),
                          m.named[i].name.c_str());
        ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(play), L"&Play");
    }
    ::AppendMenuW(menu, MF_STRING | (memo && !rec ? 0 : MF_GRAYED), idRecord, L"&Record");
    ::AppendMenuW(menu, MF_STRING | (rec ? 0 : MF_GRAYED), idStop, L"&Stop");
    ::AppendMenuW(menu, MF_STRING | (rec ? 0 : MF_GRAYED), idCancel, L"&Cancel");
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING | (rec ? MF_GRAYED : 0), idNameLast, L"&New/Edit...");
}

bool EditorHookMacroCommand(UINT id, HWND memo) {
    if (id < kMacroFirstId || id > kMacroLastId) return false;
    TMacroState& m = Macros();
    const bool rec = m.recorder.Recording();
    switch (id) {
        case idPlayLast:
            PlayMacro(memo, m.recorder.Last());
            break;
        case idRecord:
            m.recorder.Start(memo);
            break;
        case idStop:
            m.recorder.Stop();
            break;
        case idCancel:
            m.recorder.Cancel();
            break;
        case idNameLast:
            if (!rec) ExecuteMacroEditor(m.named, m.recorder.Last());
            break;
        default:
            // Ids between the fixed commands and the named macros, or past the last macro, do
            // nothing but still count as handled.
            if (id >= idPlayNamed && id - idPlayNamed < m.named.size()) PlayMacro(memo, m.named[id - idPlayNamed]);
            break;
    }
    return true;
}

void EditorHookLoadMacros(const std::wstring& fileName) {
    TMacroState& m = Macros();
    m.file = fileName;
    m.loadFailed = false;
    try {
        m.named = LoadMacroFile(fileName);
    } catch (const std::exception& e) {
        m.named.clear();
        m.loadFailed = true; // the file stays as it is at exit
        LogWrite(L"The macro file " + fileName + L" was not read: " + ExceptionText(e));
    }
}

void EditorHookSaveMacros() {
    TMacroState& m = Macros();
    m.recorder.Cancel();
    // After a failed read the file is overwritten only if named macros have been made since;
    // otherwise an empty list would replace what could not be read.
    if (m.file.empty() || (m.loadFailed && m.named.empty())) return;
    try {
        SaveMacroFile(m.named, m.file);
    } catch (const std::exception& e) {
        ShowError(L"The macros were not saved: " + ExceptionText(e));
    }
}

} // namespace qv
