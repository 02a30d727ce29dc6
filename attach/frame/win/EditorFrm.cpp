#include "attach/frame/win/EditorFrm.h"

#include <algorithm>
#include <atomic>
#include <richedit.h>
#include <string>

#include "Scintilla.h"
#include "attach/win/TargetIntf.h"
#include "attach/win/TargetManager.h" // the target window's messages
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/win/Subclass.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

// {C1F6A0D2-7B3E-4E59-9A41-5D2E8F0B7C11}
const IID IID_IqvEditorControl = {0xC1F6A0D2, 0x7B3E, 0x4E59, {0x9A, 0x41, 0x5D, 0x2E, 0x8F, 0x0B, 0x7C, 0x11}};
// {C1F6A0D2-7B3E-4E59-9A41-5D2E8F0B7C12}
const IID IID_IqvEditorControlEvents = {0xC1F6A0D2, 0x7B3E, 0x4E59, {0x9A, 0x41, 0x5D, 0x2E, 0x8F, 0x0B, 0x7C, 0x12}};

namespace {

std::atomic<int> gLiveFrames{0};

const wchar_t* kTargetName = L"Quorvane SDK";
const wchar_t* kFormProp = L"Subclass.Form";
constexpr int kRightMargin = 80;

using TAttachWindow = void* (*)(HWND wnd, const uint32_t* pConn, const wchar_t* trgName);

HMODULE OwnModule() {
    HMODULE m = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&CreateEditorFrame), &m);
    return m;
}

BSTR Bstr(const std::wstring& s) { return ::SysAllocStringLen(s.data(), UINT(s.size())); }
std::wstring FromBstr(BSTR b) { return b ? std::wstring(b, ::SysStringLen(b)) : std::wstring(); }
VARIANT_BOOL VBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The memo's messages after its own procedure (and those before ours) handled them.
class TEditorProc : public TSubclass {
public:
    TEditorProc(HWND memo, TqvEditorFrame& frame, void (TqvEditorFrame::*onMessage)(UINT, WPARAM, LPARAM))
        : TSubclass(memo, false), FFrame(frame), FOn(onMessage) {
        SetSubclassed(true);
    }
    LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
        const LRESULT r = WndProcPrev(msg, wp, lp);
        if (msg == WM_NCDESTROY) {
            SetSubclassed(false);
            return r;
        }
        (FFrame.*FOn)(msg, wp, lp);
        return r;
    }

private:
    TqvEditorFrame& FFrame;
    void (TqvEditorFrame::*FOn)(UINT, WPARAM, LPARAM);
};

} // namespace

