// The embeddable editor frame as a host program uses it: created inside a host window, driven
// only through IqvEditorControl, heard through IqvEditorControlEvents. The test program plays
// the engine: it exports AttachWindow, whose target answers the target messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "attach/frame/win/EditorFrm.h"
#include "ui/synedit/win/SynMemo.h"
#include "attach/win/TargetIntf.h"
#include "attach/win/TargetManager.h"
#include "foundation/win/Subclass.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/SqlLexer.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

std::wstring B(BSTR b) {
    std::wstring s = b ? std::wstring(b, ::SysStringLen(b)) : L"<null>";
    ::SysFreeString(b);
    return s;
}

// The engine's side of one target, as far as the frame reaches it.
struct TFakeTarget : ITargetIntf {
    std::wstring info = L"dbtype=2;username=scott;sessionid=77";
    std::wstring db = L"sales", setInfo, changedTo;
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    BSTR STDMETHODCALLTYPE GetConnInfo(bool dispOnly) override {
        return ::SysAllocString((dispOnly ? info : L"full;" + info).c_str());
    }
    void STDMETHODCALLTYPE SetConnInfo(BSTR s) override { setInfo = s; }
    BSTR STDMETHODCALLTYPE GetObjectList() override { return ::SysAllocString(L"orders\r\ncustomers"); }
    BSTR STDMETHODCALLTYPE GetCurrentDb() override { return ::SysAllocString(db.c_str()); }
    void STDMETHODCALLTYPE ChangeDatabase(BSTR name) override { changedTo = name; }
    BSTR STDMETHODCALLTYPE GetCommandInfo(int, int* key) override {
        if (key) *key = 0;
        return nullptr;
    }
    void STDMETHODCALLTYPE ReloadResources() override {}
    IUnknown* STDMETHODCALLTYPE CreateAssistant(const wchar_t*) override { return nullptr; }
};

TFakeTarget gTarget;
bool gMakeTargets = true;
std::vector<std::wstring> gAttachedNames;
std::vector<WPARAM> gCommands;
std::vector<std::pair<WPARAM, LPARAM>> gConnections;
std::vector<TSubclass*> gTargetProcs;

LRESULT TargetProc(TSubclass* sub, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_APP_GETTARGETINTF:
            return reinterpret_cast<LRESULT>(static_cast<ITargetIntf*>(&gTarget));
        case WM_APP_COMMANDSTATE: {
            static const std::map<WPARAM, LRESULT> states{{60900, 1}, {60901, 2}, {60902, 4}, {60903, 3}};
            const auto it = states.find(wp);
            return it == states.end() ? 0 : it->second;
        }
        case WM_APP_SETCONNECTION:
            gConnections.emplace_back(wp, lp);
            return wp ? 1 : 0;
        case WM_COMMAND:
            if (LOWORD(wp) >= 60894) {
                gCommands.push_back(wp);
                return 0;
            }
            break;
    }
    return sub->TSubclass::WndProc(msg, wp, lp);
}

} // namespace

extern "C" __declspec(dllexport) void* AttachWindow(HWND wnd, const uint32_t*, const wchar_t* name) {
    gAttachedNames.push_back(name ? name : L"");
    if (gMakeTargets) gTargetProcs.push_back(new TSubProc(wnd, TargetProc));
    return nullptr;
}

namespace {

struct TSink : IqvEditorControlEvents {
    int text = 0, sel = 0, conn = 0;
    HRESULT answer = S_OK;
    ULONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnTextChanged() override {
        ++text;
        return answer;
    }
    HRESULT STDMETHODCALLTYPE OnSelectionChanged() override {
        ++sel;
        return answer;
    }
    HRESULT STDMETHODCALLTYPE OnConnectionChanged() override {
        ++conn;
        return answer;
    }
};

// A host program's window with the editor inside it.
struct THost {
    HWND wnd = nullptr;
    IqvEditorControl* ed = nullptr;
    THost() {
        wnd = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 520,
                                300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ed = CreateEditorFrame(wnd);
        PumpQueued(4);
    }
    ~THost() {
        if (ed) ed->Release();
        if (wnd) ::DestroyWindow(wnd);
    }
    HWND Frame() const { return ::GetWindow(wnd, GW_CHILD); }
    HWND Memo() const { return ::GetWindow(Frame(), GW_CHILD); }
};

} // namespace

