// The COM interfaces of the embeddable SQL editor: IqvEditorControl, through which a host
// drives the frame, and IqvEditorControlEvents, which the host implements to hear from it.
// Both derive from IDispatch; their methods are called through the vtable (the frame answers
// no type information). Every method returns S_OK, or the failure code of what went wrong;
// out parameters are cleared first. Strings are BSTRs; those handed out belong to the caller.
#pragma once
#include <windows.h>
#include <oaidl.h>

namespace qv {

// {C1F6A0D2-7B3E-4E59-9A41-5D2E8F0B7C11}
extern const IID IID_IqvEditorControl;
// {C1F6A0D2-7B3E-4E59-9A41-5D2E8F0B7C12}
extern const IID IID_IqvEditorControlEvents;

struct IqvEditorControlEvents : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE OnTextChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnSelectionChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnConnectionChanged() = 0;
};

struct IqvEditorControl : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE UpdateBounds() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetEvents(IqvEditorControlEvents** events) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetEvents(IqvEditorControlEvents* events) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetText(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelText(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSelText(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelStart(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSelStart(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSelLength(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSelLength(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGutterVisible(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGutterVisible(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRightMarginVisible(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRightMarginVisible(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWordWrap(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWordWrap(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRulerVisible(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRulerVisible(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetZoom(LONG* percent) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetZoom(LONG percent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetModified(VARIANT_BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetModified(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCaretPos(LONG* offset) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCaretPos(LONG offset) = 0;
    virtual HRESULT STDMETHODCALLTYPE PosToCaret(LONG offset, LONG* column, LONG* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEditorCommandEnabled(LONG command, VARIANT_BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecEditorCommand(LONG command) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnInfo(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetConnInfo(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentDb(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE ChangeDatabase(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetObjectList(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnUserName(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSessionId(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetConnection(LONG dbType, LONG dcType, LONG_PTR handle, VARIANT_BOOL* ok) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsCommandEnabled(LONG command, VARIANT_BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecCommand(LONG command) = 0;
};

} // namespace qv
