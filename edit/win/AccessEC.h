// Adapters of two host editors that answer few edit messages: the Access query editor
// ("OKttbx": lines counted from the whole text, coordinates found by moving the caret or
// clicking) and the SQL*Plus console ("SqlplusWClass": the command being typed is kept in a
// buffer of the adapter's own, rebuilt from the keys the target manager sees).
#pragma once
#include <deque>
#include "edit/win/StandardEC.h"

namespace qv {

class TAccessEC : public TStandardEC {
public:
    bool woLine = false;        // a line lookup is in progress: GetLineNum answers 0
    bool* ignoreLbUp = nullptr; // the target manager's flag: ignore the next button-up
    bool noMoveCaret = false;   // marks are being collected: never click to find a place

    TAccessEC(TWndHandle _wnd, void* _wndProc, bool clone);

    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    int GetLineNum(int line_pos) override;
    bool GetLine(TEditPos* pos) override;
    int GetLinePos(int line_num) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    bool AddAdornment(int code, int color, int line, int sPos, int ePos, bool isHot) override;
    // The line of pos (negative: the text's end) from the whole text, read past any subclass;
    // lineTxt points at its start in a per-thread copy. -1 (lineTxt empty) for an empty text.
    int SeekLine(int pos, const wchar_t*& lineTxt);

    using TEditCtrl::AddAdornment;
    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

private:
    int TextLength();
};

class TLinearEC : public TStandardEC {
public:
    static constexpr int kCapacity = 4096;
    TEditToken lines; // the typed command: txt, len, and the selection in pos (line 0)

    TLinearEC(TWndHandle _wnd, void* _wndProc, bool clone);

    int GetCurSel(TEditPos* pos) override;
    void SetCurSel(TEditPos* pos) override;
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override { return 1; }
    int GetLineLen(int) override { return lines.len; }
    bool GetLine(TEditPos* pos) override;
    void PutText(const wchar_t* pch) override;
    void PutChar(wchar_t ch, intptr_t lPar) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    // A character typed in the window (the target manager calls this for every one): Backspace
    // removes the last character unless it is a line break, Enter after ";" or "/" empties the
    // buffer (the command ran), any other key is appended; with lPar the selection goes to the end.
    void OnKeyPress(wchar_t key, intptr_t lPar);
    // A character the window received (the target's key handling): the adapter's own echo of a
    // change it already holds is dropped, any other goes to OnKeyPress.
    void OnWindowChar(wchar_t key, intptr_t lPar);
    std::wstring Command() const { return std::wstring(lines.txt.data(), size_t(lines.len)); }

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

private:
    void Close(); // LF and NUL after the text
    void Reserve(int n);
    // Posts ch to the window; echo: the buffer holds it already, so its return is dropped.
    void SendChar(wchar_t ch, bool echo = true);
    // The echoes posted and not yet back, oldest first; a window that never hands them back
    // (an adapter used without a target) keeps at most kCapacity.
    std::deque<wchar_t> echoes_;
};

} // namespace qv
