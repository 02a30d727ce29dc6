// Adapters of two host editors that count positions by line and column and speak private
// messages: DimensionEdit (part of its state read from the control's memory) and LEdit
// (its WM_USER message set, lines 1-based). Positions are 0-based columns of their line;
// GetLinePos is 0 for every line.
#pragma once
#include "edit/EditCtrl.h"

namespace qv {

class TDimensionEC : public TEditCtrl {
public:
    TDimensionEC(TWndHandle _wnd, void* _wndProc, bool clone);

    int GetCurSel(TEditPos* pos) override; // -2 when the control's memory cannot be read
    void SetCurSel(TEditPos* pos) override;
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    bool GetLine(TEditPos* pos) override;
    int GetLineHeight() override;
    void PutText(const wchar_t* pch) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    void ScrollTopLine(int line_num) override;
    int GutterWidth() override;
    bool GetTokenL(TEditToken& token, int delim) override { return ColumnTokenL(token, delim); }
    bool GetTokenR(TEditToken& token, int delim) override { return ColumnTokenR(token, delim); }

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;

protected:
    struct TDimState {
        int charW, lineH, hScroll, flags, firstLine, tabSize, gutter;
    };
    // The control's data block; 0 without one.
    uintptr_t Data() const;
    bool State(TDimState& st) const;
    // x of column col on a line, tabs to the next stop (no scroll, no gutter).
    static int ColumnX(const wchar_t* text, int len, int col, int charW, int tabSize);
};

class TLEditEC : public TDimensionEC {
public:
    TLEditEC(TWndHandle _wnd, void* _wndProc, bool clone);

    std::wstring GetText() override;
    int GetCurSel(TEditPos* pos) override;
    void SetCurSel(TEditPos* pos) override;
    void DelCurSel(TEditPos* pos) override;
    int GetLineCount() override;
    int GetLineLen(int line_num) override;
    bool GetLine(TEditPos* pos) override;
    int GetLineHeight() override;
    void PutText(const wchar_t* pch) override;
    TPoint GetCoord(int line_num, int line_pos) override;
    TPoint GetCoordPos(int cX, int cY) override;
    void ScrollTopLine(int line_num) override;
    int GutterWidth() override { return 0; }

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;
};

// The private messages of the two controls (the stand-ins in tools/ answer the same).
enum : unsigned {
    DEM_SHOWPOINT = 0x1159,
    DEM_INSERT = 0x115A,
    DEM_LINELENGTH = 0x115B,
    DEM_GETLINE = 0x115C,
    DEM_SETSEL = 0x1165
};
struct TDimensionRequest {
    int32_t column;
    int32_t line;
    wchar_t* text;
};
struct TLEditSel {
    uint16_t startCol, endCol;
    int32_t startLine, endLine; // 1-based
};

} // namespace qv
