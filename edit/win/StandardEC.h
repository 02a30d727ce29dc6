// The adapter of every host editor that answers the Windows edit-control messages: plain and
// rich edit controls and the syntax memos that mimic them. Offset scale: character offsets as
// the control counts them.
#pragma once
#include "edit/EditCtrl.h"
#include "edit/LineStarts.h"

namespace qv {

class TStandardEC : public TEditCtrl {
public:
    bool isRich = false;    // answers EM_GETTEXTMODE, or a Toad syntax memo
    bool isRichTxt = false; // rich text mode (lines read as text ranges), or our own syntax memo
    bool isAdvToad = false; // old Toad memo that reports the caret only after a click

    TStandardEC(TWndHandle _wnd, void* _wndProc, bool clone);

    std::wstring GetText() override;
    void SetText(const std::wstring& value) override;
    int GetCurSel(TEditPos* pos) override;
    void SetCurSel(TEditPos* pos) override;
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    int GetLineNum(int line_pos) override;
    bool GetLine(TEditPos* pos) override;
    int GetLinePos(int line_num) override;
    int GetLineHeight() override;
    void PutText(const wchar_t* pch) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    TRect ClientRect() override;
    TRect GetSelRect(const TEditPos* pos) override;
    void ScrollTopLine(int line_num) override;
    bool GetLinesText(int first, int last, std::wstring& out) override;
    uint64_t TextStamp() override;
    int SelLow() override;
    bool SelEnds(int& lo, int& hi) override;
    bool GetTokenL(TEditToken& token, int delim) override { return OffsetTokenL(token, delim); }
    bool GetTokenR(TEditToken& token, int delim) override { return OffsetTokenR(token, delim); }

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

    // The lines of a plain multi-line edit that does not wrap are kept here, updated from the
    // changes noted around its messages and trusted only while the control's text length and
    // line count are the kept ones; otherwise every line question goes to the control.
    bool keepLines = true; // false: the kept lines are not used (they are still kept)
    int keptBuilds = 0;    // times the kept lines were built from the whole text
    // The kept lines when they can be trusted now (built when missing); null: ask the control.
    const TLineStarts* KeptLines();

protected:
    void AfterChange(const TChangeNote& note, bool nested) override;

private:
    TLineStarts kept_;
    int unseenRun_ = 0;      // changes found behind our back in a row: no rebuild after a few
    uint64_t lineStamp_ = 0; // the stamp when the line cache was last checked
    bool LinesKeepable();
    int MsgLineNum(int line_pos);
    int MsgLinePos(int line_num);
    bool MsgLinesText(int first, int last, std::wstring& out);
    // A read line disagrees with the kept lines: drop them, as for a change nobody saw.
    void DropKept();
};

// File version of the host executable as major * 100 + minor; 0 when it has none.
int HostFileVersion();

} // namespace qv
