#include "attach/win/TargetMsgPane.h"

#include <windows.h>

#include "assist/EditUnit.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "edit/EditHighlight.h"
#include "exec/worker/win/SyntaxPan.h"

namespace qv {

namespace {
// The line mark of message rows: inverting with this colour makes the line light.
constexpr uint32_t kMsgLineColor = 0x000F0B00; // RGB(0, 11, 15)

TEditCtrl* EditorOf(HWND editorWnd) {
    if (!TargetList || !editorWnd) return nullptr;
    for (TTargetManager* t : TargetList->trgList)
        if (t && t->wnd == editorWnd && t->edit) return t->edit->ec;
    return nullptr;
}
} // namespace

void InstallMsgPaneHighlighter() {
    MsgPaneHighlighter() = [](HWND editorWnd, int line, bool scroll) {
        TEditCtrl* ec = EditorOf(editorWnd);
        if (!ec) return;
        EditHighlightLine(*ec, line < 0 ? 0 : line, 0, HiliBitmap(0, kMsgLineColor), line >= 0, scroll);
    };
}

} // namespace qv
