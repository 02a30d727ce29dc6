// A file dropped onto a host window: to the nearest ancestor that accepts dropped files, in its
// client coordinates, or through the OLE drop target of a window that has only that, announced
// by a drag-enter and a drag-over and offering a copy; a long name arrives whole. A target's
// file opening goes through the document manager when its options say so, else as such a drop.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "docmng/Revisions.h"
#include "docmng/tests/DocFakes.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/FileDrop.h"
#include "edit/win/EditChoiceWin.h"
#include "foundation/prefs/TargetPref.h"
#include "module/Module.h"

namespace qv {

extern const TModule DocManagerModule;

namespace {

std::wstring gDropped;
POINT gPoint{-1, -1};
HWND gReceiver = nullptr;

LRESULT CALLBACK DropProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wp);
        wchar_t name[1024] = {};
        ::DragQueryFileW(drop, 0, name, 1024);
        gDropped = name;
        ::DragQueryPoint(drop, &gPoint);
        gReceiver = w;
        ::DragFinish(drop);
        return 0;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

// A drop target that takes only what a drag-enter announced and offered as a copy.
struct TRecordingTarget final : IDropTarget {
    std::vector<std::string> calls;
    std::wstring file;
    POINTL at{};
    bool entered = false;
    LONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IDropTarget) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        calls.push_back("enter");
        entered = (*effect & DROPEFFECT_COPY) != 0;
        *effect = entered ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        calls.push_back("over");
        *effect = entered ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        calls.push_back("leave");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
        calls.push_back("drop");
        if (!entered || !(*effect & DROPEFFECT_COPY)) return S_OK;
        at = pt;
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (SUCCEEDED(data->GetData(&f, &m))) {
            wchar_t name[1024] = {};
            ::DragQueryFileW(static_cast<HDROP>(m.hGlobal), 0, name, 1024);
            file = name;
            ::ReleaseStgMedium(&m);
        }
        return S_OK;
    }
};

HWND Make(const wchar_t* cls, DWORD ex, DWORD style, HWND parent, int x, int y) {
    return ::CreateWindowExW(ex, cls, L"", style, x, y, 300, 200, parent, nullptr, ::GetModuleHandleW(nullptr),
                             nullptr);
}

TEST(FileDrop, ReachesTheAcceptingParentInItsCoordinatesWithTheWholeName) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DropProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvDropReceiver";
    ::RegisterClassW(&wc); // seam-check: allow window-class — a receiver of the test's own
    HWND top = Make(L"QvDropReceiver", WS_EX_ACCEPTFILES, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 50, 50);
    HWND child = Make(L"QvDropReceiver", 0, WS_CHILD | WS_VISIBLE, top, 30, 40);
    const std::wstring name = L"C:\\" + std::wstring(290, L'q') + L"\\a.sql";
    ASSERT_EQ(name.size(), 299u);
    gDropped.clear();
    EXPECT_TRUE(DropFileOnWindow(child, name));
    EXPECT_EQ(gReceiver, top);
    EXPECT_EQ(gDropped, name);
    POINT expected{0, 0};
    ::ClientToScreen(child, &expected);
    ::ScreenToClient(top, &expected);
    EXPECT_EQ(gPoint.x, expected.x);
    EXPECT_EQ(gPoint.y, expected.y);
    ::DestroyWindow(top);

    // Nothing in the ancestry accepts files and there is no OLE target: nothing is dropped.
    HWND plain = Make(L"QvDropReceiver", 0, WS_OVERLAPPEDWINDOW, nullptr, 0, 0);
    gReceiver = nullptr;
    EXPECT_FALSE(DropFileOnWindow(plain, name));
    EXPECT_EQ(gReceiver, nullptr);
    ::DestroyWindow(plain);
}