TEST(EditorFrame, LivesInTheHostWindowAttachedAsTheSdkTarget) {
    gAttachedNames.clear();
    THost h;
    ASSERT_TRUE(h.ed);
    HWND frame = h.Frame(), memo = h.Memo();
    ASSERT_TRUE(frame && memo);
    RECT host, fr;
    ::GetClientRect(h.wnd, &host);
    ::GetWindowRect(frame, &fr);
    EXPECT_EQ(fr.right - fr.left, host.right);
    EXPECT_EQ(fr.bottom - fr.top, host.bottom);
    wchar_t cls[64] = {};
    ::GetClassNameW(memo, cls, 64);
    EXPECT_STREQ(cls, L"TqvSyntaxMemo");
    EXPECT_EQ(gAttachedNames, std::vector<std::wstring>{L"Quorvane SDK"});
    EXPECT_EQ(::GetPropW(frame, L"Subclass.Form") != nullptr, true);

    // The target's database kind (2: MySQL) chose the lexer: "#" starts a comment.
    BSTR text = ::SysAllocString(L"select 1 # note");
    EXPECT_EQ(h.ed->SetText(text), S_OK);
    ::SysFreeString(text);
    ::SendMessageW(memo, SCI_COLOURISE, 0, -1);
    EXPECT_EQ(::SendMessageW(memo, SCI_GETSTYLEAT, 10, 0), ssComment);
    EXPECT_EQ(::SendMessageW(memo, SCI_GETSTYLEAT, 1, 0), ssKeyword);

    // The host resizes its window and asks the frame to follow.
    ::MoveWindow(h.wnd, 0, 0, 640, 400, TRUE);
    EXPECT_EQ(h.ed->UpdateBounds(), S_OK);
    ::GetClientRect(h.wnd, &host);
    RECT mr;
    ::GetWindowRect(memo, &mr);
    EXPECT_EQ(mr.right - mr.left, host.right);
    EXPECT_EQ(mr.bottom - mr.top, host.bottom);
}

