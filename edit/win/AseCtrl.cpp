#include "edit/win/AseCtrl.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "edit/win/EditChoiceWin.h"
#include "foundation/win/ComClient.h"

namespace qv {

const IID IID_IAseEditor = {0x6F1C2B7E, 0x3A54, 0x4D2E, {0x9B, 0x7A, 0x5C, 0x1E, 0x8D, 0x0A, 0x4F, 0x21}};

namespace {

IAseEditor* gAse = nullptr;
std::mutex gAseLock;

// One call to the add-in: a failure code or anything it throws counts as an exception.
template <class F>
bool Call(F f) {
    IAseEditor* a = gAse;
    if (!a) return false;
    try {
        return SUCCEEDED(f(a));
    } catch (...) {
        return false;
    }
}

} // namespace

HRESULT SetASE(IUnknown* intf) {
    std::lock_guard<std::mutex> l(gAseLock);
    if (gAse) {
        gAse->Release();
        gAse = nullptr;
    }
    if (!intf) return E_POINTER;
    void* p = nullptr;
    const HRESULT hr = intf->QueryInterface(IID_IAseEditor, &p);
    if (SUCCEEDED(hr) && p) gAse = static_cast<IAseEditor*>(p);
    return hr;
}

IAseEditor* AseEditor() { return gAse; }

void ReleaseASE() {
    std::lock_guard<std::mutex> l(gAseLock);
    if (gAse) gAse->Release();
    gAse = nullptr;
}

bool IsActiproEditor(TWndHandle wnd, const wchar_t* clsid) {
    {
        std::lock_guard<std::mutex> l(gAseLock);
        CLSID cls{};
        if (!gAse && clsid && GetActiproEditorKind() != 0 &&
            SUCCEEDED(::CLSIDFromString(const_cast<wchar_t*>(clsid), &cls))) {
            TComPtr<IUnknown> obj = ComCreateObject(cls, IID_IAseEditor);
            if (obj) {
                obj->AddRef();
                gAse = static_cast<IAseEditor*>(obj.Get());
            }
        }
    }
    BYTE flag = 0;
    return Call([&](IAseEditor* a) { return a->IsEditor(reinterpret_cast<HWND>(wnd), &flag); }) && flag != 0;
}

TActiproEC::TActiproEC(TWndHandle _wnd, void* _wndProc, bool clone) : TStandardEC(_wnd, _wndProc, clone) {
    code = ecActipro;
    eolPos = 0;
    eolLen = 0;
}

std::wstring TActiproEC::GetText() {
    int n = 0;
    if (!Call([&](IAseEditor* a) { return a->TextLength(H(), &n); }) || n <= 0) return {};
    std::vector<wchar_t> buf(size_t(n) + 1, 0);
    if (!Call([&](IAseEditor* a) { return a->WholeText(H(), buf.data(), n); })) return {};
    return std::wstring(buf.data(), wcsnlen(buf.data(), size_t(n)));
}

void TActiproEC::SetText(const std::wstring& value) {
    TEditPos p;
    GetSelAllRange(p);
    SetCurSel(&p);
    BSTR b = ::SysAllocStringLen(value.c_str(), UINT(value.size()));
    Call([&](IAseEditor* a) { return a->PutText(H(), b); });
    ::SysFreeString(b);
    ResetLine();
}

int TActiproEC::GetCurSel(TEditPos* pos) {
    pos->sPos = -2;
    int unused = 0;
    TEditPos got = *pos;
    if (!Call([&](IAseEditor* a) { return a->GetSelection(H(), &got, &unused); })) return -2;
    *pos = got;
    return pos->sPos;
}

void TActiproEC::SetCurSel(TEditPos* pos) {
    Call([&](IAseEditor* a) { return a->SetSelection(H(), pos->sPos, pos->ePos); });
}

void TActiproEC::DelCurSel(TEditPos* pos) {
    SetCurSel(pos);
    PutText(L"");
    StatDelText(pos);
}

int TActiproEC::GetLineCount() {
    int n = 0;
    return Call([&](IAseEditor* a) { return a->LineCount(H(), &n); }) ? n : 0;
}

int TActiproEC::GetLineLen(int line_num) {
    int n = 0;
    return Call([&](IAseEditor* a) { return a->LineLength(H(), line_num, &n); }) ? n : 0;
}

int TActiproEC::GetLineNum(int line_pos) {
    int n = 0;
    return Call([&](IAseEditor* a) { return a->LineOfPos(H(), line_pos, &n); }) ? n : 0;
}

int TActiproEC::GetLinePos(int line_num) {
    int n = 0;
    return Call([&](IAseEditor* a) { return a->LineStart(H(), line_num, &n); }) ? n : 0;
}

bool TActiproEC::GetLine(TEditPos* pos) {
    const int ln = GetLineNum(pos->sPos);
    line.pos.sLine = ln;
    line.pos.sPos = GetLinePos(ln);
    const int len = std::max(0, GetLineLen(ln));
    ReserveLine(len);
    line.len = len;
    if (len > 0) {
        std::vector<wchar_t> buf(size_t(len) + 1, 0);
        // A failed read leaves the cache's characters as they were.
        if (Call([&](IAseEditor* a) { return a->LineText(H(), ln, buf.data(), len); }))
            std::copy(buf.begin(), buf.begin() + len, line.txt.begin() + 2);
    }
    return CheckLine();
}

int TActiproEC::GetLineHeight() {
    if (lineH == 0) {
        int h = 0;
        lineH = Call([&](IAseEditor* a) { return a->LineHeight(H(), &h); }) ? h : 17;
    }
    return TEditCtrl::GetLineHeight();
}

void TActiproEC::PutText(const wchar_t* pch) {
    BSTR b = ::SysAllocString(pch ? pch : L"");
    Call([&](IAseEditor* a) { return a->PutText(H(), b); });
    ::SysFreeString(b);
    StatPutText(pch);
    ResetLine();
}

TPoint TActiproEC::GetCaret() {
    TEditPos p;
    if (GetCurSel(&p) < 0) return {0, 0};
    return GetCoord(p.sLine, p.sPos);
}

TPoint TActiproEC::GetCoord(int, int line_pos) {
    POINT pt{0, 0};
    if (!Call([&](IAseEditor* a) { return a->Coord(H(), line_pos, &pt); })) return {0, 0};
    return {int(pt.x), int(pt.y)};
}

TPoint TActiproEC::GetCoordPos(int cX, int cY) {
    POINT pt{-1, -1};
    if (!Call([&](IAseEditor* a) { return a->PlaceAt(H(), cX, cY, &pt); })) return {-1, -1};
    return {int(pt.x), int(pt.y)};
}

TRect TActiproEC::ClientRect() {
    const TRect std = TStandardEC::ClientRect();
    TRect r = std;
    r.top += 1;
    r.bottom -= 2;
    r.right -= 2;
    // Room for the control's own scroll bars when it shows them.
    auto childAt = [&](int x, int y) {
        HWND c = ::ChildWindowFromPointEx(H(), POINT{x, y}, CWP_SKIPINVISIBLE);
        return c && c != H();
    };
    if (childAt(std.right - 12, 10)) r.right -= 17;
    if (childAt(10, std.bottom - 12)) r.bottom -= 17;
    return r;
}

void TActiproEC::ScrollTopLine(int line_num) {
    Call([&](IAseEditor* a) { return a->Scroll(H(), line_num); });
}

} // namespace qv
