#include "ui/synedit/win/MemoCommands.h"

#include "Scintilla.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/win/MemoSearch.h"

namespace {

LRESULT Sci(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

// The Scintilla message of each plain command (movements, editing keys, clipboard, zoom).
struct TSciCommand {
  int command;
  UINT message;
  bool edits;  // changes the text: not on a read-only memo
};
const TSciCommand kSciCommands[] = {
    {ecLeft, SCI_CHARLEFT, false},          {ecRight, SCI_CHARRIGHT, false},
    {ecUp, SCI_LINEUP, false},              {ecDown, SCI_LINEDOWN, false},
    {ecWordLeft, SCI_WORDLEFT, false},      {ecWordRight, SCI_WORDRIGHT, false},
    {ecLineStart, SCI_VCHOME, false},       {ecLineEnd, SCI_LINEEND, false},
    {ecPageUp, SCI_PAGEUP, false},          {ecPageDown, SCI_PAGEDOWN, false},
    {ecEditorTop, SCI_DOCUMENTSTART, false}, {ecEditorBottom, SCI_DOCUMENTEND, false},
    {ecScrollUp, SCI_LINESCROLLUP, false},  {ecScrollDown, SCI_LINESCROLLDOWN, false},
    {ecSelLeft, SCI_CHARLEFTEXTEND, false}, {ecSelRight, SCI_CHARRIGHTEXTEND, false},
    {ecSelUp, SCI_LINEUPEXTEND, false},     {ecSelDown, SCI_LINEDOWNEXTEND, false},
    {ecSelWordLeft, SCI_WORDLEFTEXTEND, false}, {ecSelWordRight, SCI_WORDRIGHTEXTEND, false},
    {ecSelLineStart, SCI_VCHOMEEXTEND, false}, {ecSelLineEnd, SCI_LINEENDEXTEND, false},
    {ecSelPageUp, SCI_PAGEUPEXTEND, false}, {ecSelPageDown, SCI_PAGEDOWNEXTEND, false},
    {ecSelEditorTop, SCI_DOCUMENTSTARTEXTEND, false}, {ecSelEditorBottom, SCI_DOCUMENTENDEXTEND, false},
    {ecDeleteChar, SCI_CLEAR, true},        {ecDeleteLastChar, SCI_DELETEBACK, true},
    {ecDeleteWord, SCI_DELWORDRIGHT, true}, {ecDeleteLastWord, SCI_DELWORDLEFT, true},
    {ecDeleteLine, SCI_LINEDELETE, true},   {ecLineBreak, SCI_NEWLINE, true},
    {ecUndo, SCI_UNDO, true},               {ecRedo, SCI_REDO, true},
    {ecCut, SCI_CUT, true},                 {ecCopy, SCI_COPY, false},
    {ecPaste, SCI_PASTE, true},             {ecSelectAll, SCI_SELECTALL, false},
    {ecToggleInsertMode, SCI_EDITTOGGLEOVERTYPE, false},
    {ecLowerCase, SCI_LOWERCASE, true},     {ecUpperCase, SCI_UPPERCASE, true},
    {ecZoomIn, SCI_ZOOMIN, false},          {ecZoomOut, SCI_ZOOMOUT, false},
    {ecTab, SCI_TAB, true},                 {ecShiftTab, SCI_BACKTAB, true},
};

const TSciCommand* SciCommandOf(int command) {
  for (const TSciCommand& c : kSciCommands)
    if (c.command == command) return &c;
  return nullptr;
}

// The memo's caret in lines and bytes, for the commands' line-end rules.
class TMemoView : public IKeyCommandView {
public:
  explicit TMemoView(HWND w) : FWnd(w) {}
  int CaretLine() const override { return int(Sci(FWnd, SCI_LINEFROMPOSITION, Caret())); }
  int CaretColumn() const override { return int(Caret() - Sci(FWnd, SCI_POSITIONFROMLINE, WPARAM(CaretLine()))); }
  int LineCount() const override { return int(Sci(FWnd, SCI_GETLINECOUNT)); }
  int LineLength(int line) const override {
    return int(Sci(FWnd, SCI_GETLINEENDPOSITION, WPARAM(line)) - Sci(FWnd, SCI_POSITIONFROMLINE, WPARAM(line)));
  }
  bool HasSelection() const override { return !Sci(FWnd, SCI_GETSELECTIONEMPTY); }
  void SetCaret(int line, int column) override {
    Sci(FWnd, SCI_GOTOPOS, WPARAM(Sci(FWnd, SCI_POSITIONFROMLINE, WPARAM(line)) + column));
  }

private:
  HWND FWnd;
  LRESULT Caret() const { return Sci(FWnd, SCI_GETCURRENTPOS); }
};

bool ReadOnly(HWND w) { return Sci(w, SCI_GETREADONLY) != 0; }

}  // namespace

void IndentMemoSelection(HWND w, bool indent) {
  const LRESULT anchor = Sci(w, SCI_GETANCHOR), caret = Sci(w, SCI_GETCURRENTPOS);
  const LRESULT from = std::min(anchor, caret), to = std::max(anchor, caret);
  const int first = int(Sci(w, SCI_LINEFROMPOSITION, WPARAM(from)));
  int last = int(Sci(w, SCI_LINEFROMPOSITION, WPARAM(to)));
  // A selection that ends at a line's start leaves that line alone.
  if (last > first && Sci(w, SCI_POSITIONFROMLINE, WPARAM(last)) == to) --last;
  int step = int(Sci(w, SCI_GETINDENT));
  if (step <= 0) step = int(Sci(w, SCI_GETTABWIDTH));
  if (step <= 0) step = 2;
  Sci(w, SCI_BEGINUNDOACTION);
  for (int line = first; line <= last; ++line) {
    const int now = int(Sci(w, SCI_GETLINEINDENTATION, WPARAM(line)));
    const int next = indent ? now + step : std::max(0, now - step);
    if (next != now) Sci(w, SCI_SETLINEINDENTATION, WPARAM(line), next);
  }
  Sci(w, SCI_ENDUNDOACTION);
  // The whole lines stay selected.
  const LRESULT s = Sci(w, SCI_POSITIONFROMLINE, WPARAM(first));
  const LRESULT e = last + 1 < Sci(w, SCI_GETLINECOUNT) ? Sci(w, SCI_POSITIONFROMLINE, WPARAM(last + 1))
                                                        : Sci(w, SCI_GETLENGTH);
  Sci(w, SCI_SETSEL, WPARAM(s), e);
}

bool IsMemoCommandEnabled(HWND w, int command) {
  if (!w || !::IsWindow(w)) return false;
  const bool sel = !Sci(w, SCI_GETSELECTIONEMPTY);
  switch (command) {
    case ecUndo: return !ReadOnly(w) && Sci(w, SCI_CANUNDO);
    case ecRedo: return !ReadOnly(w) && Sci(w, SCI_CANREDO);
    case ecCopy: return sel;
    case ecCut: return sel && !ReadOnly(w);
    case ecPaste: return !ReadOnly(w) && Sci(w, SCI_CANPASTE);
    case ecLowerCase: case ecUpperCase: return sel && !ReadOnly(w);
    case ecIndent: case ecUnindent: return !ReadOnly(w);
    case ecZoomReset: return true;
    case ecFind: case ecReplace: return command == ecFind || !ReadOnly(w);
    case ecFindNext: case ecFindPrev: return !LastMemoSearch().text.empty();
  }
  const TSciCommand* c = SciCommandOf(command);
  return c && !(c->edits && ReadOnly(w));
}

bool ExecMemoCommand(HWND w, int command) {
  if (!IsMemoCommandEnabled(w, command)) return false;
  TMemoView view(w);
  command = PreHandleEditorCommand(command, view);
  switch (command) {
    case ecNoCommand: return true;
    case ecIndent: IndentMemoSelection(w, true); return true;
    case ecUnindent: IndentMemoSelection(w, false); return true;
    case ecZoomReset: Sci(w, SCI_SETZOOM, 0); return true;
    case ecFind: case ecReplace: return ShowMemoSearchDialog(w, command == ecReplace);
    case ecFindNext: case ecFindPrev: {
      TSearchOptions o = LastMemoSearch();
      o.backward = command == ecFindPrev;
      return FindInMemo(w, o, true);
    }
  }
  const TSciCommand* c = SciCommandOf(command);
  if (!c) return false;
  Sci(w, c->message);
  return true;
}