TEST(EditorFrame, TextSelectionAndViewThroughTheInterface) {
    THost h;
    ASSERT_TRUE(h.ed);
    IqvEditorControl* ed = h.ed;
    BSTR t = ::SysAllocString(L"select \U0001F600 from t\r\nwhere x");
    ed->SetText(t);
    ::SysFreeString(t);
    BSTR out = nullptr;
    ASSERT_EQ(ed->GetText(&out), S_OK);
    EXPECT_EQ(B(out), L"select \U0001F600 from t\r\nwhere x");

    ed->SetSelStart(10); // after the pair: UTF-16 offsets
    ed->SetSelLength(4);
    LONG v = -1;
    ed->GetSelStart(&v);
    EXPECT_EQ(v, 10);
    ed->GetSelLength(&v);
    EXPECT_EQ(v, 4);
    ed->GetSelText(&out);
    EXPECT_EQ(B(out), L"from");
    BSTR with = ::SysAllocString(L"FROM");
    ed->SetSelText(with);
    ::SysFreeString(with);
    ed->SetCaretPos(19);
    ed->GetCaretPos(&v);
    EXPECT_EQ(v, 19);
    LONG col = -1, line = -1;
    ed->PosToCaret(21, &col, &line);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(col, 3);

    VARIANT_BOOL b = VARIANT_FALSE;
    ed->IsEditorCommandEnabled(ecUndo, &b);
    EXPECT_EQ(b, VARIANT_TRUE);
    EXPECT_EQ(ed->ExecEditorCommand(ecUndo), S_OK);
    ed->GetText(&out);
    EXPECT_EQ(B(out).substr(0, 14), L"select \U0001F600 from");

    struct Flag {
        HRESULT (STDMETHODCALLTYPE IqvEditorControl::*get)(VARIANT_BOOL*);
        HRESULT (STDMETHODCALLTYPE IqvEditorControl::*set)(VARIANT_BOOL);
    };
    for (const Flag& f : {Flag{&IqvEditorControl::GetGutterVisible, &IqvEditorControl::SetGutterVisible},
                          Flag{&IqvEditorControl::GetRightMarginVisible, &IqvEditorControl::SetRightMarginVisible},
                          Flag{&IqvEditorControl::GetWordWrap, &IqvEditorControl::SetWordWrap},
                          Flag{&IqvEditorControl::GetModified, &IqvEditorControl::SetModified},
                          Flag{&IqvEditorControl::GetRulerVisible, &IqvEditorControl::SetRulerVisible}}) {
        EXPECT_EQ((ed->*f.set)(VARIANT_TRUE), S_OK);
        (ed->*f.get)(&b);
        EXPECT_EQ(b, VARIANT_TRUE);
        (ed->*f.set)(VARIANT_FALSE);
        (ed->*f.get)(&b);
        EXPECT_EQ(b, VARIANT_FALSE);
    }
    ed->SetZoom(150);
    ed->GetZoom(&v);
    EXPECT_EQ(v, 150);
    // The ruler takes its band above the memo's text.
    RECT before{}, after{};
    ::GetClientRect(h.Memo(), &before);
    ed->SetRulerVisible(VARIANT_TRUE);
    ::GetClientRect(h.Memo(), &after);
    EXPECT_EQ(before.bottom - after.bottom, kMemoRulerHeight);
    ed->SetRulerVisible(VARIANT_FALSE);
    EXPECT_EQ(ed->GetText(nullptr), E_POINTER);
}

TEST(EditorFrame, EventsReachTheHostsSinkOnly) {
    THost h;
    ASSERT_TRUE(h.ed);
    HWND memo = h.Memo();
    ::SendMessageW(memo, WM_CHAR, L'x', 1); // no sink yet: nothing to call
    PumpQueued(4);
    TSink sink;
    EXPECT_EQ(h.ed->SetEvents(&sink), S_OK);
    IqvEditorControlEvents* got = nullptr;
    h.ed->GetEvents(&got);
    EXPECT_EQ(got, &sink);
    got->Release();

    ::SendMessageW(memo, WM_CHAR, L'y', 1);
    EXPECT_EQ(sink.text, 1);
    const int sel = sink.sel;
    ::SendMessageW(memo, EM_SETSEL, 0, 1);
    PumpQueued(4);
    EXPECT_GT(sink.sel, sel);

    // The target says its connection changed: the host hears it, the lexer follows the new kind.
    gTarget.info = L"dbtype=7;username=pg";
    ::SendMessageW(memo, WM_APP_CONNCHANGED, 0, 0);
    EXPECT_EQ(sink.conn, 1);
    BSTR out = nullptr;
    h.ed->GetConnUserName(&out);
    EXPECT_EQ(B(out), L"pg");
    BSTR t = ::SysAllocString(L"select $$ a $$");
    h.ed->SetText(t);
    ::SysFreeString(t);
    ::SendMessageW(memo, SCI_COLOURISE, 0, -1);
    EXPECT_EQ(::SendMessageW(memo, SCI_GETSTYLEAT, 7, 0), ssDelimiter);
    gTarget.info = L"dbtype=2;username=scott;sessionid=77";

    // A failing handler is the frame's error: logged, and the editor goes on.
    sink.answer = E_FAIL;
    ::SendMessageW(memo, WM_CHAR, L'z', 1);
    EXPECT_EQ(sink.text, 3);
    h.ed->SetEvents(nullptr);
    EXPECT_EQ(sink.refs, 1u);
}

