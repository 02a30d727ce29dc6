#include "ui/vcl/win/OleDragDrop.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <memory>

#include "foundation/Errors.h"

namespace qv {

bool EnsureOle() {
    thread_local bool done = false, ok = false;
    if (!done) {
        const HRESULT hr = ::OleInitialize(nullptr);
        ok = SUCCEEDED(hr);
        done = true;
    }
    return ok;
}

HGLOBAL MakeFileDropBlock(const std::vector<std::wstring>& files, POINT pt) {
    SIZE_T chars = 1;
    for (const std::wstring& f : files) chars += f.size() + 1;
    // The names follow a 32-byte header, as the shell's own blocks have them.
    constexpr SIZE_T kHeader = 32;
    static_assert(sizeof(DROPFILES) <= kHeader);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, kHeader + chars * sizeof(wchar_t));
    if (!h) return nullptr;
    auto* df = static_cast<DROPFILES*>(::GlobalLock(h));
    if (!df) {
        ::GlobalFree(h);
        return nullptr;
    }
    df->pFiles = DWORD(kHeader);
    df->pt = pt;
    df->fNC = FALSE;
    df->fWide = TRUE;
    auto* to = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + kHeader);
    for (const std::wstring& f : files) {
        std::memcpy(to, f.data(), f.size() * sizeof(wchar_t));
        to += f.size() + 1;
    }
    ::GlobalUnlock(h);
    return h;
}

std::vector<std::wstring> ReadFileDropBlock(const void* block, SIZE_T size) {
    std::vector<std::wstring> names;
    if (!block || size < sizeof(DROPFILES)) return names;
    const auto* df = static_cast<const DROPFILES*>(block);
    const char* base = static_cast<const char*>(block);
    SIZE_T at = df->pFiles;
    if (df->fWide) {
        while (at + sizeof(wchar_t) <= size) {
            const auto* p = reinterpret_cast<const wchar_t*>(base + at);
            SIZE_T n = 0;
            while (at + (n + 1) * sizeof(wchar_t) <= size && p[n]) ++n;
            if (n == 0 || at + (n + 1) * sizeof(wchar_t) > size) break; // the empty name, or no end
            names.emplace_back(p, n);
            at += (n + 1) * sizeof(wchar_t);
        }
        return names;
    }
    while (at < size) {
        const char* p = base + at;
        SIZE_T n = 0;
        while (at + n < size && p[n]) ++n;
        if (n == 0 || at + n >= size) break;
        const int w = ::MultiByteToWideChar(CP_ACP, 0, p, int(n), nullptr, 0);
        std::wstring name(std::size_t(w), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, p, int(n), name.data(), w);
        names.push_back(std::move(name));
        at += n + 1;
    }
    return names;
}

HGLOBAL MakeTextBlock(const std::wstring& text, bool unicode) {
    if (unicode) {
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, (text.size() + 1) * sizeof(wchar_t));
        if (!h) return nullptr;
        if (void* p = ::GlobalLock(h)) {
            std::memcpy(p, text.data(), text.size() * sizeof(wchar_t));
            ::GlobalUnlock(h);
        }
        return h;
    }
    const int n = text.empty()
                      ? 0
                      : ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, SIZE_T(n) + 1);
    if (!h) return nullptr;
    if (auto* p = static_cast<char*>(::GlobalLock(h))) {
        if (n) ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), p, n, nullptr, nullptr);
        ::GlobalUnlock(h);
    }
    return h;
}

bool DataOffers(IDataObject* data, CLIPFORMAT format) {
    if (!data) return false;
    FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&f) == S_OK;
}

bool DroppedFiles(IDataObject* data, std::vector<std::wstring>& files) {
    files.clear();
    if (!data) return false;
    IEnumFORMATETC* en = nullptr;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, &en)) || !en) return false;
    FORMATETC f{};
    bool found = false;
    ULONG got = 0;
    while (!found && en->Next(1, &f, &got) == S_OK && got == 1) {
        if (f.ptd) ::CoTaskMemFree(f.ptd);
        found = f.cfFormat == CF_HDROP && (f.tymed & TYMED_HGLOBAL);
    }
    en->Release();
    if (!found) return false;
    FORMATETC want{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    if (data->GetData(&want, &m) != S_OK) return false;
    bool ok = false;
    if (m.tymed == TYMED_HGLOBAL && m.hGlobal) {
        if (const void* p = ::GlobalLock(m.hGlobal)) {
            files = ReadFileDropBlock(p, ::GlobalSize(m.hGlobal));
            ::GlobalUnlock(m.hGlobal);
            ok = true;
        }
    }
    ::ReleaseStgMedium(&m);
    return ok;
}

// ---- the data object ----

TOleDataObject::TOleDataObject(std::vector<CLIPFORMAT> formats, TRender render)
    : FFormats(std::move(formats)), FRender(std::move(render)) {}

TOleDataObject::~TOleDataObject() = default;

HRESULT TOleDataObject::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG TOleDataObject::AddRef() { return ULONG(::InterlockedIncrement(&FRefs)); }

ULONG TOleDataObject::Release() {
    const LONG n = ::InterlockedDecrement(&FRefs);
    if (n == 0) delete this;
    return ULONG(n);
}

