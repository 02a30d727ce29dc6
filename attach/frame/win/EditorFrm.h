// The embeddable SQL editor frame: a borderless form of the forms layer inside a host window,
// holding one syntax memo that is attached to the engine as the target "Quorvane SDK", driven
// through IqvEditorControl. The frame counts its own references: one for its window and one for
// each the host holds; it frees itself when the last goes.
//
// The frame links nothing of the target layer: it attaches its memo through the AttachWindow
// export of the module it is linked into (the engine; without one the memo works alone, as the
// log says) and reaches its target only through the target window's messages
// (WM_APP_GETTARGETINTF answers the target's ITargetIntf).
#pragma once
#include <windows.h>

#include "attach/frame/ConnInfoItems.h"
#include "attach/frame/win/EditorControlIntf.h"
#include "ui/vcl/win/Forms.h"

namespace qv {

class TSubclass;
struct ITargetIntf;

class TqvEditorFrame : public TForm, public IqvEditorControl {
public:
    // The frame as a child of parentWindow, covering its client area.
    explicit TqvEditorFrame(HWND parentWindow);
    ~TqvEditorFrame() override;

    HWND Editor() const { return FEditor; }
    // Reads the target's connection information; its database kind picks the memo's lexer.
    void RefreshConnInfo();

    // IUnknown, IDispatch (no type information: names are not served)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    // IqvEditorControl
    HRESULT STDMETHODCALLTYPE UpdateBounds() override;
    HRESULT STDMETHODCALLTYPE GetEvents(IqvEditorControlEvents** events) override;
    HRESULT STDMETHODCALLTYPE SetEvents(IqvEditorControlEvents* events) override;
    HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE SetText(BSTR text) override;
    HRESULT STDMETHODCALLTYPE GetSelText(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE SetSelText(BSTR text) override;
    HRESULT STDMETHODCALLTYPE GetSelStart(LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetSelStart(LONG value) override;
    HRESULT STDMETHODCALLTYPE GetSelLength(LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetSelLength(LONG value) override;
    HRESULT STDMETHODCALLTYPE GetGutterVisible(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE SetGutterVisible(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE GetRightMarginVisible(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE SetRightMarginVisible(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE GetWordWrap(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE SetWordWrap(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE GetRulerVisible(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE SetRulerVisible(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE GetZoom(LONG* percent) override;
    HRESULT STDMETHODCALLTYPE SetZoom(LONG percent) override;
    HRESULT STDMETHODCALLTYPE GetModified(VARIANT_BOOL* value) override;
    HRESULT STDMETHODCALLTYPE SetModified(VARIANT_BOOL value) override;
    HRESULT STDMETHODCALLTYPE GetCaretPos(LONG* offset) override;
    HRESULT STDMETHODCALLTYPE SetCaretPos(LONG offset) override;
    HRESULT STDMETHODCALLTYPE PosToCaret(LONG offset, LONG* column, LONG* line) override;
    HRESULT STDMETHODCALLTYPE IsEditorCommandEnabled(LONG command, VARIANT_BOOL* enabled) override;
    HRESULT STDMETHODCALLTYPE ExecEditorCommand(LONG command) override;
    HRESULT STDMETHODCALLTYPE GetConnInfo(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE SetConnInfo(BSTR text) override;
    HRESULT STDMETHODCALLTYPE GetCurrentDb(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE ChangeDatabase(BSTR name) override;
    HRESULT STDMETHODCALLTYPE GetObjectList(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetConnUserName(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE GetSessionId(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE SetConnection(LONG dbType, LONG dcType, LONG_PTR handle, VARIANT_BOOL* ok) override;
    HRESULT STDMETHODCALLTYPE IsCommandEnabled(LONG command, VARIANT_BOOL* enabled) override;
    HRESULT STDMETHODCALLTYPE ExecCommand(LONG command) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& m) override;

private:
    HWND FEditor = nullptr;
    TSubclass* FEditorProc = nullptr; // the memo's messages come here after its own procedure
    TConnInfoItems FConnInfo;
    IqvEditorControlEvents* FEvents = nullptr;
    LONG FRefCount = 0;
    bool FForcedModified = false;
    bool FAttached = false;

    void AttachToEngine();
    void EditorMessage(UINT msg, WPARAM wp, LPARAM lp);
    // The target's interface with a reference for the caller; nullptr when the memo is no target.
    ITargetIntf* Target() const;
    void Notify(HRESULT (STDMETHODCALLTYPE IqvEditorControlEvents::*event)());
    template <class F>
    HRESULT Safe(const wchar_t* method, F body);
};

// What the engine's export qvCreateEditor does: the frame inside parentWindow, with one
// reference for the caller; nullptr when it cannot be made.
IqvEditorControl* CreateEditorFrame(HWND parentWindow);
// Frames alive in this module (for tests of the reference counting).
int LiveEditorFrames();

} // namespace qv
