// OLE drag and drop of the forms layer under Wine: the shell's file-drop block written and read
// (wide and ANSI), a data object's formats and what it renders or refuses, and a real drag with
// the mouse from one window onto another window's drop target.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/OleDragDrop.h"

namespace qv {

namespace {

std::wstring BlockText(HGLOBAL h, bool unicode) {
    std::wstring r;
    if (const void* p = ::GlobalLock(h)) {
        if (unicode) {
            r = static_cast<const wchar_t*>(p);
        } else {
            const char* a = static_cast<const char*>(p);
            r.assign(a, a + std::strlen(a));
        }
        ::GlobalUnlock(h);
    }
    return r;
}

} // namespace

TEST(OleDragDrop, TheDropBlockIsTheShellsLayoutAndReadsBack) {
    const std::wstring name = L"C:\\a.sql";
    HGLOBAL h = MakeFileDropBlock({name}, POINT{7, 9});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(::GlobalSize(h), 36u + 2 * name.size());
    auto* b = static_cast<const unsigned char*>(::GlobalLock(h));
    const auto* df = reinterpret_cast<const DROPFILES*>(b);
    EXPECT_EQ(df->pFiles, 32u);
    EXPECT_EQ(df->pt.x, 7);
    EXPECT_EQ(df->pt.y, 9);
    EXPECT_TRUE(df->fWide);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(b + 32)), name);
    EXPECT_EQ(*reinterpret_cast<const wchar_t*>(b + 34 + 2 * name.size()), L'\0');
    ::GlobalUnlock(h);
    ::GlobalFree(h);

    // Several names, one beyond the ANSI code page, as the shell's reader and ours see them.
    const std::vector<std::wstring> names = {L"C:\\w\\\u0416\u0443\u0440\u043D\u0430\u043B.sql",
                                             L"C:\\w\\" + std::wstring(250, L'x') + L".sql", L"D:\\b.SQL"};
    h = MakeFileDropBlock(names);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(::DragQueryFileW(static_cast<HDROP>(h), 0xFFFFFFFF, nullptr, 0), names.size());
    for (UINT i = 0; i < names.size(); ++i) {
        wchar_t got[400] = {};
        ::DragQueryFileW(static_cast<HDROP>(h), i, got, 400);
        EXPECT_EQ(got, names[i]);
    }
    EXPECT_EQ(ReadFileDropBlock(::GlobalLock(h), ::GlobalSize(h)), names);
    ::GlobalUnlock(h);
    ::GlobalFree(h);

    // An ANSI block of another program; a cut one gives only its whole names.
    std::string ansi(20, '\0');
    reinterpret_cast<DROPFILES*>(ansi.data())->pFiles = 20;
    ansi += std::string("C:\\one.sql") + '\0' + "C:\\two.txt" + '\0' + '\0';
    EXPECT_EQ(ReadFileDropBlock(ansi.data(), ansi.size()), (std::vector<std::wstring>{L"C:\\one.sql", L"C:\\two.txt"}));
    EXPECT_EQ(ReadFileDropBlock(ansi.data(), 20 + 14), (std::vector<std::wstring>{L"C:\\one.sql"}));
    EXPECT_TRUE(ReadFileDropBlock(ansi.data(), 10).empty());
}

