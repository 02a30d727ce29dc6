#include "editors/win/EditorHooks.h"

#include <exception>

#include "editors/textproc/MemoOptions.h"
#include "editors/textproc/win/EditorOptionsDlg.h"
#include "editors/textproc/win/StylesOptForm.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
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
    if (IsMemo(wnd)) ApplyMemoSettings(wnd, TemplateSettings());
    return TRUE;
}

} // namespace

TMemoSettings& EditorTemplateSettings() {
    static TMemoSettings settings;
    return settings;
}

// The text processor's groups are not run from the editor yet: the submenu stays empty.
int EditorHookTextProcessorMenu(HMENU, HWND) { return 0; }
bool EditorHookTextProcessorCommand(UINT, HWND) { return false; }

bool EditorHookEditorOptions(HWND owner, HWND) {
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

} // namespace qv