TEST(EditorFrame, ConnectionAndProductCommandsGoToTheTarget) {
    gCommands.clear();
    gConnections.clear();
    THost h;
    ASSERT_TRUE(h.ed);
    BSTR out = nullptr;
    h.ed->GetConnInfo(&out);
    EXPECT_EQ(B(out), L"full;" + gTarget.info); // the full form, not the display form
    BSTR s = ::SysAllocString(L"dbtype=7");
    h.ed->SetConnInfo(s);
    EXPECT_EQ(gTarget.setInfo, L"dbtype=7");
    h.ed->ChangeDatabase(s);
    EXPECT_EQ(gTarget.changedTo, L"dbtype=7");
    ::SysFreeString(s);
    h.ed->GetCurrentDb(&out);
    EXPECT_EQ(B(out), L"sales");
    h.ed->GetObjectList(&out);
    EXPECT_EQ(B(out), L"orders\r\ncustomers");
    h.ed->GetConnUserName(&out);
    EXPECT_EQ(B(out), L"scott");
    h.ed->GetSessionId(&out);
    EXPECT_EQ(B(out), L"77");

    struct Case {
        LONG cmd;
        bool enabled;
    };
    for (const Case& c :
         {Case{60900, true}, Case{60901, true}, Case{60902, false}, Case{60903, true}, Case{60999, false}}) {
        VARIANT_BOOL b = VARIANT_TRUE;
        h.ed->IsCommandEnabled(c.cmd, &b);
        EXPECT_EQ(b == VARIANT_TRUE, c.enabled) << c.cmd;
    }
    h.ed->ExecCommand(LONG(60916 + (2 << 16)));
    EXPECT_EQ(gCommands, std::vector<WPARAM>{WPARAM(60916 + (2 << 16))});
    VARIANT_BOOL ok = VARIANT_FALSE;
    h.ed->SetConnection(7, 2, 0x1234, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    ASSERT_EQ(gConnections.size(), 1u);
    EXPECT_EQ(gConnections[0].first, WPARAM(0x1234));
    EXPECT_EQ(gConnections[0].second, MAKELPARAM(7, 2));
    h.ed->SetConnection(7, 2, 0, &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
}

TEST(EditorFrame, WithoutATargetConnectionMethodsAnswerEmpty) {
    gMakeTargets = false;
    THost h;
    gMakeTargets = true;
    ASSERT_TRUE(h.ed);
    BSTR out = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(h.ed->GetSessionId(&out), S_OK);
    EXPECT_EQ(B(out), L"");
    EXPECT_EQ(h.ed->GetConnInfo(&out), S_OK);
    EXPECT_EQ(out, nullptr);
    VARIANT_BOOL b = VARIANT_TRUE;
    h.ed->IsCommandEnabled(60900, &b);
    EXPECT_EQ(b, VARIANT_FALSE);
}

TEST(EditorFrame, FreedOnceWhenTheHostLetsGoAndTheWindowIsGone) {
    const int before = LiveEditorFrames();
    {
        THost h;
        ASSERT_TRUE(h.ed);
        EXPECT_EQ(LiveEditorFrames(), before + 1);
        h.ed->AddRef();
        h.ed->Release();
        ::DestroyWindow(h.wnd); // the window's reference goes; the host's holds the frame
        h.wnd = nullptr;
        EXPECT_EQ(LiveEditorFrames(), before + 1);
    } // the host's last reference
    EXPECT_EQ(LiveEditorFrames(), before);
    {
        THost h;
        h.ed->Release(); // the host lets go first; the window keeps it
        h.ed = nullptr;
        EXPECT_EQ(LiveEditorFrames(), before + 1);
    }
    EXPECT_EQ(LiveEditorFrames(), before);
    EXPECT_EQ(CreateEditorFrame(nullptr), nullptr);
}

} // namespace qv