TqvEditorFrame::TqvEditorFrame(HWND parentWindow) : TForm(nullptr) {
    ++gLiveFrames;
    FParentWindow = parentWindow;
    SetBorderStyle(bsNone);
    FVisible = true; // shown inside its host from the start
    RECT rc{0, 0, 0, 0};
    ::GetClientRect(parentWindow, &rc);
    SetBounds(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

TqvEditorFrame::~TqvEditorFrame() {
    if (FEvents) FEvents->Release();
    delete FEditorProc;
    --gLiveFrames;
}

void TqvEditorFrame::CreateParams(TCreateParams& p) {
    TForm::CreateParams(p);
    p.Style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE;
    p.ExStyle = WS_EX_CONTROLPARENT;
}

void TqvEditorFrame::CreateWnd() {
    TForm::CreateWnd();
    AddRef(); // the window's reference, dropped when it is destroyed
    ::SetPropW(Handle(), kFormProp, static_cast<TCustomForm*>(this));
    RegisterSynMemoClasses();
    RECT rc;
    ::GetClientRect(Handle(), &rc);
    FEditor = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                rc.right, rc.bottom, Handle(), nullptr, OwnModule(), nullptr);
    if (!FEditor) {
        LogWrite(L"Editor frame: the memo window cannot be created");
        return;
    }
    FEditorProc = new TEditorProc(FEditor, *this, &TqvEditorFrame::EditorMessage);
    AttachToEngine();
}

void TqvEditorFrame::AttachToEngine() {
    if (FAttached || !FEditor) return;
    FAttached = true;
    auto attach = reinterpret_cast<TAttachWindow>(::GetProcAddress(OwnModule(), "AttachWindow"));
    if (attach)
        attach(FEditor, nullptr, kTargetName);
    else
        LogWrite(L"Editor frame: this module exports no AttachWindow; the editor works without the engine");
    SharedRes().InitEditor(FEditor);
    RefreshConnInfo();
}

ITargetIntf* TqvEditorFrame::Target() const {
    if (!FEditor) return nullptr;
    auto* t = reinterpret_cast<ITargetIntf*>(::SendMessageW(FEditor, WM_APP_GETTARGETINTF, 0, 0));
    if (t) t->AddRef();
    return t;
}

void TqvEditorFrame::RefreshConnInfo() {
    ITargetIntf* t = Target();
    if (!t) return;
    BSTR info = t->GetConnInfo(true);
    t->Release();
    FConnInfo.Parse(FromBstr(info));
    ::SysFreeString(info);
    SharedRes().SetMemoLexer(FEditor, FConnInfo.IntValue(L"dbtype", 0));
}

void TqvEditorFrame::Notify(HRESULT (STDMETHODCALLTYPE IqvEditorControlEvents::*event)()) {
    if (!FEvents) return;
    IqvEditorControlEvents* sink = FEvents;
    sink->AddRef(); // the handler may replace the sink
    const HRESULT hr = (sink->*event)();
    sink->Release();
    if (FAILED(hr)) throw std::runtime_error("editor frame event handler failed: " + std::to_string(long(hr)));
}

void TqvEditorFrame::EditorMessage(UINT msg, WPARAM, LPARAM) {
    if (msg == WM_APP_TEXTCHANGED) {
        Notify(&IqvEditorControlEvents::OnTextChanged);
    } else if (msg == WM_APP_CONNCHANGED) {
        Notify(&IqvEditorControlEvents::OnConnectionChanged);
        RefreshConnInfo();
    }
}

void TqvEditorFrame::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_SIZE:
            TForm::WndProc(m);
            if (FEditor) ::MoveWindow(FEditor, 0, 0, LOWORD(m.LParam), HIWORD(m.LParam), TRUE);
            return;
        case WM_SETFOCUS:
            if (FEditor) ::SetFocus(FEditor);
            m.Result = 0;
            return;
        case WM_NOTIFY: {
            const auto* n = reinterpret_cast<const SCNotification*>(m.LParam);
            if (FEditor && n && n->nmhdr.hwndFrom == FEditor) {
                if (n->nmhdr.code == SCN_UPDATEUI && (n->updated & SC_UPDATE_SELECTION))
                    GuardBoundary([] { return std::wstring(L"TqvEditorFrame.OnSelectionChanged"); },
                                  [&] { Notify(&IqvEditorControlEvents::OnSelectionChanged); });
                m.Result = 0;
                return;
            }
            break;
        }
        case WM_NCDESTROY: {
            ::RemovePropW(FHandle, kFormProp);
            FEditor = nullptr;
            TForm::WndProc(m);
            Release(); // the window's reference: may free the frame, so nothing follows
            return;
        }
    }
    TForm::WndProc(m);
}

// ---- IUnknown and IDispatch

HRESULT TqvEditorFrame::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IqvEditorControl) {
        *out = static_cast<IqvEditorControl*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG TqvEditorFrame::AddRef() { return ULONG(::InterlockedIncrement(&FRefCount)); }

ULONG TqvEditorFrame::Release() {
    const LONG n = ::InterlockedDecrement(&FRefCount);
    if (n == 0) delete this;
    return ULONG(std::max<LONG>(n, 0));
}

HRESULT TqvEditorFrame::GetTypeInfoCount(UINT* n) {
    if (n) *n = 0;
    return n ? S_OK : E_POINTER;
}
HRESULT TqvEditorFrame::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}
HRESULT TqvEditorFrame::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }
HRESULT TqvEditorFrame::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return DISP_E_MEMBERNOTFOUND;
}

// ---- IqvEditorControl

template <class F>
HRESULT TqvEditorFrame::Safe(const wchar_t* method, F body) {
    return GuardBoundary(
        HRESULT(E_UNEXPECTED), [&] { return std::wstring(L"IqvEditorControl.") + method; },
        [&]() -> HRESULT {
            body();
            return S_OK;
        });
}

#define QV_OUT(p) \
    if (!(p)) return E_POINTER

