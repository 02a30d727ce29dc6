// How the document manager reaches the documents of a host program (the product's tabbed
// editor implements both): COM-style interfaces whose methods return a status code (S_OK or a
// failure code; an exception inside a method becomes E_FAIL) and pass results in out
// parameters. Texts are BSTRs; an out BSTR belongs to the caller. Positions count from 1.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

namespace qv {

struct IqvDocument : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) = 0; // a new one: "~XXXXXXXX.sql", kept
    virtual HRESULT STDMETHODCALLTYPE GetCaption(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEditorWnd(HWND* wnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsSaved(BOOL* saved) = 0; // has a file and is not modified
    virtual HRESULT STDMETHODCALLTYPE SetText(BSTR text) = 0;   // filling an empty one leaves it unmodified
    virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDisplayName(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDisplayName(BSTR name) = 0; // new documents only
    virtual HRESULT STDMETHODCALLTYPE Activate() = 0;
    virtual HRESULT STDMETHODCALLTYPE Save() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0; // without asking
};

struct IqvDocuments : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE OpenDocument(BSTR fileName, IqvDocument** doc) = 0;
    virtual HRESULT STDMETHODCALLTYPE NewDocument(IqvDocument** doc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCount(int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocument(int index, IqvDocument** doc) = 0;
};

// The kinds of the engine's DocumentManagerEntry (kind, argument).
enum TDocManagerKind {
    dmkCreateRestore = 0, // argument: IqvDocuments*
    dmkSaveAll = 1,       // argument 1: with the save dialog; result 1: cancelled
    dmkSaved = 2,         // argument: position
    dmkFree = 3,
    dmkCreate = 4, // argument: IqvDocuments*, without restoring
    dmkLoaded = 6, // argument: position
};

} // namespace qv