HRESULT TOleDataObject::QueryGetData(FORMATETC* f) {
    if (!f || f->dwAspect != DVASPECT_CONTENT || !(f->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    for (CLIPFORMAT c : FFormats)
        if (c == f->cfFormat) return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TOleDataObject::GetData(FORMATETC* f, STGMEDIUM* m) {
    if (!f || !m) return E_INVALIDARG;
    if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
    HGLOBAL block = nullptr;
    const HRESULT hr = GuardBoundary(
        E_UNEXPECTED, [] { return std::wstring(L"TOleDataObject.GetData"); },
        [&] { return FRender ? FRender(f->cfFormat, block) : E_NOTIMPL; });
    if (!block) return FAILED(hr) ? hr : DV_E_FORMATETC;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = block;
    m->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT TOleDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TOleDataObject::EnumFormatEtc(DWORD dir, IEnumFORMATETC** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (dir != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> list;
    for (CLIPFORMAT c : FFormats) list.push_back(FORMATETC{c, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    return ::SHCreateStdEnumFmtEtc(UINT(list.size()), list.data(), out);
}

TOleDataObject* NewBlockDataObject(CLIPFORMAT format, HGLOBAL block) {
    std::shared_ptr<void> held(block, [](void* h) { ::GlobalFree(h); });
    return new TOleDataObject({format}, [held](CLIPFORMAT, HGLOBAL& out) -> HRESULT {
        const SIZE_T n = ::GlobalSize(held.get());
        HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, n);
        if (!copy) return E_OUTOFMEMORY;
        void *to = ::GlobalLock(copy), *from = ::GlobalLock(held.get());
        if (to && from) std::memcpy(to, from, n);
        ::GlobalUnlock(held.get());
        ::GlobalUnlock(copy);
        out = copy;
        return S_OK;
    });
}

// ---- the drop target ----

bool TOleDropTarget::Register(HWND wnd) {
    Revoke();
    if (!wnd || !EnsureOle()) return false;
    if (FAILED(::RegisterDragDrop(wnd, this))) return false;
    FWnd = wnd;
    return true;
}

void TOleDropTarget::Revoke() {
    if (FData) {
        FData->Release();
        FData = nullptr;
    }
    if (!FWnd) return;
    HWND w = FWnd;
    FWnd = nullptr;
    ::RevokeDragDrop(w);
}

void FreeDropTarget(TOleDropTarget*& target) {
    if (!target) return;
    TOleDropTarget* t = target;
    target = nullptr;
    t->OnDragOver = nullptr;
    t->OnDragLeave = nullptr;
    t->OnDrop = nullptr;
    t->Revoke();
    t->Release();
}

HRESULT TOleDropTarget::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG TOleDropTarget::AddRef() { return ULONG(::InterlockedIncrement(&FRefs)); }

ULONG TOleDropTarget::Release() {
    const LONG n = ::InterlockedDecrement(&FRefs);
    if (n == 0) delete this;
    return ULONG(n);
}

DWORD TOleDropTarget::Ask(IDataObject* data, DWORD keys, POINTL pt, DWORD allowed) {
    if (!OnDragOver || !FWnd || !data) return DROPEFFECT_NONE;
    POINT c{pt.x, pt.y};
    ::ScreenToClient(FWnd, &c);
    const DWORD e = GuardBoundary(
        DWORD(DROPEFFECT_NONE), [] { return std::wstring(L"TOleDropTarget.DragOver"); },
        [&] { return OnDragOver(data, keys, c, allowed); });
    return e & allowed;
}

HRESULT TOleDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    if (FData) FData->Release();
    FData = data;
    if (FData) FData->AddRef();
    *effect = Ask(data, keys, pt, *effect);
    return S_OK;
}

HRESULT TOleDropTarget::DragOver(DWORD keys, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    *effect = Ask(FData, keys, pt, *effect);
    return S_OK;
}

HRESULT TOleDropTarget::DragLeave() {
    if (FData) {
        FData->Release();
        FData = nullptr;
    }
    if (OnDragLeave) GuardBoundary([] { return std::wstring(L"TOleDropTarget.DragLeave"); }, [&] { OnDragLeave(); });
    return S_OK;
}

HRESULT TOleDropTarget::Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) {
    if (!effect) return E_INVALIDARG;
    if (FData) {
        FData->Release();
        FData = nullptr;
    }
    // The drop is asked once more where it lands; a refusal there drops nothing.
    const DWORD e = Ask(data, keys, pt, *effect);
    *effect = e;
    if (e == DROPEFFECT_NONE) {
        if (OnDragLeave)
            GuardBoundary([] { return std::wstring(L"TOleDropTarget.DragLeave"); }, [&] { OnDragLeave(); });
        return S_OK;
    }
    if (OnDrop && FWnd) {
        POINT c{pt.x, pt.y};
        ::ScreenToClient(FWnd, &c);
        // The callbacks may free the window (and so revoke this target): it lives to the end.
        AddRef();
        GuardBoundary([] { return std::wstring(L"TOleDropTarget.Drop"); }, [&] { OnDrop(data, keys, c, e); });
        Release();
    }
    return S_OK;
}

// ---- the drag ----

namespace {

class TDropSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDropSource) {
            *out = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(::InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = ::InterlockedDecrement(&refs);
        if (n == 0) delete this;
        return ULONG(n);
    }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    LONG refs = 1;
};

} // namespace

DWORD RunOleDrag(IDataObject* data, DWORD allowed) {
    if (!data || !EnsureOle()) return DROPEFFECT_NONE;
    auto* src = new TDropSource;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = ::DoDragDrop(data, src, allowed, &effect);
    src->Release();
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

} // namespace qv
