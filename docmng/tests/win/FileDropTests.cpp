// A file dropped onto a host window: to the nearest ancestor that accepts dropped files, in its
// client coordinates, or through the OLE drop target of a window that has only that, announced
// by a drag-enter and a drag-over and offering a copy; a long name arrives whole.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docmng/win/FileDrop.h"

namespace qv {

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

} // namespace
} // namespace qv
