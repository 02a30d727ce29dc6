// Finding a host's source-view interface behind an "ATL:" window: only for a listed host, at
// the pointer-sized field of its view object, and never by reading memory that is not there.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "edit/win/EditChoiceWin.h"
#include "edit/win/EditCtrlInc.h"
#include "tools/srcviewstandin/SrcViewStandIn.h"

namespace qv {

namespace {

// The host's interface: answers ISourceView4 (or nothing when refuse is set).
struct FakeSourceView : IUnknown {
    // Starts at one for the test's own hold, so a caller that gives back what it took brings it to
    // 1 again. Release just counts down and never deletes, as the object is a local variable.
    long refs = 1;
    bool refuse = false;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!refuse && (IsEqualIID(iid, IID_ISourceView4) || IsEqualIID(iid, IID_IUnknown))) {
            *out = this;
            ++refs;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
};

// A child window whose identifier holds the address of a view object. The window keeps the bare
// address, so the array behind it must outlive the lookups.
struct AtlWindow {
    HWND parent, wnd;
    explicit AtlWindow(void* view) {
        static const bool reg = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"ATL:00D1F0A8";
            return ::RegisterClassW(&wc) != 0;
        }();
        (void)reg;
        parent = ::CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        // GWLP_ID holds an identifier for child windows, hence WS_CHILD and the parent. The
        // address is stored afterwards at full pointer width.
        wnd = ::CreateWindowExW(0, L"ATL:00D1F0A8", L"", WS_CHILD, 0, 0, 100, 100, parent, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(wnd, GWLP_ID, reinterpret_cast<LONG_PTR>(view));
    }
    ~AtlWindow() { ::DestroyWindow(parent); }
};

// File name without its folder, as the host entries want it. A path with no separator stays whole,
// because npos + 1 wraps to 0.
std::wstring ThisExe() {
    wchar_t p[MAX_PATH];
    std::wstring s(p, ::GetModuleFileNameW(nullptr, p, MAX_PATH));
    return s.substr(s.find_last_of(L"\\/") + 1);
}

// The host list outlives a single test, so it is emptied on scope exit, also when an ASSERT
// returns early.
struct HostsGuard {
    ~HostsGuard() { SetSrcViewHosts({}); }
};

} // namespace

TEST(SrcView, OnlyAListedHostIsAskedAndOnlyAtItsField) {
    HostsGuard guard;
    FakeSourceView intf;
    void* view[12] = {};
    // Slot 9 matches the last number of the host entries below: byte 72 with 8-byte pointers, byte
    // 36 with 4-byte ones.
    view[9] = static_cast<IUnknown*>(&intf);
    AtlWindow w(view);

    EXPECT_EQ(GetSrcViewIntf(w.wnd), nullptr); // no host listed: refused
    EXPECT_EQ(GetEditCode(reinterpret_cast<TWndHandle>(w.wnd)), ecStandard);

    SetSrcViewHosts({{L"another.exe", 0, 0xFFFF, 9}});
    EXPECT_EQ(GetSrcViewIntf(w.wnd), nullptr);
    SetSrcViewHosts({{ThisExe(), 8, 8, 9}}); // the test program has no version 8
    EXPECT_EQ(GetSrcViewIntf(w.wnd), nullptr);

    SetSrcViewHosts({{ThisExe(), 0, 0xFFFF, 9}});
    IUnknown* got = GetSrcViewIntf(w.wnd);
    EXPECT_EQ(got, static_cast<IUnknown*>(&intf));
    if (got) got->Release();
    // The lookup hands over one counted reference; with that released, a count of 1 shows that the
    // probing kept none.
    EXPECT_EQ(intf.refs, 1);
    EXPECT_EQ(GetEditCode(reinterpret_cast<TWndHandle>(w.wnd)), ecSrcView);

    intf.refuse = true;
    EXPECT_EQ(GetSrcViewIntf(w.wnd), nullptr);
    intf.refuse = false;

    // The pointer 36 bytes into the object: the field of a 32-bit host, not of a 64-bit one.
    void* view36[12] = {};
    IUnknown* p = &intf;
    // Byte 36 is no multiple of 8, so the pointer is copied as bytes rather than stored through a
    // pointer type. In a 64-bit build field 9 starts at byte 72, which stays null here; in a
    // 32-bit build 9 * 4 hits it.
    std::memcpy(reinterpret_cast<char*>(view36) + 36, &p, sizeof p);
    AtlWindow w36(view36);
    IUnknown* at36 = GetSrcViewIntf(w36.wnd);
    EXPECT_EQ(at36 != nullptr, sizeof(void*) == 4);
    if (at36) at36->Release();
}

TEST(SrcView, WhateverTheIdentifierPointsAtNothingFaults) {
    HostsGuard guard;
    SetSrcViewHosts({{ThisExe(), 0, 0xFFFF, 9}});
    // 128 bytes, so field 9 lies inside the array in either build: reading the field works, and
    // the value in it is filler.
    int plain[32] = {}; // data, no interface in the field
    for (int i = 0; i < 32; ++i) plain[i] = 0x41414141;
    AtlWindow data(plain);
    EXPECT_EQ(GetSrcViewIntf(data.wnd), nullptr);
    AtlWindow unmapped(reinterpret_cast<void*>(uintptr_t(0x10)));
    EXPECT_EQ(GetSrcViewIntf(unmapped.wnd), nullptr);
    // Reserved pages belong to the process but have no storage, so reading them faults although
    // the address looks ordinary. They are released after the lookup.
    void* reserved = ::VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    AtlWindow notCommitted(reserved);
    EXPECT_EQ(GetSrcViewIntf(notCommitted.wnd), nullptr);
    ::VirtualFree(reserved, 0, MEM_RELEASE);
    AtlWindow none(nullptr);
    EXPECT_EQ(GetSrcViewIntf(none.wnd), nullptr);
}

TEST(SrcView, AdapterReadsAndEditsThroughTheHostsMethodPlaces) {
    HostsGuard guard;
    SetSrcViewHosts({{ThisExe(), 0, 0xFFFF, 9}});
    TSrcViewStandIn host;
    host.SetText(L"select a\nfrom emp\nwhere x = 1");
    void* view[12] = {};
    view[9] = host.Intf();
    AtlWindow w(view);
    std::unique_ptr<TEditCtrl> made(CreateEditCtrl(GetEditCode(reinterpret_cast<TWndHandle>(w.wnd)),
                                                   reinterpret_cast<TWndHandle>(w.wnd), nullptr, false));
    auto* ec = dynamic_cast<TSrcViewEC*>(made.get());
    ASSERT_NE(ec, nullptr);
    EXPECT_EQ(ec->GetLineCount(), 3);
    EXPECT_EQ(ec->GetLineLen(1), 8);
    EXPECT_EQ(ec->GetLineHeight(), 14);
    TEditPos at{2, 1, 2, 1};
    ASSERT_TRUE(ec->GetLine(&at));
    EXPECT_EQ(std::wstring(ec->line.txt.data() + 2, size_t(ec->line.len)), L"from emp");
    EXPECT_EQ(ec->GetText(), L"select a\nfrom emp\nwhere x = 1");

    TEditPos sel{5, 1, 8, 1};
    ec->SetCurSel(&sel);
    TEditPos got;
    EXPECT_EQ(ec->GetCurSel(&got), 5); // the host reports it backwards; the range comes ordered
    EXPECT_EQ(got.ePos, 8);
    ec->PutText(L"dept");
    EXPECT_EQ(host.Text(), L"select a\nfrom dept\nwhere x = 1");
    TEditPos caret{3, 2, 3, 2};
    ec->SetCurSel(&caret);
    EXPECT_EQ(ec->GetCurSel(&got), 3);
    EXPECT_EQ(got.sLine, 2);
    EXPECT_FALSE(got.IsRange());
    EXPECT_EQ(ec->GetCoord(1, 4), (TPoint{20 + 28, 14}));
    EXPECT_EQ(ec->GetCoordPos(20 + 7 * 2, 14 * 2 + 3), (TPoint{2, 2}));
    ec->ScrollTopLine(1);
    EXPECT_EQ(host.topLine, 1);
    ec->SetText(L"x");
    EXPECT_EQ(host.Text(), L"x");
    // ec points to the object made owns and must not be used from here on. The count is checked
    // after the adapter is gone.
    made.reset();
    EXPECT_EQ(host.refs, 1); // every reference the adapter took is given back

    // Without a view: nothing read, nothing written.
    SetSrcViewHosts({});
    // The window still carries the view's address, but the empty host list refuses it, so this
    // adapter works without an interface.
    TSrcViewEC none(reinterpret_cast<TWndHandle>(w.wnd), nullptr, false);
    EXPECT_EQ(none.GetCurSel(&got), -2);
    EXPECT_EQ(none.GetLineCount(), 0);
    EXPECT_EQ(none.GetCoord(0, 0), (TPoint{0, 0}));
    none.PutText(L"lost");
    EXPECT_EQ(host.Text(), L"x");
}

} // namespace qv
