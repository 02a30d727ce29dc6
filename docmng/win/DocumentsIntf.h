// How the document manager reaches the documents of a host program (the product's tabbed
// editor implements them; add-ins outside this system do for other hosts): COM interfaces whose
// methods return a status code (S_OK or a failure code; an exception inside a method becomes
// E_FAIL, and a failure makes the engine's caller raise) and pass their result in a last out
// parameter. Texts are BSTRs (an out BSTR belongs to the caller); Booleans are one byte; window
// handles are pointer-sized. Positions count from 1, in the host's tab order. A document never
// saved to a file has a file name whose name part begins with "~", kept until it is saved.
// The engine asks the document list for IqvDocuments and, on hosts that show one document at a
// time in one editor window, for IqvSingleEdit.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

namespace qv {

// {5B1E7A40-3C2D-4E9B-9B61-0D2A7C11D401}, {…402}, {…403}: shared with the add-ins.
inline constexpr GUID IID_IqvDocument = {0x5B1E7A40, 0x3C2D, 0x4E9B, {0x9B, 0x61, 0x0D, 0x2A, 0x7C, 0x11, 0xD4, 0x01}};
inline constexpr GUID IID_IqvDocuments = {0x5B1E7A40, 0x3C2D, 0x4E9B, {0x9B, 0x61, 0x0D, 0x2A, 0x7C, 0x11, 0xD4, 0x02}};
inline constexpr GUID IID_IqvSingleEdit = {
    0x5B1E7A40, 0x3C2D, 0x4E9B, {0x9B, 0x61, 0x0D, 0x2A, 0x7C, 0x11, 0xD4, 0x03}};

struct IqvDocument : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) = 0; // a new one: "~XXXXXXXX.sql", kept
    virtual HRESULT STDMETHODCALLTYPE GetCaption(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHandle(HWND* wnd) = 0;  // the editor window, 0 when none
    virtual HRESULT STDMETHODCALLTYPE GetSaved(BYTE* saved) = 0; // has no unsaved changes
    virtual HRESULT STDMETHODCALLTYPE SetText(BSTR text) = 0;    // filling an empty one leaves it unmodified
    virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetName(BSTR name) = 0; // new documents only
    virtual HRESULT STDMETHODCALLTYPE Activate() = 0;
    virtual HRESULT STDMETHODCALLTYPE Save() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0; // without asking
};

struct IqvDocuments : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OpenDocument(BSTR fileName, IqvDocument** doc) = 0; // also an open one
    virtual HRESULT STDMETHODCALLTYPE NewDocument(IqvDocument** doc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocument(int index, IqvDocument** doc) = 0;
};

struct IqvSingleEdit : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetCurrent(IqvDocument** doc) = 0;
};

// The kinds of the engine's DocumentManagerEntry (kind, argument).
enum TDocManagerKind {
    dmkCreateRestore = 0, // argument: IUnknown* of the document list
    dmkSaveAll = 1,       // argument 0 save, 1 with the save dialog (result 1: close refused), 2 the open ones
    dmkSaved = 2,         // argument: position
    dmkFree = 3,
    dmkCreate = 4,   // argument: as dmkCreateRestore, without restoring
    dmkJavaHost = 5, // argument 1: restore
    dmkLoaded = 6,   // argument: position
};

} // namespace qv
