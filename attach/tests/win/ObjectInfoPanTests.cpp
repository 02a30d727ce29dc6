#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "explorer/win/ObjectInfoPan.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

// How many pixels of the window, as it paints itself, have the colour.
int CountColor(HWND w, COLORREF c) {
    RECT rc{};
    ::GetClientRect(w, &rc);
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, rc.right, rc.bottom);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    ::SendMessageW(w, WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT);
    int n = 0;
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x) n += ::GetPixel(mem, x, y) == c;
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return n;
}

} // namespace

TEST(ObjectInfoPan, ShowsTheInformationTableWithTheColumnsBelowTheEditor) {
    HWND top = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 700, 500, nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"select * from emp", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 680,
                                  460, top, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    const std::vector<TInfoColumn> cols = {
        {L"id", L"integer", 'N', 'P', 0}, {L"name", L"text", 'N', 0, 'I'}, {L"salary", L"numeric(10,2)", 'Y', 0, 0}};
    const std::wstring text =
        L"*Table*\r\nSchema\tdd_cat\r\nOwner\tqv\r\nRows (estimated)\t25\r\n"
        L"Comment\tstaff\r\n*Columns*\r\nsalary\tgross";
    TObjectInfoPan* p = ShowObjectInfo(edit, L"emp", text, &cols);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), L"emp");
    EXPECT_EQ(p->FTabHint, L"Object information for emp");
    ASSERT_EQ(p->Rows().size(), 9u); // two headers, four fields, three columns
    PumpQueued();
    HWND view = p->View();
    ASSERT_NE(view, nullptr);
    RECT rc{};
    ::GetClientRect(view, &rc);
    EXPECT_GT(rc.right, 100);
    EXPECT_GT(rc.bottom, 50);
    // The values of a block line up after its widest name.
    EXPECT_EQ(p->CellX()[1][1], p->CellX()[3][1]);
    EXPECT_GT(p->CellX()[3][1], p->CellX()[3][0]);
    // Painted: the primary key's gold mark, the names in blue, the values in maroon.
    EXPECT_GT(CountColor(view, RGB(0xE0, 0xB0, 0x20)), 20);
    EXPECT_GT(CountColor(view, RGB(0, 0, 0xFF)), 10);
    EXPECT_GT(CountColor(view, RGB(0x80, 0, 0)), 10);
    PrintWindowPng((std::filesystem::temp_directory_path() / "qv_object_info.png").wstring(), view);
    DestroyPaneWindow(p);
    ::DestroyWindow(top);
}

} // namespace qv
