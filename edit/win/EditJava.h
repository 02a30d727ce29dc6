// Eclipse-based hosts (SWT editors, which answer no edit messages): the product's Eclipse
// plug-in keeps a hidden bridge window ("Static", "QV.ECLIPSE.SHELL") beside the editor's
// top-level window and answers requests in one record of this process, whose address the
// engine puts into the bridge window's property "QV.ECLIPSE.MSG". A request is a
// WM_CONTEXTMENU sent to the bridge window; the plug-in answers before the send returns.
#pragma once
#include <cstdint>

#include "edit/win/StandardEC.h"

namespace qv {

// The request record, shared by both sides. Byte offsets in a 64-bit process: window 0,
// command 8, first parameter 16, second 24, result 32, third value 36, fourth value 40.
struct TEclipseRequest {
    TWndHandle wnd;
    int32_t cmd;
    uintptr_t par1;
    uintptr_t par2;
    int32_t result;
    int32_t val3;
    int32_t val4;
};

enum TEclipseCmd : int32_t {
    ecmIsEditor = 0,
    ecmGetSel = 1,
    ecmSetSel = 2,
    ecmDelete = 3,
    ecmLineCount = 4,
    ecmLineHeight = 5,
    ecmLineLen = 6,
    ecmLineOfPos = 7,
    ecmLineStart = 8,
    ecmLineText = 9,
    ecmPutText = 12,
    ecmCoord = 13,
    ecmPlaceAt = 14,
    ecmScroll = 15
};

extern const wchar_t* const kEclipseBridgeTitle; // "QV.ECLIPSE.SHELL"
extern const wchar_t* const kEclipseBridgeProp;  // "QV.ECLIPSE.MSG"

// One request: the record's result, 0 when there is no bridge window (or one is in progress).
// wnd may be none: the bridge window is then looked for beside the foreground window. Once
// found, the bridge window serves every later request of the process.
int EclipseSendMsg(TWndHandle wnd, int cmd, uintptr_t wPar, uintptr_t lPar);
// WS_CHILD, WS_VSCROLL and WS_HSCROLL all set, and the plug-in drives the window.
bool IsEclipseEditor(TWndHandle wnd);
// The record of this process (the bridge reads it during a request).
TEclipseRequest& EclipseRecord();
// Forgets the bridge window (a test that closes its stand-in).
void ResetEclipseBridge();

class TEclipseEC : public TStandardEC {
public:
    TEclipseEC(TWndHandle _wnd, void* _wndProc, bool clone);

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
    void ScrollTopLine(int line_num) override;

    using TEditCtrl::GetCurSel;
    using TEditCtrl::PutText;
    using TEditCtrl::SetCurSel;
};

} // namespace qv
