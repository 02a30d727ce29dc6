#include "edit/win/VsTextEC.h"

#include <algorithm>
#include <cmath>

#include "foundation/win/HostMemory.h"

namespace qv {

const IID IID_IVsTextView = {0xBB23A14B, 0x7C61, 0x469A, {0x98, 0x90, 0xA9, 0x56, 0x48, 0xCE, 0xD5, 0xE6}};
const IID IID_IQvTextView = {0x9B7E2C31, 0x5A44, 0x4F0B, {0x8E, 0x61, 0x2D, 0x3C, 0x7A, 0x90, 0xB0, 0x10}};

namespace {

HWND H(TWndHandle w) { return reinterpret_cast<HWND>(w); }

// The selection that PutText replaces and the span the buffer reports back: one per thread.
struct TPutRecord {
    long sLine = 0, sCol = 0, eLine = 0, eCol = 0;
    TVsTextSpan changed{};
};
thread_local TPutRecord putRecord;

template <class T>
void Release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// An object whose method table can be read: the pointer and its table's first entry are there.
bool LooksLikeObject(uintptr_t p) {
    uintptr_t vtbl = 0, first = 0;
    return p && ReadHostMemory(p, &vtbl, sizeof vtbl) && vtbl && ReadHostMemory(vtbl, &first, sizeof first) && first;
}

int Scaled(int v, int percent) { return int(std::lround(double(v) * percent / 100.0)); }

} // namespace

IQvTextView* QvTextViewOf(IUnknown* obj) {
    IQvTextView* v = nullptr;
    if (!obj || FAILED(obj->QueryInterface(IID_IQvTextView, reinterpret_cast<void**>(&v)))) return nullptr;
    return v;
}

// ---- TVsTextEC

TVsTextEC::TVsTextEC(TWndHandle _wnd, void* _wndProc, bool clone) : TDimensionEC(_wnd, _wndProc, clone) {
    code = ecVsEdit;
}

TVsTextEC::~TVsTextEC() { DropView(); }

void TVsTextEC::DropView() {
    Release(iLines);
    Release(iView);
}

bool TVsTextEC::CheckView() {
    if (iView) return true;
    auto* obj = reinterpret_cast<IUnknown*>(::GetWindowLongPtrW(H(wnd), 0));
    if (!obj || !LooksLikeObject(uintptr_t(obj))) return false;
    return SUCCEEDED(obj->QueryInterface(IID_IVsTextView, reinterpret_cast<void**>(&iView))) && iView;
}

bool TVsTextEC::CheckLines() {
    if (!CheckView()) return false;
    if (!iLines && FAILED(iView->GetBuffer(&iLines))) iLines = nullptr;
    return iLines != nullptr;
}

std::wstring TVsTextEC::GetText() {
    const int n = GetLineCount();
    if (n <= 0 || !iView) return {};
    BSTR b = nullptr;
    if (FAILED(iView->GetTextStream(0, 0, n - 1, GetLineLen(n - 1), &b)) || !b) return {};
    std::wstring s(b, ::SysStringLen(b));
    ::SysFreeString(b);
    return s;
}

int TVsTextEC::GetCurSel(TEditPos* pos) {
    long aL = 0, aC = 0, eL = 0, eC = 0;
    if (!CheckView() || FAILED(iView->GetSelection(&aL, &aC, &eL, &eC))) {
        pos->sPos = -2;
        return -2;
    }
    pos->sLine = int(aL), pos->sPos = int(aC), pos->eLine = int(eL), pos->ePos = int(eC);
    OrderPos(*pos);
    return pos->sPos;
}

void TVsTextEC::SetCurSel(TEditPos* pos) {
    if (CheckView()) iView->SetSelection(pos->sLine, pos->sPos, pos->eLine, pos->ePos);
}

void TVsTextEC::DelCurSel(TEditPos* pos) {
    if (!CheckView()) return;
    SetCurSel(pos);
    PutText(L"");
    StatDelText(pos);
}

int TVsTextEC::GetLineCount() {
    long n = 0;
    return CheckLines() && SUCCEEDED(iLines->GetLineCount(&n)) ? int(n) : 0;
}

int TVsTextEC::GetLineLen(int line_num) {
    long n = 0;
    return CheckLines() && SUCCEEDED(iLines->GetLengthOfLine(line_num, &n)) ? int(n) : 0;
}

bool TVsTextEC::GetLine(TEditPos* pos) {
    if (!CheckLines()) return false;
    line.pos.sLine = pos->sLine;
    line.pos.sPos = 0;
    long len = 0;
    if (FAILED(iLines->GetLengthOfLine(pos->sLine, &len)) || len < 0) len = 0;
    ReserveLine(int(len) + 1);
    long got = len;
    if (len > 0 && FAILED(iLines->CopyLineText(pos->sLine, 0, pos->sLine, len, line.txt.data() + 2, &got))) got = 0;
    line.len = int(std::clamp(got, 0L, len));
    return CheckLine();
}

int TVsTextEC::GetLineHeight() {
    long h = 0;
    if (lineH == 0 && CheckView() && SUCCEEDED(iView->GetLineHeight(&h)) && h > 0) lineH = int(h);
    return TEditCtrl::GetLineHeight();
}

void TVsTextEC::PutText(const wchar_t* pch) {
    if (!CheckLines()) return;
    TPutRecord& r = putRecord;
    if (FAILED(iView->GetSelection(&r.sLine, &r.sCol, &r.eLine, &r.eCol))) return;
    if (r.eLine < r.sLine || (r.eLine == r.sLine && r.eCol < r.sCol)) {
        std::swap(r.sLine, r.eLine);
        std::swap(r.sCol, r.eCol);
    }
    const wchar_t* text = pch ? pch : L"";
    r.changed = {};
    if (FAILED(iLines->ReplaceLines(r.sLine, r.sCol, r.eLine, r.eCol, text, long(wcslen(text)), &r.changed))) return;
    iView->SetSelection(r.changed.iEndLine, r.changed.iEndIndex, r.changed.iEndLine, r.changed.iEndIndex);
    StatPutText(pch);
}

TPoint TVsTextEC::GetCoord(int line_num, int line_pos) {
    POINT p{};
    if (!CheckView() || FAILED(iView->GetPointOfLineColumn(line_num, line_pos, &p))) return {0, 0};
    return {int(p.x), int(p.y)};
}

TPoint TVsTextEC::GetCoordPos(int cX, int cY) {
    const int last = GetLineCount() - 1;
    if (last < 0) return {-1, -1};
    const int h = std::max(1, GetLineHeight());
    int line = std::clamp((cY - GetCoord(0, 0).y) / h, 0, last);
    // Step towards the point one line at a time; a step that overshoots is taken back.
    for (int dir = 0;;) {
        const int top = GetCoord(line, 0).y;
        const int step = cY - top >= h ? 1 : cY < top ? -1 : 0;
        if (step == 0) break;
        if (dir != 0 && step != dir) {
            line += step;
            break;
        }
        dir = step;
        line += step;
        if (line < 0) return {-1, -1};
        if (line > last) {
            line = last;
            break;
        }
    }
    const int len = GetLineLen(line);
    if (len < 0) return {-1, line};
    int col = std::clamp((cX - GetCoord(line, 0).x) / 8, 0, len);
    for (int dir = 0;;) {
        const int x = GetCoord(line, col).x;
        const int step = cX - x >= 9 ? 1 : cX < x ? -1 : 0;
        if (step == 0) break;
        if (dir != 0 && step != dir) {
            col += step;
            break;
        }
        dir = step;
        col += step;
        if (col > len) return {len, line};
        if (col < 0) return {-1, line};
    }
    return {col, line};
}

TPoint TVsTextEC::GetCoordPosByMouse(TWndHandle trmWnd) {
    TPoint p = TEditCtrl::GetCoordPosByMouse(trmWnd);
    POINT m{};
    if (p.y == -1 && ::GetCursorPos(&m) && ::WindowFromPoint(m) == H(trmWnd)) p.y = GetLineCount() - 1;
    return p;
}

void TVsTextEC::ScrollTopLine(int line_num) {
    if (!CheckView()) return;
    iView->SetTopLine(line_num);
    Refresh(0);
}

// ---- TWpfTextEdit

TWpfTextEdit::TWpfTextEdit(TWndHandle _wnd, void* _wndProc, bool clone) : TVsTextEC(_wnd, _wndProc, clone) {
    code = ecWpfEdit;
}

TWpfTextEdit::~TWpfTextEdit() { ResetView(); }

bool TWpfTextEdit::CheckView() {
    if (iView && iQvView) return true;
    const intptr_t ud = intptr_t(::GetWindowLongPtrW(H(wnd), GWLP_USERDATA));
    return ud && ChangeView(ud);
}

bool TWpfTextEdit::ChangeView(intptr_t viewPtr) {
    if (!LooksLikeObject(uintptr_t(viewPtr))) return false;
    IQvTextView* qv = QvTextViewOf(reinterpret_cast<IUnknown*>(viewPtr));
    if (!qv) return false;
    Release(iQvView);
    iQvView = qv;
    qvPtr = viewPtr;
    DropView();
    IUnknown* view = nullptr;
    if (FAILED(iQvView->GetView(&view)) || !view) return false;
    const bool ok = SUCCEEDED(view->QueryInterface(IID_IVsTextView, reinterpret_cast<void**>(&iView))) && iView;
    view->Release();
    if (!ok) iView = nullptr;
    return ok;
}

void TWpfTextEdit::ResetView() {
    qvPtr = 0;
    Release(iQvView);
    DropView();
}

int TWpfTextEdit::Zoom() {
    long percent = 100;
    if (!iQvView) return 100;
    if (FAILED(iQvView->GetZoom(&percent))) {
        ResetView();
        return 100;
    }
    return percent > 0 ? int(percent) : 100;
}

int TWpfTextEdit::GetLineHeight() {
    const int h = TVsTextEC::GetLineHeight();
    return Scaled(h, Zoom());
}

int TWpfTextEdit::GutterWidth() { return iQvView ? Scaled(37, Zoom()) : 37; }

TRect TWpfTextEdit::ClientRect() {
    long l = 0, t = 0, r = 0, b = 0;
    if (!CheckView()) return TEditCtrl::ClientRect();
    if (FAILED(iQvView->GetClientRect(&l, &t, &r, &b))) {
        ResetView();
        return TEditCtrl::ClientRect();
    }
    return {int(l), int(t), int(r), int(b)};
}

std::wstring TWpfTextEdit::GetConnStr() {
    if (!CheckView()) return {};
    BSTR b = nullptr;
    if (FAILED(iQvView->GetConnectionString(&b))) {
        ResetView();
        return {};
    }
    std::wstring s(b ? b : L"", b ? ::SysStringLen(b) : 0);
    ::SysFreeString(b);
    return s;
}

int TWpfTextEdit::GetTopRightOffset() {
    long px = 0;
    if (!iQvView) return 0;
    if (FAILED(iQvView->GetTopRightOffset(&px))) {
        ResetView();
        return 0;
    }
    return int(px);
}

TPoint TWpfTextEdit::GetCoord(int line_num, int line_pos) {
    POINT p{};
    if (!CheckView() || FAILED(iView->GetPointOfLineColumn(line_num, line_pos, &p))) return {0, 0};
    const TRect rc = ClientRect();
    return {int(p.x) + rc.left - GutterWidth(), int(p.y) + rc.top};
}

TPoint TWpfTextEdit::GetCaret() {
    long aL = 0, aC = 0, eL = 0, eC = 0;
    if (!CheckView() || FAILED(iView->GetSelection(&aL, &aC, &eL, &eC))) return {0, 0};
    return GetCoord(int(eL), int(eC));
}

void TWpfTextEdit::Append(int32_t v) {
    if (size_t(newCnt) < adBuf.size()) {
        if (adBuf[size_t(newCnt)] != v) {
            adBuf[size_t(newCnt)] = v;
            adChanged = true;
        }
    } else {
        adBuf.push_back(v);
        adChanged = true;
    }
    ++newCnt;
}

bool TWpfTextEdit::CheckAdornment(int code_, int color, int line_, int sPos, int ePos) const {
    const int32_t want[5] = {code_, color, line_, sPos, ePos};
    const int n = code_ > 1 ? 5 : 3;
    if (newCnt < n || size_t(newCnt) > adBuf.size()) return false;
    return std::equal(want, want + n, adBuf.begin() + (newCnt - n));
}

bool TWpfTextEdit::AddAdornment(int code_, int color, int line_, int sPos, int ePos, bool isHot) {
    if (!UseAdornments()) return false;
    if (code_ == 0) {
        adChanged = false;
        newCnt = 0;
        return true;
    }
    if (code_ == -1) {
        if (!(adChanged || adBuf.size() != size_t(newCnt)) || !CheckView()) return false;
        adBuf.resize(size_t(newCnt));
        BYTE accepted = 0;
        if (FAILED(iQvView->SetMarks(adBuf.empty() ? nullptr : adBuf.data(), int32_t(adBuf.size()), &accepted))) {
            ResetView();
            return false;
        }
        if (!accepted) adBuf.clear();
        return accepted != 0;
    }
    if (isHot && CheckAdornment(code_, color, line_, sPos, ePos)) return false;
    Append(code_);
    Append(color);
    Append(line_);
    if (code_ > 1) {
        Append(sPos);
        Append(ePos);
    }
    if (isHot) return AddAdornment(-1, 0, 0, 0, 0, false);
    return true;
}

} // namespace qv
