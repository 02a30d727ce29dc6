// The adapter of Scintilla host editors. The control counts bytes (UTF-8 or its ANSI code
// page); the adapter's positions are the line's byte start plus a column in UTF-16 units, so
// the line cache holds the line's exact characters and every message converts at the boundary.
#pragma once
#include "edit/ByteLineMap.h"
#include "edit/win/StandardEC.h"

namespace qv {

class TStyledTextEC : public TStandardEC {
public:
    bool isTrueScintilla = false; // messages go out only when set; otherwise requests answer -1
    bool isUtf8 = false;          // the control's code page (asked on every read) is UTF-8

    TStyledTextEC(TWndHandle _wnd, void* _wndProc, bool clone);

    std::wstring GetText() override;
    void SetText(const std::wstring& value) override;
    int GetCurSel(TEditPos* pos) override;
    void SetCurSel(TEditPos* pos) override;
    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    int GetLineNum(int line_pos) override;
    bool GetLine(TEditPos* pos) override;
    int GetLinePos(int line_num) override;
    void PutText(const wchar_t* pch) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    void ScrollTopLine(int line_num) override;
    bool GetLinesText(int first, int last, std::wstring& out) override;
    bool GetTokenL(TEditToken& token, int delim) override;
    bool GetTokenR(TEditToken& token, int delim) override;

    intptr_t SendMsg(unsigned msg, uintptr_t wPar, intptr_t lPar);
    void AfterClone(const TStyledTextEC&) {}

    // Conversions between the control's byte offsets and the adapter's positions.
    int PosOfByte(int b);
    int ByteOfPos(int pos);

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

private:
    unsigned CodePage();
    std::wstring Decode(const std::string& bytes);
    std::string Encode(const wchar_t* s, size_t n);
    // The line's text without its line end, mapped; bytes past the text are the line end.
    TByteLineMap MapLine(int line_num, int* start = nullptr, int* fullBytes = nullptr);
    // A place past its line's end (in this scale) as the end of the line's text.
    void SnapToText(TEditToken& token);
};

} // namespace qv