HRESULT TqvEditorFrame::UpdateBounds() {
    return Safe(L"UpdateBounds", [&] {
        RECT rc{0, 0, 0, 0};
        ::GetClientRect(FParentWindow, &rc);
        SetBounds(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    });
}

HRESULT TqvEditorFrame::GetEvents(IqvEditorControlEvents** events) {
    QV_OUT(events);
    *events = FEvents;
    if (FEvents) FEvents->AddRef();
    return S_OK;
}

HRESULT TqvEditorFrame::SetEvents(IqvEditorControlEvents* events) {
    if (events) events->AddRef();
    if (FEvents) FEvents->Release();
    FEvents = events;
    return S_OK;
}

HRESULT TqvEditorFrame::GetText(BSTR* text) {
    QV_OUT(text);
    *text = nullptr;
    return Safe(L"GetText", [&] {
        const LRESULT n = ::SendMessageW(FEditor, WM_GETTEXTLENGTH, 0, 0);
        std::wstring s(size_t(std::max<LRESULT>(n, 0)) + 1, L'\0');
        s.resize(size_t(::SendMessageW(FEditor, WM_GETTEXT, WPARAM(s.size()), reinterpret_cast<LPARAM>(s.data()))));
        *text = Bstr(s);
    });
}

HRESULT TqvEditorFrame::SetText(BSTR text) {
    return Safe(L"SetText", [&] {
        const std::wstring s = FromBstr(text);
        ::SendMessageW(FEditor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
    });
}

HRESULT TqvEditorFrame::GetSelText(BSTR* text) {
    QV_OUT(text);
    *text = nullptr;
    return Safe(L"GetSelText", [&] {
        DWORD s = 0, e = 0;
        ::SendMessageW(FEditor, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        std::wstring buf(size_t(e > s ? e - s : 0) + 1, L'\0');
        buf.resize(size_t(::SendMessageW(FEditor, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buf.data()))));
        *text = Bstr(buf);
    });
}

HRESULT TqvEditorFrame::SetSelText(BSTR text) {
    return Safe(L"SetSelText", [&] {
        const std::wstring s = FromBstr(text);
        ::SendMessageW(FEditor, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(s.c_str()));
    });
}

HRESULT TqvEditorFrame::GetSelStart(LONG* value) {
    QV_OUT(value);
    *value = 0;
    return Safe(L"GetSelStart", [&] {
        DWORD s = 0, e = 0;
        ::SendMessageW(FEditor, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        *value = LONG(s);
    });
}

HRESULT TqvEditorFrame::SetSelStart(LONG value) {
    return Safe(L"SetSelStart", [&] { ::SendMessageW(FEditor, EM_SETSEL, WPARAM(value), LPARAM(value)); });
}

HRESULT TqvEditorFrame::GetSelLength(LONG* value) {
    QV_OUT(value);
    *value = 0;
    return Safe(L"GetSelLength", [&] {
        DWORD s = 0, e = 0;
        ::SendMessageW(FEditor, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        *value = LONG(e - s);
    });
}

HRESULT TqvEditorFrame::SetSelLength(LONG value) {
    return Safe(L"SetSelLength", [&] {
        DWORD s = 0, e = 0;
        ::SendMessageW(FEditor, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        ::SendMessageW(FEditor, EM_SETSEL, WPARAM(s), LPARAM(LONG(s) + std::max<LONG>(value, 0)));
    });
}

HRESULT TqvEditorFrame::GetGutterVisible(VARIANT_BOOL* value) {
    QV_OUT(value);
    *value = VBool(MemoGutterVisible(FEditor));
    return S_OK;
}

HRESULT TqvEditorFrame::SetGutterVisible(VARIANT_BOOL value) {
    return Safe(L"SetGutterVisible", [&] { SetMemoGutter(FEditor, value != VARIANT_FALSE); });
}

HRESULT TqvEditorFrame::GetRightMarginVisible(VARIANT_BOOL* value) {
    QV_OUT(value);
    *value = VBool(::SendMessageW(FEditor, SCI_GETEDGEMODE, 0, 0) != EDGE_NONE);
    return S_OK;
}

HRESULT TqvEditorFrame::SetRightMarginVisible(VARIANT_BOOL value) {
    return Safe(L"SetRightMarginVisible", [&] {
        ::SendMessageW(FEditor, SCI_SETEDGECOLUMN, kRightMargin, 0);
        ::SendMessageW(FEditor, SCI_SETEDGEMODE, value ? EDGE_LINE : EDGE_NONE, 0);
    });
}

HRESULT TqvEditorFrame::GetWordWrap(VARIANT_BOOL* value) {
    QV_OUT(value);
    *value = VBool(::SendMessageW(FEditor, SCI_GETWRAPMODE, 0, 0) != SC_WRAP_NONE);
    return S_OK;
}

HRESULT TqvEditorFrame::SetWordWrap(VARIANT_BOOL value) {
    return Safe(L"SetWordWrap",
                [&] { ::SendMessageW(FEditor, SCI_SETWRAPMODE, value ? SC_WRAP_WORD : SC_WRAP_NONE, 0); });
}

HRESULT TqvEditorFrame::GetRulerVisible(VARIANT_BOOL* value) {
    QV_OUT(value);
    *value = VBool(::SendMessageW(FEditor, WM_QV_RULERHEIGHT, 0, 0) > 0);
    return S_OK;
}

HRESULT TqvEditorFrame::SetRulerVisible(VARIANT_BOOL value) {
    return Safe(L"SetRulerVisible", [&] { SetMemoRuler(FEditor, value != VARIANT_FALSE); });
}

HRESULT TqvEditorFrame::GetZoom(LONG* percent) {
    QV_OUT(percent);
    // Scintilla zooms in points over the 10-point default font.
    *percent = LONG(100 + 10 * ::SendMessageW(FEditor, SCI_GETZOOM, 0, 0));
    return S_OK;
}

HRESULT TqvEditorFrame::SetZoom(LONG percent) {
    return Safe(L"SetZoom", [&] {
        const LONG points = std::clamp<LONG>((percent - 100) / 10, -9, 20);
        ::SendMessageW(FEditor, SCI_SETZOOM, WPARAM(points), 0);
    });
}

HRESULT TqvEditorFrame::GetModified(VARIANT_BOOL* value) {
    QV_OUT(value);
    *value = VBool(FForcedModified || ::SendMessageW(FEditor, SCI_GETMODIFY, 0, 0) != 0);
    return S_OK;
}

HRESULT TqvEditorFrame::SetModified(VARIANT_BOOL value) {
    return Safe(L"SetModified", [&] {
        FForcedModified = value != VARIANT_FALSE;
        if (!FForcedModified) ::SendMessageW(FEditor, SCI_SETSAVEPOINT, 0, 0);
    });
}

HRESULT TqvEditorFrame::GetCaretPos(LONG* offset) {
    QV_OUT(offset);
    *offset = 0;
    return Safe(L"GetCaretPos", [&] {
        const LRESULT caret = ::SendMessageW(FEditor, SCI_GETCURRENTPOS, 0, 0);
        *offset = LONG(::SendMessageW(FEditor, SCI_COUNTCODEUNITS, 0, caret));
    });
}

HRESULT TqvEditorFrame::SetCaretPos(LONG offset) {
    return Safe(L"SetCaretPos", [&] {
        ::SendMessageW(FEditor, EM_SETSEL, WPARAM(offset), LPARAM(offset));
        ::SendMessageW(FEditor, SCI_SCROLLCARET, 0, 0);
    });
}

HRESULT TqvEditorFrame::PosToCaret(LONG offset, LONG* column, LONG* line) {
    QV_OUT(column);
    QV_OUT(line);
    *column = *line = 0;
    return Safe(L"PosToCaret", [&] {
        const LONG len = LONG(::SendMessageW(FEditor, WM_GETTEXTLENGTH, 0, 0));
        offset = std::clamp<LONG>(offset, 0, len);
        *line = LONG(::SendMessageW(FEditor, EM_LINEFROMCHAR, WPARAM(offset), 0));
        *column = offset - LONG(::SendMessageW(FEditor, EM_LINEINDEX, WPARAM(*line), 0));
    });
}

HRESULT TqvEditorFrame::IsEditorCommandEnabled(LONG command, VARIANT_BOOL* enabled) {
    QV_OUT(enabled);
    *enabled = VARIANT_FALSE;
    return Safe(L"IsEditorCommandEnabled", [&] { *enabled = VBool(IsMemoCommandEnabled(FEditor, int(command))); });
}

HRESULT TqvEditorFrame::ExecEditorCommand(LONG command) {
    return Safe(L"ExecEditorCommand", [&] { ExecMemoCommand(FEditor, int(command)); });
}

HRESULT TqvEditorFrame::GetConnInfo(BSTR* text) {
    QV_OUT(text);
    *text = nullptr;
    return Safe(L"GetConnInfo", [&] {
        ITargetIntf* t = Target();
        if (!t) return;
        *text = t->GetConnInfo(false);
        t->Release();
    });
}

HRESULT TqvEditorFrame::SetConnInfo(BSTR text) {
    return Safe(L"SetConnInfo", [&] {
        ITargetIntf* t = Target();
        if (!t) return;
        t->SetConnInfo(text);
        t->Release();
    });
}

HRESULT TqvEditorFrame::GetCurrentDb(BSTR* text) {
    QV_OUT(text);
    *text = nullptr;
    return Safe(L"GetCurrentDb", [&] {
        ITargetIntf* t = Target();
        if (!t) return;
        *text = t->GetCurrentDb();
        t->Release();
    });
}

HRESULT TqvEditorFrame::ChangeDatabase(BSTR name) {
    return Safe(L"ChangeDatabase", [&] {
        ITargetIntf* t = Target();
        if (!t) return;
        t->ChangeDatabase(name);
        t->Release();
    });
}

HRESULT TqvEditorFrame::GetObjectList(BSTR* text) {
    QV_OUT(text);
    *text = nullptr;
    return Safe(L"GetObjectList", [&] {
        ITargetIntf* t = Target();
        if (!t) return;
        *text = t->GetObjectList();
        t->Release();
    });
}

HRESULT TqvEditorFrame::GetConnUserName(BSTR* text) {
    QV_OUT(text);
    *text = nullptr;
    return Safe(L"GetConnUserName", [&] {
        RefreshConnInfo();
        *text = Bstr(FConnInfo.Value(L"username"));
    });
}

HRESULT TqvEditorFrame::GetSessionId(BSTR* text) {
    QV_OUT(text);
    *text = nullptr;
    return Safe(L"GetSessionId", [&] {
        RefreshConnInfo();
        *text = Bstr(FConnInfo.Value(L"sessionid"));
    });
}

HRESULT TqvEditorFrame::SetConnection(LONG dbType, LONG dcType, LONG_PTR handle, VARIANT_BOOL* ok) {
    QV_OUT(ok);
    *ok = VARIANT_FALSE;
    return Safe(L"SetConnection", [&] {
        const LRESULT r =
            ::SendMessageW(FEditor, WM_APP_SETCONNECTION, WPARAM(handle), MAKELPARAM(WORD(dbType), WORD(dcType)));
        *ok = VBool(r == 1);
    });
}

HRESULT TqvEditorFrame::IsCommandEnabled(LONG command, VARIANT_BOOL* enabled) {
    QV_OUT(enabled);
    *enabled = VARIANT_FALSE;
    return Safe(L"IsCommandEnabled", [&] {
        const LRESULT r = ::SendMessageW(FEditor, WM_APP_COMMANDSTATE, WPARAM(DWORD(command)), 0);
        *enabled = VBool(r > 0 && r != 4); // the state + 1; state 3 is disabled
    });
}

HRESULT TqvEditorFrame::ExecCommand(LONG command) {
    return Safe(L"ExecCommand", [&] { ::SendMessageW(FEditor, WM_COMMAND, WPARAM(DWORD(command)), 0); });
}

IqvEditorControl* CreateEditorFrame(HWND parentWindow) {
    return GuardBoundary(
        static_cast<IqvEditorControl*>(nullptr), [] { return std::wstring(L"qvCreateEditor"); },
        [&]() -> IqvEditorControl* {
            if (!parentWindow || !::IsWindow(parentWindow)) return nullptr;
            auto* frame = new TqvEditorFrame(parentWindow);
            IqvEditorControl* intf = frame;
            intf->AddRef(); // the caller's reference
            frame->HandleNeeded();
            if (!frame->Editor()) {
                ::DestroyWindow(frame->Handle());
                intf->Release();
                return nullptr;
            }
            return intf;
        });
}

int LiveEditorFrames() { return gLiveFrames.load(); }

} // namespace qv
