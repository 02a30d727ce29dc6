#include "tools/eclipsebridge/EclipseBridge.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// The plug-in's view of the record (64-bit offsets; the natural layout on 32-bit).
struct TRecord {
    HWND wnd;
    int32_t cmd;
    uintptr_t par1, par2;
    int32_t result, val3, val4;
};

const wchar_t* const kProp = L"QV.ECLIPSE.MSG";
const wchar_t* const kSelf = L"QvEclipseBridgeStandIn";

} // namespace

TEclipseBridgeStandIn::TEclipseBridgeStandIn(HWND root) {
    wnd_ = ::CreateWindowExW(0, L"Static", L"QV.ECLIPSE.SHELL", WS_CHILD, 0, 0, 1, 1, root, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
    ::SetPropW(wnd_, kSelf, reinterpret_cast<HANDLE>(this));
    old_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
}

TEclipseBridgeStandIn::~TEclipseBridgeStandIn() {
    ::RemovePropW(wnd_, kSelf);
    ::RemovePropW(wnd_, kProp);
    ::DestroyWindow(wnd_);
}

HWND TEclipseBridgeStandIn::RecordWindowNow() const {
    auto* r = static_cast<TRecord*>(::GetPropW(wnd_, kProp));
    return r ? r->wnd : nullptr;
}

LRESULT CALLBACK TEclipseBridgeStandIn::Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<TEclipseBridgeStandIn*>(::GetPropW(w, kSelf));
    if (self && m == WM_CONTEXTMENU && reinterpret_cast<HWND>(wp) == w) {
        if (auto* rec = static_cast<uint8_t*>(::GetPropW(w, kProp))) self->Serve(rec);
        return 0;
    }
    return self ? ::CallWindowProcW(self->old_, w, m, wp, lp) : ::DefWindowProcW(w, m, wp, lp);
}

int TEclipseBridgeStandIn::LineCount() const { return int(std::count(text.begin(), text.end(), L'\n')) + 1; }
int TEclipseBridgeStandIn::LineStart(int line) const {
    int pos = 0;
    for (int l = 0; l < line && pos <= int(text.size()); ++l) {
        const auto lf = text.find(L'\n', size_t(pos));
        if (lf == std::wstring::npos) return int(text.size());
        pos = int(lf) + 1;
    }
    return pos;
}
int TEclipseBridgeStandIn::LineLen(int line) const {
    const int s = LineStart(line);
    const auto lf = text.find(L'\n', size_t(s));
    return (lf == std::wstring::npos ? int(text.size()) : int(lf)) - s;
}
int TEclipseBridgeStandIn::LineOf(int pos) const {
    return int(std::count(text.begin(), text.begin() + std::clamp(pos, 0, int(text.size())), L'\n'));
}

void TEclipseBridgeStandIn::Serve(uint8_t* raw) {
    TRecord& r = *reinterpret_cast<TRecord*>(raw);
    commands.push_back(r.cmd);
    windowsSeen.push_back(r.wnd);
    if (!r.wnd && hostsDocuments) return ServeDocument(&r);
    if (!editors.count(r.wnd)) return; // not a window the plug-in drives: result stays 0
    const int p1 = int(intptr_t(r.par1)), p2 = int(intptr_t(r.par2));
    switch (r.cmd) {
        case 0:
            r.result = 1;
            break;
        case 1:
            r.par1 = uintptr_t(selStart);
            r.par2 = uintptr_t(selEnd);
            r.val3 = LineOf(selStart);
            r.val4 = LineOf(selEnd);
            r.result = selStart;
            break;
        case 2:
            selStart = p1;
            selEnd = p2;
            break;
        case 3:
            text.erase(size_t(std::min(p1, p2)), size_t(std::abs(p2 - p1)));
            selStart = selEnd = std::min(p1, p2);
            break;
        case 4:
            r.result = LineCount();
            break;
        case 5:
            r.result = lineHeight;
            break;
        case 6:
            r.result = LineLen(p1);
            break;
        case 7:
            r.result = LineOf(p1);
            break;
        case 8:
            r.result = LineStart(p1);
            break;
        case 9: {
            const std::wstring ln = text.substr(size_t(LineStart(p2)), size_t(LineLen(p2)));
            std::string a(size_t(r.val3), '\0');
            const int n =
                ::WideCharToMultiByte(CP_ACP, 0, ln.c_str(), int(ln.size()), a.data(), int(a.size()), nullptr, nullptr);
            std::memcpy(reinterpret_cast<char*>(r.par1), a.data(), size_t(std::max(0, std::min(n, r.val3))));
            break;
        }
        case 12: {
            lastPut.assign(reinterpret_cast<const char*>(r.par1), r.par2);
            std::wstring w(lastPut.size(), L'\0');
            w.resize(
                size_t(::MultiByteToWideChar(CP_ACP, 0, lastPut.data(), int(lastPut.size()), w.data(), int(w.size()))));
            const int a = std::min(selStart, selEnd), b = std::max(selStart, selEnd);
            text.replace(size_t(a), size_t(b - a), w);
            selStart = selEnd = a + int(w.size());
            break;
        }
        case 13: {
            const int line = LineOf(p1);
            r.val3 = 4 + 8 * (p1 - LineStart(line));
            r.val4 = (line - topLine) * lineHeight;
            break;
        }
        case 14: {
            const int line = std::clamp(p2 / lineHeight + topLine, 0, LineCount() - 1);
            const int col = std::clamp((p1 - 4) / 8, 0, LineLen(line));
            r.par1 = uintptr_t(LineStart(line) + col);
            r.par2 = uintptr_t(line);
            break;
        }
        case 15:
            topLine = p1;
            break;
        default:
            break;
    }
}

void TEclipseBridgeStandIn::ServeDocument(void* raw) {
    TRecord& r = *static_cast<TRecord*>(raw);
    const auto* data = reinterpret_cast<const wchar_t*>(r.par1);
    const int len = int(intptr_t(r.par2));
    switch (r.cmd) {
        case 100:
            r.result = int(docs.size());
            return;
        case 101:
            docs.push_back({});
            r.result = active = int(docs.size());
            return;
        case 102: {
            const std::wstring f(data, size_t(len));
            for (size_t i = 0; i < docs.size(); ++i)
                if (docs[i].file == f) {
                    r.result = active = int(i) + 1;
                    return;
                }
            docs.push_back({f});
            r.result = active = int(docs.size());
            return;
        }
        default:
            break;
    }
    const int k = r.cmd >> 16, pos = r.cmd & 0xFFFF;
    if (pos < 1 || size_t(pos) > docs.size()) return;
    TDoc& d = docs[size_t(pos - 1)];
    switch (k) {
        case 1:
            ++d.activated;
            active = pos;
            break;
        case 2:
            r.result = int(intptr_t(d.handle));
            break;
        case 3:
            r.result = d.saved ? 1 : 0;
            break;
        case 4:
            ++d.savedCalls;
            d.saved = true;
            break;
        case 5:
            d.text.assign(data, size_t(len));
            break;
        case 6: {
            const size_t n = std::min(d.file.size(), size_t(len));
            std::memcpy(reinterpret_cast<wchar_t*>(r.par1), d.file.data(), n * sizeof(wchar_t));
            r.result = int(d.file.size()); // what the host wrote, or would have: the caller cuts
            break;
        }
        case 7:
            ++d.closed;
            break;
        default:
            break;
    }
}

} // namespace qv
