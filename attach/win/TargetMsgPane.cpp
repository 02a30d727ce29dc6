#include "attach/win/TargetMsgPane.h"

#include <windows.h>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "foundation/PwdMask.h"
#include "aids/SnipBody.h"
#include "attach/win/DdlView.h"
#include "attach/win/TargetSnips.h"
#include "explorer/win/CrudForm.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "edit/EditHighlight.h"
#include "exec/plan/win/PlanViewWin.h"
#include "exec/worker/win/SyntaxPan.h"
#include "ui/win/DockableDataPan.h"

namespace qv {

namespace {
// The line mark of message rows: inverting with this colour makes the line light.
constexpr uint32_t kMsgLineColor = 0x000F0B00; // RGB(0, 11, 15)

TTargetManager* TargetOf(HWND editorWnd) {
    if (!TargetList || !editorWnd) return nullptr;
    for (TTargetManager* t : TargetList->trgList)
        if (t && t->wnd == editorWnd) return t;
    return nullptr;
}

TEditCtrl* EditorOf(HWND editorWnd) {
    TTargetManager* t = TargetOf(editorWnd);
    return t && t->edit ? t->edit->ec : nullptr;
}
} // namespace

void InstallMsgPaneHighlighter() {
    MsgPaneHighlighter() = [](HWND editorWnd, int line, bool scroll) {
        TEditCtrl* ec = EditorOf(editorWnd);
        if (!ec) return;
        EditHighlightLine(*ec, line < 0 ? 0 : line, 0, HiliBitmap(0, kMsgLineColor), line >= 0, scroll);
    };
    MsgPaneCaretPlacer() = [](HWND editorWnd, int line, int col, int len) {
        TEditCtrl* ec = EditorOf(editorWnd);
        if (!ec || line < 0 || line >= ec->GetLineCount()) return;
        const int start = ec->GetLinePos(line), lineLen = ec->GetLineLen(line);
        TEditPos p;
        p.sLine = p.eLine = line;
        p.sPos = start + std::min(col, lineLen);
        p.ePos = start + std::min(col + std::max(0, len), lineLen);
        ec->SetCurSel(&p);
    };
    // The data panes' custom commands: the user's list of the options, and the connection
    // string of the target a pane docks at.
    CustomCommandsSource() = []() -> TCustomCommands* {
        return TargetList && TargetList->prefs ? TargetList->prefs->GetCustomCommands() : nullptr;
    };
    CustomCmdConnStr() = [](HWND editorWnd, std::wstring& connStr) {
        TTargetManager* t = TargetOf(editorWnd);
        TAssistManager* am = t ? t->AssistMng() : nullptr;
        if (!am || !am->dbm || !am->dbm->connected) return false;
        // Another program's command line is readable by every process: no password on it.
        connStr = ConnStrWithoutPassword(am->dbm->dbConn.connStr);
        return true;
    };
    // The plan pane's Show XML / Show Text: a read-only text pane at the same editor.
    PlanTextViewer() = [](HWND editorWnd, const TPlanTextPane& p) {
        ShowDdlView(editorWnd, p.caption, p.text, -1, p.caption);
    };
    // The bulk code generator's templates are expanded by the snippet engine of the target
    // that opened it: the generator's variables by index, the text handed back under id 0.
    BulkExpander() = [](HWND target, const std::wstring& body, const std::vector<std::wstring>& names,
                        const std::function<std::wstring(size_t)>& value, std::wstring& out) {
        TTargetManager* t = TargetOf(target);
        if (!t) return false;
        std::wstring expanded;
        bool got = false;
        const bool ran = TargetInsertSnip(
            *t, body,
            [&](int id, std::wstring& v) {
                if (id == -1) {
                    for (const std::wstring& n : names) v += n + L"\r\n";
                } else if (id == 0) {
                    expanded = v;
                    got = true;
                } else if (id >= kSnipVar && size_t(id - kSnipVar) < names.size()) {
                    v = value(size_t(id - kSnipVar));
                }
            },
            saToCaller);
        out = expanded;
        return ran && got;
    };
}

} // namespace qv