TEST(OleDragDrop, ADataObjectOffersItsFormatsAndRendersOrRefusesEach) {
    std::vector<CLIPFORMAT> asked;
    bool refuse = false;
    auto* data = new TOleDataObject({CF_HDROP, CF_UNICODETEXT, CF_TEXT}, [&](CLIPFORMAT f, HGLOBAL& block) -> HRESULT {
        asked.push_back(f);
        if (refuse) return E_FAIL;
        block = f == CF_HDROP ? MakeFileDropBlock({L"C:\\a.sql"}) : MakeTextBlock(L"select 1;", f == CF_UNICODETEXT);
        return S_OK;
    });
    IEnumFORMATETC* en = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &en), S_OK);
    FORMATETC got[4] = {};
    ULONG n = 0;
    EXPECT_EQ(en->Next(4, got, &n), S_FALSE);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(got[1].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(got[2].cfFormat, CF_TEXT);
    for (const FORMATETC& f : got) EXPECT_TRUE(f.cfFormat == 0 || (f.tymed == TYMED_HGLOBAL && f.lindex == -1));
    EXPECT_EQ(en->Reset(), S_OK);
    IEnumFORMATETC* copy = nullptr;
    EXPECT_EQ(en->Clone(&copy), S_OK);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Next(1, got, &n), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    copy->Release();
    en->Release();
    IEnumFORMATETC* none = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &none), E_NOTIMPL);

    struct TAsk {
        const char* what;
        FORMATETC f;
        HRESULT answer;
    };
    const TAsk asks[] = {
        {"text in global memory", {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK},
        {"files in any medium with global memory",
         {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL | TYMED_ISTREAM},
         S_OK},
        {"a format not offered", {CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {"another aspect", {CF_TEXT, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
        {"a stream only", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM}, DV_E_FORMATETC},
    };
    for (const TAsk& a : asks) {
        SCOPED_TRACE(a.what);
        FORMATETC f = a.f;
        EXPECT_EQ(data->QueryGetData(&f), a.answer);
    }
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    ASSERT_EQ(data->GetData(&text, &m), S_OK);
    EXPECT_EQ(m.tymed, DWORD(TYMED_HGLOBAL));
    EXPECT_EQ(BlockText(m.hGlobal, false), L"select 1;");
    ::ReleaseStgMedium(&m);
    FORMATETC bitmap{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->GetData(&bitmap, &m), DV_E_FORMATETC);
    std::vector<std::wstring> files;
    EXPECT_TRUE(DroppedFiles(data, files));
    EXPECT_EQ(files, std::vector<std::wstring>{L"C:\\a.sql"});
    EXPECT_TRUE(DataOffers(data, CF_HDROP));
    EXPECT_FALSE(DataOffers(data, CF_BITMAP));

    // A refusal reaches the receiver as its error, with no medium.
    refuse = true;
    m = STGMEDIUM{};
    EXPECT_EQ(data->GetData(&text, &m), E_FAIL);
    EXPECT_EQ(m.hGlobal, nullptr);
    EXPECT_FALSE(DroppedFiles(data, files));
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(data->Release(), 0u);
}

TEST(OleDragDrop, ADragWithTheMouseDropsOnTheWindowUnderIt) {
    ASSERT_TRUE(EnsureOle());
    // Windows that take the mouse (a static control lets it through to what is below).
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"QvOleDragTestWnd";
    ::RegisterClassW(&wc); // seam-check: allow window-class — windows of the test's own
    HWND source = ::CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100,
                                    150, 150, nullptr, nullptr, wc.hInstance, nullptr);
    HWND target = ::CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE | WS_BORDER, 400, 100,
                                    150, 150, nullptr, nullptr, wc.hInstance, nullptr);
    auto* drop = new TOleDropTarget;
    std::vector<std::string> calls;
    std::vector<std::wstring> files;
    POINT at{-1, -1};
    drop->OnDragOver = [&](IDataObject* data, DWORD keys, POINT c, DWORD allowed) -> DWORD {
        calls.push_back((keys & MK_LBUTTON) ? "over held" : "over");
        return DataOffers(data, CF_HDROP) && c.x < 75 ? (allowed & DROPEFFECT_COPY) : DROPEFFECT_NONE;
    };
    drop->OnDragLeave = [&] { calls.push_back("leave"); };
    drop->OnDrop = [&](IDataObject* data, DWORD, POINT c, DWORD effect) {
        calls.push_back(effect == DROPEFFECT_COPY ? "drop copy" : "drop");
        at = c;
        DroppedFiles(data, files);
    };
    ASSERT_TRUE(drop->Register(target));
    PumpQueued();

    // The button goes down over the source; another thread moves the mouse while the drag's
    // loop runs here, and lets go over the left half of the target.
    ASSERT_TRUE(MovePointerTo(POINT{170, 170}));
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    PumpMessages(50);
    std::thread mover([] {
        for (POINT p : {POINT{200, 170}, POINT{300, 170}, POINT{420, 170}, POINT{430, 171}, POINT{440, 172}}) {
            ::Sleep(120);
            ::SetCursorPos(p.x, p.y);
        }
        ::Sleep(200);
        ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    });
    TOleDataObject* data = NewBlockDataObject(CF_HDROP, MakeFileDropBlock({L"C:\\w\\orders.sql"}));
    const DWORD effect = RunOleDrag(data, DROPEFFECT_COPY);
    mover.join();
    data->Release();
    EXPECT_EQ(effect, DWORD(DROPEFFECT_COPY));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "over held");
    EXPECT_EQ(calls.back(), "drop copy");
    EXPECT_EQ(files, std::vector<std::wstring>{L"C:\\w\\orders.sql"});
    // In client coordinates (the border is one pixel): a point the pointer passed over the
    // target, the last one unless a loaded machine let the button go before the loop saw it.
    const bool passed = (std::abs(at.x - 39) <= 1 && std::abs(at.y - 71) <= 1) ||
                        (std::abs(at.x - 29) <= 1 && std::abs(at.y - 70) <= 1) ||
                        (std::abs(at.x - 19) <= 1 && std::abs(at.y - 69) <= 1);
    EXPECT_TRUE(passed) << at.x << "," << at.y;
    FreeDropTarget(drop);
    ::DestroyWindow(source);
    ::DestroyWindow(target);
}

} // namespace qv
