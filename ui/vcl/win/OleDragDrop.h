// OLE drag and drop for the controls of the layer: a data object whose formats a callback
// renders, the drop source of a drag made with the left mouse button, a drop target that passes
// each step to callbacks, and the file-drop block (CF_HDROP) written and read.
//
// All of it runs on the thread that owns the windows; OLE is initialised there on first use.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {

// OleInitialize on the calling thread, once (the host may have done it already); false when
// the thread's apartment forbids it.
bool EnsureOle();

// The shell's drop block of the names dropped at pt: the DROPFILES header with the wide flag
// (32 bytes, the names at its offset 32), each UTF-16 name ended by a zero and one more zero, in movable shareable zeroed memory;
// nullptr when it cannot be had.
HGLOBAL MakeFileDropBlock(const std::vector<std::wstring>& files, POINT pt = POINT{0, 0});
// The names of a drop block, wide or ANSI by its header's flag (never past size bytes).
std::vector<std::wstring> ReadFileDropBlock(const void* block, SIZE_T size);
// A text as a zero-ended global block: UTF-16 (CF_UNICODETEXT) or in the ANSI code page (CF_TEXT).
HGLOBAL MakeTextBlock(const std::wstring& text, bool unicode);

// Whether a data object offers the format in global memory (its answer to QueryGetData).
bool DataOffers(IDataObject* data, CLIPFORMAT format);
// The names of a data object's CF_HDROP, found by enumerating its formats (false: none offered
// or the data could not be had).
bool DroppedFiles(IDataObject* data, std::vector<std::wstring>& files);

// A data object over a fixed list of formats, each in global memory with the content aspect.
// Render builds the block of one of them on each GetData (the receiver frees what it gets); an
// empty Render result refuses the data with its HRESULT. The format enumerator is the
// system's standard one over the list. Reference counted; made with one reference.
class TOleDataObject : public IDataObject {
public:
    using TRender = std::function<HRESULT(CLIPFORMAT format, HGLOBAL& block)>;
    TOleDataObject(std::vector<CLIPFORMAT> formats, TRender render);
    virtual ~TOleDataObject();
    TOleDataObject(const TOleDataObject&) = delete;
    TOleDataObject& operator=(const TOleDataObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dir, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    const std::vector<CLIPFORMAT>& Formats() const { return FFormats; }

private:
    std::vector<CLIPFORMAT> FFormats;
    TRender FRender;
    LONG FRefs = 1;
};

// A data object that hands out copies of one block in one format (it owns the block).
TOleDataObject* NewBlockDataObject(CLIPFORMAT format, HGLOBAL block);

// The drop target of one window: each step asks the callbacks (none set: refused). The effect
// in and out is the drop effect; keys are the MK_ flags; the point is in the window's client
// coordinates. Registered with OLE by Register and revoked by Revoke (or when freed).
class TOleDropTarget final : public IDropTarget {
public:
    // Enter and over share one callback: the effect to give (DROPEFFECT_NONE refuses).
    std::function<DWORD(IDataObject* data, DWORD keys, POINT client, DWORD allowed)> OnDragOver;
    std::function<void()> OnDragLeave;
    std::function<void(IDataObject* data, DWORD keys, POINT client, DWORD effect)> OnDrop;

    TOleDropTarget() = default;
    TOleDropTarget(const TOleDropTarget&) = delete;
    TOleDropTarget& operator=(const TOleDropTarget&) = delete;
    bool Register(HWND wnd);
    void Revoke();
    HWND Window() const { return FWnd; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;

private:
    ~TOleDropTarget() { Revoke(); }
    DWORD Ask(IDataObject* data, DWORD keys, POINTL pt, DWORD allowed);
    HWND FWnd = nullptr;
    IDataObject* FData = nullptr; // the data of the drag in progress (held)
    LONG FRefs = 1;
};
// Frees a target made with new (revoking it): its last reference goes.
void FreeDropTarget(TOleDropTarget*& target);

// Runs the drag of data with the left button (held now) until it is let go or Esc is pressed:
// the effect the target chose, DROPEFFECT_NONE when the drag was cancelled or refused.
DWORD RunOleDrag(IDataObject* data, DWORD allowed);

} // namespace qv
