#include "tools/asestandin/AseStandIn.h"

#include <algorithm>

namespace qv {

HRESULT TAseStandIn::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IAseEditor)) {
        *out = static_cast<IAseEditor*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

int TAseStandIn::LineCountOf() const { return int(std::count(text.begin(), text.end(), L'\n')) + 1; }
int TAseStandIn::StartOf(int line) const {
    size_t pos = 0;
    for (int l = 0; l < line; ++l) {
        const auto lf = text.find(L'\n', pos);
        if (lf == std::wstring::npos) return int(text.size());
        pos = lf + 1;
    }
    return int(pos);
}
int TAseStandIn::LenOf(int line) const {
    const int s = StartOf(line);
    const auto lf = text.find(L'\n', size_t(s));
    return (lf == std::wstring::npos ? int(text.size()) : int(lf)) - s;
}
int TAseStandIn::LineOf(int pos) const {
    return int(std::count(text.begin(), text.begin() + std::clamp(pos, 0, int(text.size())), L'\n'));
}

HRESULT TAseStandIn::IsEditor(HWND wnd, BYTE* flag) {
    if (failMethod == 1) return E_FAIL;
    *flag = editors.count(wnd) ? 1 : 0;
    return S_OK;
}
HRESULT TAseStandIn::GetSelection(HWND wnd, TEditPos* pos, int* unused) {
    if (!Serves(wnd, 2)) return E_FAIL;
    *pos = TEditPos{selStart, LineOf(selStart), selEnd, LineOf(selEnd)};
    *unused = 0;
    return S_OK;
}
HRESULT TAseStandIn::SetSelection(HWND wnd, int s, int e) {
    if (!Serves(wnd, 3)) return E_FAIL;
    selStart = s;
    selEnd = e;
    return S_OK;
}
HRESULT TAseStandIn::LineCount(HWND wnd, int* n) {
    if (!Serves(wnd, 4)) return E_FAIL;
    *n = LineCountOf();
    return S_OK;
}
HRESULT TAseStandIn::LineHeight(HWND wnd, int* h) {
    if (!Serves(wnd, 5)) return E_FAIL;
    *h = lineHeight;
    return S_OK;
}
HRESULT TAseStandIn::LineLength(HWND wnd, int line, int* n) {
    if (!Serves(wnd, 6)) return E_FAIL;
    *n = LenOf(line);
    return S_OK;
}
HRESULT TAseStandIn::LineStart(HWND wnd, int line, int* pos) {
    if (!Serves(wnd, 7)) return E_FAIL;
    *pos = StartOf(line);
    return S_OK;
}
HRESULT TAseStandIn::LineOfPos(HWND wnd, int pos, int* line) {
    if (!Serves(wnd, 8)) return E_FAIL;
    *line = LineOf(pos);
    return S_OK;
}
HRESULT TAseStandIn::LineText(HWND wnd, int line, wchar_t* buf, int chars) {
    if (!Serves(wnd, 9)) return E_FAIL;
    const std::wstring l = text.substr(size_t(StartOf(line)), size_t(LenOf(line)));
    std::copy_n(l.begin(), std::min<size_t>(l.size(), size_t(chars)), buf);
    return S_OK;
}
HRESULT TAseStandIn::TextLength(HWND wnd, int* n) {
    if (!Serves(wnd, 10)) return E_FAIL;
    *n = int(text.size());
    return S_OK;
}
HRESULT TAseStandIn::WholeText(HWND wnd, wchar_t* buf, int chars) {
    if (!Serves(wnd, 11)) return E_FAIL;
    std::copy_n(text.begin(), std::min<size_t>(text.size(), size_t(chars)), buf);
    return S_OK;
}
HRESULT TAseStandIn::PutText(HWND wnd, BSTR t) {
    if (!Serves(wnd, 12)) return E_FAIL;
    const std::wstring w(t ? t : L"", t ? ::SysStringLen(t) : 0);
    const int a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
    text.replace(size_t(a), size_t(b - a), w);
    selStart = selEnd = a + int(w.size());
    return S_OK;
}
HRESULT TAseStandIn::Coord(HWND wnd, int pos, POINT* pt) {
    if (!Serves(wnd, 13)) return E_FAIL;
    const int line = LineOf(pos);
    *pt = POINT{30 + 7 * (pos - StartOf(line)), (line - topLine) * lineHeight};
    return S_OK;
}
HRESULT TAseStandIn::PlaceAt(HWND wnd, int x, int y, POINT* place) {
    if (!Serves(wnd, 14)) return E_FAIL;
    const int line = std::clamp(y / lineHeight + topLine, 0, LineCountOf() - 1);
    *place = POINT{StartOf(line) + std::clamp((x - 30) / 7, 0, LenOf(line)), line};
    return S_OK;
}
HRESULT TAseStandIn::Scroll(HWND wnd, int line) {
    if (!Serves(wnd, 15)) return E_FAIL;
    topLine = line;
    return S_OK;
}

} // namespace qv
