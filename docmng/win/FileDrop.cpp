#include "docmng/win/FileDrop.h"

#include <ole2.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>

namespace qv {

namespace {

// A data object that offers one HGLOBAL as CF_HDROP (a copy for each GetData, as the receiver
// frees what it gets).
class TDropData final : public IDataObject {
public:
    explicit TDropData(HGLOBAL block) : block_(block) {}
    ~TDropData() { ::GlobalFree(block_); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = --refs_;
        if (n == 0) delete this;
        return ULONG(n);
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (!f || !m) return E_INVALIDARG;
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        const SIZE_T n = ::GlobalSize(block_);
        HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, n);
        if (!copy) return E_OUTOFMEMORY;
        void *to = ::GlobalLock(copy), *from = ::GlobalLock(block_);
        if (to && from) std::memcpy(to, from, n);
        ::GlobalUnlock(block_);
        ::GlobalUnlock(copy);
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = copy;
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        return f && f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dir, IEnumFORMATETC** out) override {
        if (dir != DATADIR_GET) return E_NOTIMPL;
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return ::SHCreateStdEnumFmtEtc(1, &f, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    HGLOBAL block_;
    LONG refs_ = 1;
};

} // namespace

HGLOBAL MakeFileDropBlock(const std::wstring& fileName, POINT pt) {
    const SIZE_T bytes = sizeof(DROPFILES) + 12 + (fileName.size() + 2) * sizeof(wchar_t);
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, bytes);
    if (!h) return nullptr;
    auto* df = static_cast<DROPFILES*>(::GlobalLock(h));
    if (!df) {
        ::GlobalFree(h);
        return nullptr;
    }
    df->pFiles = 32;
    df->pt = pt;
    df->fNC = FALSE;
    df->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(df) + 32, fileName.data(), fileName.size() * sizeof(wchar_t));
    ::GlobalUnlock(h);
    return h;
}

bool DropFileOnWindow(HWND wnd, const std::wstring& fileName) {
    if (!wnd || !::IsWindow(wnd)) return false;
    HWND target = wnd;
    while (target && !(::GetWindowLongPtrW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) target = ::GetParent(target);
    IDropTarget* drop = nullptr;
    if (!target) {
        auto* unk = static_cast<IUnknown*>(::GetPropW(wnd, L"OleDropTargetInterface"));
        if (!unk || FAILED(unk->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(&drop))) || !drop)
            return false;
    }
    POINT pt{0, 0};
    ::ClientToScreen(wnd, &pt);
    if (target) {
        ::ScreenToClient(target, &pt);
        HGLOBAL block = MakeFileDropBlock(fileName, pt);
        if (!block) return false;
        ::SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0); // the receiver frees it
        return true;
    }
    HGLOBAL block = MakeFileDropBlock(fileName, pt);
    if (!block) {
        drop->Release();
        return false;
    }
    auto* data = new TDropData(block);
    const POINTL at{pt.x, pt.y};
    DWORD effect = DROPEFFECT_COPY;
    bool dropped = false;
    if (SUCCEEDED(drop->DragEnter(data, 0, at, &effect)) && (effect & DROPEFFECT_COPY)) {
        effect = DROPEFFECT_COPY;
        if (SUCCEEDED(drop->DragOver(0, at, &effect)) && (effect & DROPEFFECT_COPY)) {
            effect = DROPEFFECT_COPY;
            dropped = SUCCEEDED(drop->Drop(data, 0, at, &effect));
        } else {
            drop->DragLeave();
        }
    } else {
        drop->DragLeave();
    }
    data->Release();
    drop->Release();
    return dropped;
}

} // namespace qv