TEST(FileDrop, AnOleOnlyWindowGetsEnterOverAndDropOfACopyAtTheScreenPoint) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    HWND w = Make(L"STATIC", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 80, 90);
    TRecordingTarget target;
    ASSERT_EQ(::RegisterDragDrop(w, &target), S_OK);
    EXPECT_TRUE(DropFileOnWindow(w, L"C:\\work\\orders.sql"));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "over", "drop"}));
    EXPECT_EQ(target.file, L"C:\\work\\orders.sql");
    POINT origin{0, 0};
    ::ClientToScreen(w, &origin);
    EXPECT_EQ(target.at.x, origin.x);
    EXPECT_EQ(target.at.y, origin.y);
    ::RevokeDragDrop(w);
    ::DestroyWindow(w);
    ::OleUninitialize();
}

TEST(FileDrop, ATargetOpensAFileThroughTheManagerOrByADropOntoItsHostWindow) {
    InstallWin32EditAdapters();
    if (!TargetList) new TTargetList();
    static TTargetPref pref{nullptr};
    pref.fileOpen = 1; // the host's own way: here a drop onto its window
    pref.docMngOpen = true;
    DocManagerModule.start(TModuleEnv{});
    WNDCLASSW wc{};
    wc.lpfnWndProc = DropProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QvDropReceiver";
    ::RegisterClassW(&wc); // seam-check: allow window-class — a receiver of the test's own
    HWND top = Make(L"QvDropReceiver", WS_EX_ACCEPTFILES, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 50, 50);
    HWND edit = Make(L"EDIT", 0, WS_CHILD | WS_VISIBLE | ES_MULTILINE, top, 10, 10);
    auto* t = new TTargetManager(&pref, edit, ecStandard, TargetList);
    TargetList->trgList.push_back(t);
    const std::wstring name = L"C:\\" + std::wstring(290, L'q') + L"\\a.sql";

    // No manager in the process: the file is dropped onto the host window, whole.
    gReceiver = nullptr, gDropped.clear();
    t->OpenFileInCurrentTarget(name, L"");
    EXPECT_EQ(gReceiver, top);
    EXPECT_EQ(gDropped, name);

    // With one, its host opens the file, and nothing is dropped.
    auto host = std::make_unique<test::TFakeHost>();
    test::TFakeHost* h = host.get();
    ASSERT_TRUE(CreateDocumentManagerFor(std::move(host), {}, WindowsDocEnv()));
    gReceiver = nullptr;
    t->OpenFileInCurrentTarget(L"C:\\work\\orders.sql", L"");
    EXPECT_EQ(gReceiver, nullptr);
    ASSERT_EQ(h->docs.size(), 1u);
    EXPECT_EQ(h->docs[0]->file, L"C:\\work\\orders.sql");
    // A new document: the host makes it with the text; with a name, outside the product's own
    // editor, the text goes to a temporary file named after it, which the host opens.
    t->OpenNewFile(L"select 42", L"", L"", L"");
    ASSERT_EQ(h->docs.size(), 2u);
    EXPECT_EQ(h->docs[1]->tab->text, L"select 42");
    t->OpenNewFile(L"select 43", L"report.sql", L"", L"");
    ASSERT_EQ(h->docs.size(), 3u);
    const std::wstring named = DocNamePart(h->docs[2]->file);
    EXPECT_TRUE(named.rfind(L"report", 0) == 0 && named.size() > 4 && named.substr(named.size() - 4) == L".sql")
        << EncodeUtf8(named);
    EXPECT_EQ(h->docs[2]->tab->text, L"select 43");
    EXPECT_EQ(gReceiver, nullptr);
    h->docs.resize(1);
    // Options that keep the product's file opening away from the manager: the drop again.
    pref.docMngOpen = false;
    t->OpenFileInCurrentTarget(name, L"");
    EXPECT_EQ(gReceiver, top);
    EXPECT_EQ(h->docs.size(), 1u);

    DocManagerModule.stop(); // the manager goes with the module
    EXPECT_EQ(DocManager(), nullptr);
    TargetList->trgList.erase(std::find(TargetList->trgList.begin(), TargetList->trgList.end(), t));
    delete t;
    ::DestroyWindow(top);
}

} // namespace
} // namespace qv
