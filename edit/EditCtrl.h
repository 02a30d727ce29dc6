// The adapter through which every feature reads and changes a host editor: ranges, tokens,
// the one-line cache that the SQL token scanners of db/sql read, and the fixed set of virtual slots that
// each kind of host editor control implements. Portable: window calls go through TEditWinSeam.
// Positions are in the adapter's own scale (offset from the text start, or column); lines are
// 0-based; characters are UTF-16 code units as the host controls count them.
#pragma once
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HWND__;

namespace qv {

using TWndHandle = HWND__*;

} // namespace qv

#include "db/sql/SqlLineTokens.h" // the token scanners and SQL character tests the adapter calls
#include "foundation/Geometry.h"  // TPoint, TRect

namespace qv {

struct TEditPos {
    int sPos = 0, sLine = 0, ePos = 0, eLine = 0;
    TPoint sPoint() const { return {sPos, sLine}; }
    TPoint ePoint() const { return {ePos, eLine}; }
    bool Eqv(const TEditPos* p) const;
    bool IsRange() const { return sPos != ePos || sLine != eLine; }
    // This range starts at or after the end of p.
    bool IsAfter(const TEditPos* p) const;
    // Overlap or touch; false only when one ends strictly before the other starts.
    bool Intersect(const TEditPos* p) const;
    // 0 before the start, 1 at the start, 2 inside, 3 at the end, 4 after (start tested first).
    int QualifyPos(TPoint p) const;
};
using PEditPos = TEditPos*;
using TEditPosArr = std::vector<TEditPos>;
bool IsPosRange(const TEditPos* pos);
void OrderPos(TEditPos& pos);
// -1, 0, 1 by line, then position.
int ComparePos(TPoint a, TPoint b);

struct TEditToken {
    TEditPos pos;
    std::vector<wchar_t> txt; // NUL-terminated; may be longer than the text
    int len = 0;
    bool Eqv(std::wstring_view s) const;
    bool Eqv(std::wstring_view a, std::wstring_view b) const { return Eqv(a) || Eqv(b); }
    bool Eqv(std::wstring_view a, std::wstring_view b, std::wstring_view c) const { return Eqv(a) || Eqv(b) || Eqv(c); }
    bool Eqv(std::wstring_view a, std::wstring_view b, std::wstring_view c, std::wstring_view d) const {
        return Eqv(a, b) || Eqv(c, d);
    }
    bool Eqv(const TEditToken& tkn) const;
    int TrueLen() const { return pos.ePos - pos.sPos; }
    std::wstring Text() const;
    void SetText(std::wstring_view s);
};
using PEditToken = TEditToken*;
using TTokenArr = std::vector<TEditToken>;

enum TEditCode : uint8_t {
    ecNone,
    ecStandard,
    ecStdEdit,
    ecLinear,
    ecDimEdit,
    ecVsEdit,
    ecUcEdit,
    ecActipro,
    ecSrcView,
    ecAccess,
    ecJavaSwt,
    ecLEdit,
    ecSynMemo,
    ecWedit,
    ecWxStc,
    ecUltraEdit,
    ecWpfEdit,
    ecWordPad,
    ecUltraEdit21,
    ecSynMemoQV,
    ecMemory
};

using TCharSet = std::vector<bool>; // 256 flags, one per 8-bit character
TCharSet MakeCharSet(std::wstring_view chars);

class TEditCtrl;

// Window calls of the portable base; the Win32 adapter library installs the real ones.
// Without it every call answers "nothing" (0, an empty rectangle, no caret).
struct TEditWinSeam {
    intptr_t (*callWnd)(TEditCtrl& ec, unsigned msg, uintptr_t w, intptr_t l) = nullptr;
    bool (*postMsg)(TWndHandle wnd, unsigned msg, uintptr_t w, intptr_t l) = nullptr;
    TPoint (*caretPos)() = nullptr;
    TRect (*clientRect)(TWndHandle wnd) = nullptr;
    // Height and width of "12345678" in the window's font; false when it cannot be measured.
    bool (*measureText)(TEditCtrl& ec, int& height, int& width) = nullptr;
    // The cursor point in trmWnd's client coordinates; false when another window is under it.
    bool (*cursorIn)(TWndHandle trmWnd, TPoint& pt) = nullptr;
    void (*invalidate)(TWndHandle wnd) = nullptr;
    void (*redraw)(TWndHandle wnd, unsigned flags) = nullptr;
    // Horizontal scroll information: min, max, page, pos; false when it cannot be read.
    bool (*hScrollInfo)(TWndHandle wnd, int& nMin, int& nMax, int& nPage, int& nPos) = nullptr;
};
void SetEditWinSeam(const TEditWinSeam& seam);
const TEditWinSeam& EditWinSeam();

class TEditCtrl {
public:
    TEditToken line; // cache: txt[0]=CR, txt[1]=LF, text at 2.., LF and NUL after it
    TWndHandle wnd = nullptr;
    void* wnd_proc = nullptr;
    int lineH = 0;
    int charW = 0;
    int tabSize = 0;
    void* data = nullptr; // the owner's reference; never used by the adapter
    TIsSeparFunc IsSepar = IsSeparStd;
    TEditCode code = ecNone;
    uint8_t eolPos = 1;
    uint8_t eolLen = 1;
    bool hideComm = false;
    bool hideCommOff = false;
    bool hideCommLeft = false;
    bool isOneLine = false;
    bool isSendMsg = false;
    bool statOff = false;
    int32_t* statTyped = nullptr;
    bool onlyOneDir = false;
    bool tracksChanges = false;
    bool reportsChanges = false; // the control reports each change it makes (NoteReported)
    int changedFrom = 0;         // lowest position a change may have touched since TakeChanges
    uint64_t changeStamp = 0;    // TextStamp() after the last change seen

