// The Messages pane of saving grid edits: each save of a results grid closes the editor's
// "Messages" pane and reports into a new one. The grid (exec/results) cannot reach the pane's
// class, so this side fills the grid's sink.
#include "exec/worker/win/SaveMessagesWin.h"

#include "exec/results/win/TablePanEdit.h"
#include "exec/worker/win/SyntaxPan.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "ui/Docking.h"
#include "ui/win/PanWnd.h"

namespace qv {

void InstallSaveMessagesPane() {
    TSaveMessagesSink& s = SaveMessagesSink();
    s.newPane = [](HWND editorWnd, const std::wstring& hint) -> HWND {
        ClosePanes(&IsPaneOf<TSyntaxPan>, editorWnd, L"Messages");
        try {
            TSyntaxPan* p = TDockablePan::CreateNew<TSyntaxPan>(L"Messages", hint, nullptr, editorWnd, kSyntaxPanCode,
                                                                0, dcEdBottom);
            return p ? PanWindow(p) : nullptr;
        } catch (const std::exception& e) {
            LogWrite(L"Messages pane: " + ExceptionText(e));
            return nullptr;
        }
    };
    s.addRow = [](HWND pane, const std::wstring& text, int kind) {
        // The row's text travels as a cookie of this process, as every Messages-pane row does.
        std::wstring copy = text;
        const TCookie c = IssueCookie(&copy, TPtrKind::Text);
        ::SendMessageW(pane, wmSyntaxPanAddRow, WPARAM(c), LPARAM(kind));
        DropCookie(c);
    };
}

} // namespace qv
