// The completion popup on a pane window over the editor's top-level window.
#include "assist/list/win/AssistPanWin.h"

#include <algorithm>

#include "attach/adapters/EditCtrl.h"
#include "ui/win/PanWnd.h"

TAssistPan* CreateAssistPanWnd(HWND editor) {
  HWND top = ::GetAncestor(editor, GA_ROOT);
  if (!top) return nullptr;
  return TPanWnd::Create<TAssistPan>(top, apcList, 0);
}

POINT AssistPanCaretPoint(TAssistPan* pan, HWND editor) {
  POINT pt{0, 0};
  if (pan && pan->ec) {
    TEditPos p;
    if (pan->ec->GetCurSel(&p) >= 0) {
      // The caret's own client point (EM_POSFROMCHAR), which works across processes.
      const int at = std::max(p.sPos, p.ePos);
      TPoint c = pan->ec->GetCoord(pan->ec->GetLineNum(at), at);
      pt = {c.x, c.y};
    }
  }
  HWND top = ::GetAncestor(editor, GA_ROOT);
  ::MapWindowPoints(editor, top, &pt, 1);
  pt.y += 18;
  return pt;
}

bool ShowAssistPanAtCaret(TAssistPan* pan, HWND editor) {
  if (!pan) return false;
  const POINT pt = AssistPanCaretPoint(pan, editor);
  return pan->ShowList(pt.x, pt.y);
}