    // The base part of every window adapter's construction; the in-memory adapter skips it.
    TEditCtrl(TWndHandle _wnd, void* _wndProc, bool clone);
    virtual ~TEditCtrl() = default;
    TEditCtrl(const TEditCtrl&) = delete;
    TEditCtrl& operator=(const TEditCtrl&) = delete;

    // Slots, in the fixed order of the adapter contract.
    virtual std::wstring GetText();
    virtual void SetText(const std::wstring& value);
    virtual int GetCurSel(TEditPos* pos) = 0; // start position; negative: cannot be read
    virtual void SetCurSel(TEditPos* pos) = 0;
    virtual void DelCurSel(TEditPos* pos) = 0;
    virtual int GetLineCount() = 0;
    virtual int GetLineLen(int line_num) = 0;
    virtual int GetLineNum(int line_pos);
    virtual bool GetLine(TEditPos* pos) = 0; // loads the cache; true when the line is not empty
    virtual int GetLinePos(int line_num) { return 0; }
    virtual int GetLineHeight();
    virtual void PutText(const wchar_t* pch) = 0;
    virtual void PutChar(wchar_t ch, intptr_t lPar);
    virtual TPoint GetCaret();
    virtual TPoint GetCoord(int line_num, int line_pos) = 0;
    virtual TPoint GetCoordPos(int cX, int cY) = 0; // (-1, -1) when none
    virtual TPoint GetCoordPosByMouse(TWndHandle trmWnd);
    virtual TRect ClientRect();
    virtual TRect GetSelRect(const TEditPos* pos);
    virtual void ScrollTopLine(int line_num) {}
    virtual int GutterWidth();
    virtual bool GetTokenL(TEditToken& token, int delim) { return ScanTokenL(token, delim); }
    virtual bool GetTokenR(TEditToken& token, int delim) { return ScanTokenR(token, delim); }
    virtual bool UseAdornments() { return false; }
    virtual bool AddAdornment(int code, int color, int line, int sPos, int ePos, bool isHot) { return false; }
    virtual int GetTopRightOffset() { return 0; }
    // Appends the text of lines first..last, each with its line break, as GetText has them;
    // false when the adapter cannot read lines so (the caller reads the whole text).
    virtual bool GetLinesText(int first, int last, std::wstring& out) { return false; }
    // A cheap value that changes with the text's length or line count.
    virtual uint64_t TextStamp() { return 0; }
    // Where the text may have changed since the last call: true with from the lowest position a
    // change may have touched (INT_MAX: none); false when the adapter cannot tell. Adapters that
    // see every change pass through their window procedure set tracksChanges.
    virtual bool TakeChanges(int& from);
    // The lower end of the selection in the adapter's scale; negative when it cannot be read.
    virtual int SelLow();
    // Both ends of the selection, ordered; false when it cannot be read.
    virtual bool SelEnds(int& lo, int& hi);

    std::wstring Text() { return GetText(); }

    // Change tracking around a message that reaches the control (sent by us or by the host):
    // Before answers the token for After, which records where the message changed the text.
    struct TChangeNote {
        int kind = 0; // 0 no change, 1 at the selection, 2 anywhere
        int selStart = 0;
        int selEnd = 0;
        uint64_t stamp = 0;  // TextStamp() before the message
        uint64_t serial = 0; // changeSerial before the message: a change noted inside moves it
    };
    TChangeNote NoteBefore(unsigned msg, uintptr_t wPar);
    void NoteAfter(const TChangeNote& note);
    // A change the control reported: pos the lowest position it touched, negative the whole text.
    void NoteReported(int pos);

