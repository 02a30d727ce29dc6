#include "edit/win/EditJava.h"

#include <windows.h>

#include <string>

#include "foundation/MySysUtils.h"

namespace qv {

static_assert(sizeof(void*) != 8 || (offsetof(TEclipseRequest, cmd) == 8 && offsetof(TEclipseRequest, par1) == 16 &&
                                     offsetof(TEclipseRequest, par2) == 24 && offsetof(TEclipseRequest, result) == 32 &&
                                     offsetof(TEclipseRequest, val3) == 36 && offsetof(TEclipseRequest, val4) == 40),
              "the record's layout is shared with the plug-in");

const wchar_t* const kEclipseBridgeTitle = L"QV.ECLIPSE.SHELL";
const wchar_t* const kEclipseBridgeProp = L"QV.ECLIPSE.MSG";

namespace {

TEclipseRequest gRecord{};
HWND gBridge = nullptr;
bool gBusy = false; // requests run on the editor's thread, one at a time

HWND H(TWndHandle w) { return reinterpret_cast<HWND>(w); }

// Among the children of wnd's top-level window; of the foreground window's when wnd is none (the
// document requests, which come from no editor).
HWND FindBridge(HWND wnd) {
    HWND root = ::GetAncestor(wnd ? wnd : ::GetForegroundWindow(), GA_ROOT);
    if (!root) return nullptr;
    for (HWND c = ::FindWindowExW(root, nullptr, L"Static", kEclipseBridgeTitle); c;
         c = ::FindWindowExW(root, c, L"Static", kEclipseBridgeTitle))
        if (::GetParent(c) == root) return c;
    return nullptr;
}

} // namespace

TEclipseRequest& EclipseRecord() { return gRecord; }

void ResetEclipseBridge() { gBridge = nullptr; }

int EclipseSendMsg(TWndHandle wnd, int cmd, uintptr_t wPar, uintptr_t lPar) {
    if (gBusy) return 0;
    gRecord.wnd = wnd;
    gRecord.cmd = cmd;
    gRecord.par1 = wPar;
    gRecord.par2 = lPar;
    gRecord.result = 0;
    if (gBridge && !::IsWindow(gBridge)) gBridge = nullptr;
    if (!gBridge) {
        gBridge = FindBridge(H(wnd));
        if (!gBridge) {
            gRecord.wnd = nullptr;
            return 0;
        }
        ::SetPropW(gBridge, kEclipseBridgeProp, reinterpret_cast<HANDLE>(&gRecord));
    }
    RECT r{};
    ::GetWindowRect(gBridge, &r);
    gBusy = true;
    ::SendMessageW(gBridge, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(gBridge), MAKELPARAM(r.left, r.top));
    gBusy = false;
    const int res = gRecord.result;
    gRecord.wnd = nullptr;
    return res;
}

bool IsEclipseEditor(TWndHandle wnd) {
    const LONG_PTR need = WS_CHILD | WS_VSCROLL | WS_HSCROLL;
    if ((::GetWindowLongPtrW(H(wnd), GWL_STYLE) & need) != need) return false;
    return EclipseSendMsg(wnd, ecmIsEditor, 0, 0) == 1;
}

TEclipseEC::TEclipseEC(TWndHandle _wnd, void* _wndProc, bool clone) : TStandardEC(_wnd, _wndProc, clone) {
    code = ecJavaSwt;
    eolPos = 0;
    isRich = isRichTxt = false;
}

std::wstring TEclipseEC::GetText() { return TEditCtrl::GetText(); }

void TEclipseEC::SetText(const std::wstring& value) {
    TEditPos p;
    GetSelAllRange(p);
    DelCurSel(&p);
    PutText(value.c_str());
}

int TEclipseEC::GetCurSel(TEditPos* pos) {
    const int r = EclipseSendMsg(wnd, ecmGetSel, uintptr_t(intptr_t(-2)), uintptr_t(intptr_t(-2)));
    pos->sPos = int(intptr_t(gRecord.par1));
    pos->ePos = int(intptr_t(gRecord.par2));
    pos->sLine = gRecord.val3;
    pos->eLine = gRecord.val4;
    if (!gBridge) pos->sPos = -2;
    return gBridge ? r : -2;
}

void TEclipseEC::SetCurSel(TEditPos* pos) {
    EclipseSendMsg(wnd, ecmSetSel, uintptr_t(pos->sPos), uintptr_t(pos->ePos));
}

void TEclipseEC::DelCurSel(TEditPos* pos) {
    EclipseSendMsg(wnd, ecmDelete, uintptr_t(pos->sPos), uintptr_t(pos->ePos));
    StatDelText(pos);
    ResetLine();
}

int TEclipseEC::GetLineCount() { return EclipseSendMsg(wnd, ecmLineCount, 0, 0); }
int TEclipseEC::GetLineLen(int line_num) { return EclipseSendMsg(wnd, ecmLineLen, uintptr_t(line_num), 0); }
int TEclipseEC::GetLineNum(int line_pos) { return EclipseSendMsg(wnd, ecmLineOfPos, uintptr_t(line_pos), 0); }
int TEclipseEC::GetLinePos(int line_num) { return EclipseSendMsg(wnd, ecmLineStart, uintptr_t(line_num), 0); }

int TEclipseEC::GetLineHeight() {
    if (lineH == 0) lineH = EclipseSendMsg(wnd, ecmLineHeight, 0, 0);
    return TEditCtrl::GetLineHeight();
}

bool TEclipseEC::GetLine(TEditPos* pos) {
    const int ln = GetLineNum(pos->sPos);
    line.pos.sLine = ln;
    line.pos.sPos = GetLinePos(ln);
    int len = GetLineLen(ln);
    if (len < 0) len = 0;
    line.len = 0;
    if (len > 0) {
        std::string buf(size_t(len), '\0');
        gRecord.val3 = len;
        EclipseSendMsg(wnd, ecmLineText, reinterpret_cast<uintptr_t>(buf.data()), uintptr_t(ln));
        const std::wstring w = AnsiDecode(buf);
        ReserveLine(int(w.size()));
        std::copy(w.begin(), w.end(), line.txt.begin() + 2);
        line.len = int(w.size());
    }
    return CheckLine();
}

void TEclipseEC::PutText(const wchar_t* pch) {
    const std::string a = AnsiEncode(pch ? std::wstring(pch) : std::wstring());
    EclipseSendMsg(wnd, ecmPutText, reinterpret_cast<uintptr_t>(a.c_str()), uintptr_t(a.size()));
    StatPutText(pch);
    ResetLine();
}

TPoint TEclipseEC::GetCoord(int, int line_pos) {
    EclipseSendMsg(wnd, ecmCoord, uintptr_t(line_pos), 0);
    return {gRecord.val3, gRecord.val4};
}

TPoint TEclipseEC::GetCoordPos(int cX, int cY) {
    if (!EclipseSendMsg(wnd, ecmPlaceAt, uintptr_t(intptr_t(cX)), uintptr_t(intptr_t(cY))) && !gBridge) return {-1, -1};
    return {int(intptr_t(gRecord.par1)), int(intptr_t(gRecord.par2))};
}

void TEclipseEC::ScrollTopLine(int line_num) { EclipseSendMsg(wnd, ecmScroll, uintptr_t(line_num), 0); }

} // namespace qv
