#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "explorer/win/ExecHistPan.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

// The history of a target as the pane sees it, with what the pane asked of it.
class TFakeHistSite : public TExecHistSite {
public:
    TExecHistory h;
    std::vector<std::wstring> executed;
    std::wstring editorText;
    bool gone = false;
    TExecHistory& History() override { return h; }
    void Execute(const std::wstring& sql) override { executed.push_back(sql); }
    void SetEditorText(const std::wstring& text) override { editorText = text; }
    void PaneGone() override { gone = true; }
};

// The pane's view as it paints itself, and the pixels of a colour in a rectangle of it.
struct TShot {
    HDC mem = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    explicit TShot(HWND w) {
        RECT rc{};
        ::GetClientRect(w, &rc);
        HDC screen = ::GetDC(nullptr);
        mem = ::CreateCompatibleDC(screen);
        bmp = ::CreateCompatibleBitmap(screen, rc.right, rc.bottom);
        old = ::SelectObject(mem, bmp);
        ::ReleaseDC(nullptr, screen);
        ::SendMessageW(w, WM_PRINTCLIENT, WPARAM(mem), PRF_CLIENT);
    }
    ~TShot() {
        ::SelectObject(mem, old);
        ::DeleteObject(bmp);
        ::DeleteDC(mem);
    }
    int Count(COLORREF c, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += ::GetPixel(mem, x, y) == c;
        return n;
    }
};

struct THost {
    HWND top = nullptr, edit = nullptr;
    THost() {
        top = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 800, 600, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 780, 560, top, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    }
    ~THost() { ::DestroyWindow(top); }
};

} // namespace

TEST(ExecHistPan, ShowsCardsNewestFirstFiltersAndActsOnThem) {
    // A pointer left over the cards by the test before would paint one of them in the hover
    // colour.
    ASSERT_TRUE(MovePointerTo(POINT{1270, 1010}));
    THost host;
    TFakeHistSite site;
    const double day = 46000 + (14 * 3600 + 2 * 60 + 3) / 86400.0;
    site.h.Add(L"\r\n  select * from orders\r\n  where id = 1", day, false, 8);
    site.h.SetStatus(ehSuccessful, 42);
    site.h.Add(L"update items set qty = 0", day, false, 8);
    site.h.SetStatus(ehWithErrors, 1500);
    site.h.Add(L"delete from Orders", day, true, 8);

    TExecHistPan* p = ShowExecHistory(host.edit, &site);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), L"History");
    EXPECT_EQ(ShowExecHistory(host.edit, &site), p) << "one pane per editor window";
    EXPECT_EQ(p->Docked(), dcEdLeft);
    EXPECT_EQ(p->Cards(), (std::vector<size_t>{2, 1, 0}));
    PumpQueued();
    HWND view = p->View();
    ASSERT_NE(view, nullptr);
    RECT rc{};
    ::GetClientRect(view, &rc);
    ASSERT_GT(rc.right, 150);
    ASSERT_GT(rc.bottom, kExecHistTop + 2 * kExecHistCardH);
    {
        // Card 2 (the update) says "with errors" in red on its status line; card 3 (the select)
        // "successful" in green; the newest (external) card has neither.
        const TShot s(view);
        auto statusLine = [&](int card, COLORREF c) {
            const int y = kExecHistTop + card * kExecHistCardH + 6 + 15;
            return s.Count(c, 7 + 84, y, rc.right - 10, y + 14);
        };
        EXPECT_GT(statusLine(1, RGB(0xFF, 0, 0)), 10);
        EXPECT_GT(statusLine(2, RGB(0, 0x80, 0)), 10);
        EXPECT_EQ(statusLine(0, RGB(0xFF, 0, 0)) + statusLine(0, RGB(0, 0x80, 0)), 0);
        EXPECT_GT(s.Count(0xF0FBFF, 10, kExecHistTop + 12, rc.right - 20, kExecHistTop + 100), 1000) << "cream cards";
    }
    PrintWindowPng((std::filesystem::temp_directory_path() / "qv_exec_history.png").wstring(), view);

    // The filter, typed into its line: any case, anywhere.
    ::SetWindowTextW(p->FilterEdit(), L"ORDERS");
    EXPECT_EQ(p->Filter(), L"ORDERS");
    EXPECT_EQ(p->Cards(), (std::vector<size_t>{2, 0}));

    // Copy to Editor by a double click on the second card (the select): highlighted blue-grey.
    const int y = kExecHistTop + kExecHistCardH + 50;
    ::SendMessageW(view, WM_LBUTTONDBLCLK, 0, MAKELPARAM(40, y));
    EXPECT_EQ(site.editorText, site.h.items[0].text);
    EXPECT_EQ(p->SelItem(), site.h.items[0].id);
    {
        const TShot s(view);
        EXPECT_GT(s.Count(0xFFEFDF, 10, kExecHistTop + kExecHistCardH + 12, rc.right - 20,
                          kExecHistTop + kExecHistCardH + 100),
                  1000);
    }

    // Popup items: only Delete All without a card; Execute runs the text without a new entry.
    EXPECT_FALSE(p->PopupEnabled(ehmExecute, -1));
    EXPECT_TRUE(p->PopupEnabled(ehmDeleteAll, -1));
    EXPECT_TRUE(p->PopupOnClick(ehmExecute, 0));
    EXPECT_EQ(site.executed, (std::vector<std::wstring>{L"delete from Orders"}));
    EXPECT_EQ(site.h.items.size(), 3u);
    EXPECT_TRUE(p->PopupOnClick(ehmDelete, 0));
    EXPECT_EQ(site.h.items.size(), 2u);
    EXPECT_EQ(p->Cards(), (std::vector<size_t>{0}));

    // A change of the history, sent by the target, rebuilds the cards.
    ::SetWindowTextW(p->FilterEdit(), L"");
    site.h.Add(L"select 2", day, false, 8);
    ::SendMessageW(p->Window(), wmExecHistChanged, 0, 0);
    EXPECT_EQ(p->Cards(), (std::vector<size_t>{2, 1, 0}));
    EXPECT_TRUE(p->PopupOnClick(ehmDeleteAll, -1));
    EXPECT_TRUE(site.h.items.empty());
    EXPECT_TRUE(p->Cards().empty());
    EXPECT_FALSE(p->PopupOnClick(ehmDeleteAll, -1));

    DestroyPaneWindow(p);
    PumpQueued();
    EXPECT_TRUE(site.gone);
}

} // namespace qv