    intptr_t WndProc(unsigned msg, uintptr_t wPar, intptr_t lPar);
    bool PostMsg(unsigned msg, uintptr_t wPar, intptr_t lPar);
    void BeginUpdate();
    void EndUpdate();
    TEditPos GetCurSel();
    void SetCurSel(int sPos, int sLine);
    int GetCurPos();
    bool GetCurLine(TEditPos* pos);
    void PutText(const TPoint* pos, const wchar_t* pch);
    wchar_t GetChar(int sPos) const { return line.txt[sPos - line.pos.sPos + 2]; }
    void SetChar(int sPos, wchar_t ch) { line.txt[sPos - line.pos.sPos + 2] = ch; }
    wchar_t* GetPChar(int sPos) { return &line.txt[sPos - line.pos.sPos + 2]; }
    wchar_t GetLineChar(TEditPos* pos, int offs);
    int GetLineEPos(int line_num) { return GetLinePos(line_num) + GetLineLen(line_num); }
    // Completes a freshly read line (CR LF before, LF NUL after) and blanks comment text when
    // comment hiding is on; true when the line is not empty.
    bool CheckLine();
    void ResetLine() { line.pos.sLine = -15; }
    void NormalizePos(TEditPos* pos);
    void GetSelAllRange(TEditPos& pos);
    bool GetSelRange(TEditPos& pos, bool& isSel, int selectAll);
    bool IsSelRange();
    bool IsEmptySelText();
    std::wstring GetSelText(const TEditPos& pos);
    bool GetCoordToken(int cX, int cY, TEditToken& token, TRect& rect);
    bool IsLineVisible(TRect& rect, int line_num, int bottomOffs);
    void ScrollCenterLine(int line_num, bool toDown);
    bool ScrollLinePos(const TEditPos* pos);
    bool ScrollToPos(TEditPos* pos, bool isSetSel);
    int GetTopLine();
    void Refresh(unsigned flags);
    void Invalidate();
    bool AddAdornment(int code, int color, const TEditPos* pos, bool isHot);
    void StatPutText(const wchar_t* pch);
    void StatDelText(const TEditPos* pos);
    bool DeleteSurroundingChars(const TCharSet& chars, bool toLeft, bool toRight);

    // The SQL token scanners (db/sql/SqlLineTokens.h) over the cached line (no line loading).
    bool ScanTokenL(TEditToken& token, int delim);
    bool ScanTokenR(TEditToken& token, int delim);
    TFramedLine Frame() const { return {line.txt.data(), int(line.txt.size()), line.len}; }

protected:
    struct NoWindow {};
    explicit TEditCtrl(NoWindow) {}
    uint64_t changeSerial = 0; // counts the changes noted
    // After a message that changed the text (or may have), with the note taken before it;
    // nested: another change was noted while this message ran.
    virtual void AfterChange(const TChangeNote& note, bool nested) {}
    // Grows the cache to hold a line of n characters plus the four framing characters.
    void ReserveLine(int n);
    // The scanners' token as positions and text of the cached line.
    void SetToken(TEditToken& token, const TLineToken& f) const;
    // The line loading of offset adapters around the base scanners.
    bool OffsetTokenL(TEditToken& token, int delim);
    bool OffsetTokenR(TEditToken& token, int delim);
    // The line loading of column adapters (positions are columns of token.pos.sLine): left of
    // column 0 is the previous line's end, right of a line's end the next line's start.
    bool ColumnTokenL(TEditToken& token, int delim);
    bool ColumnTokenR(TEditToken& token, int delim);
};

// What a message does to an edit control's text: 0 nothing, 1 changes it at the selection,
// 2 may change it anywhere (undo, replacing the text, the control's own menu).
int EditMsgChange(unsigned msg, uintptr_t wPar, bool rich);

// Indentation helpers shared by the formatter, the completion manager and others.
int SkipIndent(const wchar_t*& p, int maxWidth, bool allChars, int tabSize);
int IndentWidth(const wchar_t* p, bool allChars, int tabSize);
// Measures from the start of p's line (after the preceding LF, or from `bufStart`) up to p.
int ColumnAt(const wchar_t* p, const wchar_t* bufStart, bool allChars, int tabSize);

} // namespace qv
