// The plan pane under Wine: a SQL Server plan of the fixtures shown fully expanded, levels and
// expand/collapse carried out on the tree, the costliest nodes painted (row colour sampled) with
// the header marker on their column, tooltips, Show XML handed to the text pane, and a view whose
// pane was closed no longer found by its window.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "exec/plan/PlanIcons.h"
#include "exec/plan/win/PlanImages.h"
#include "exec/plan/win/PlanViewWin.h"
#include "ui/synedit/win/SharedRes.h"
#include "foundation/tests/TestFiles.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/DockPan.h"
#include "ui/win/FloatingHost.h"

namespace qv {
namespace {

constexpr COLORREF kMarkedRow = RGB(0xDF, 0xEF, 0xFF);

struct PlanPane : ::testing::Test {
    std::filesystem::path ini = std::filesystem::temp_directory_path() / "qv_plan_forms.ini";
    HWND frame = nullptr, editor = nullptr;
    void SetUp() override {
        std::filesystem::remove(ini);
        SetPaneFormsIniFileName(ini.wstring());
        frame = ::CreateWindowExW(0, L"STATIC", L"plan host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20,
                                  20, 1000, 800, nullptr, nullptr, nullptr, nullptr);
        editor = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 980, 300, frame,
                                   nullptr, nullptr, nullptr);
        PumpQueued();
    }
    void TearDown() override {
        CloseDockPans(editor, false);
        ::DestroyWindow(frame);
        PumpQueued();
        SetPaneFormsIniFileName({});
        std::filesystem::remove(ini);
        PlanTextViewer() = nullptr;
        if (PlanHiliColumn()) TogglePlanHiliColumn(PlanHiliColumn());
    }
};

TEST_F(PlanPane, ShowsLevelsHighlightsTooltipsAndShowXml) {
    EXPECT_EQ(CreatePlanPane(dbAccess, editor), nullptr); // Access has no plans
    TExplainPlanPan* p = CreatePlanPane(dbSqlServer, editor);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), L"Execution Plan");
    EXPECT_EQ(p->FTabHint, L"Execution Plan Tree");
    EXPECT_EQ(p->GetToolType(), 2);
    TExplainPlanView& v = *p->View();
    EXPECT_EQ(PlanViewOfWindow(v.Handle()), &v);
    const std::wstring xml = ReadFileUtf8(std::string(QV_TEST_DATA_DIR) + "/xml_sqlsrv_batch.xml");
    v.LoadPlan(xml, nullptr);
    TVirtualTree& m = v.Model();
    EXPECT_EQ(m.VisibleCount(), 13) << "every node, fully expanded";
    EXPECT_EQ(m.GetText(m.GetFirst(), 0), L"SELECT");
    EXPECT_EQ(v.ColumnWidth(1), 130);
    // Level 2: the statements open, their first operators closed.
    v.PlanMenuClick(12);
    EXPECT_EQ(m.VisibleCount(), 2 + 1 + 2);
    v.PlanMenuClick(11);
    EXPECT_EQ(m.VisibleCount(), 2);
    v.PlanMenuClick(pmExpandAll);
    EXPECT_EQ(m.VisibleCount(), 13);
    // Highlight Costliest by Total Cost (column 3): within 90 % of the largest at depth 3 or more,
    // the function's RETURN statement (0.25) alone. Its row is painted in the marked colour.
    v.PlanMenuClick(3);
    EXPECT_EQ(v.ColumnImage(3), 0);
    EXPECT_EQ(v.ColumnImage(2), -1);
    PVirtualNode marked = nullptr;
    for (PVirtualNode n = m.GetFirst(); n; n = m.GetNext(n))
        if (TepNode* t = v.GetNode(n); t && t->hiliFlags) {
            EXPECT_EQ(marked, nullptr) << "one node only";
            marked = n;
        }
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(m.GetText(marked, 0), L"RETURN");
    p->Activate();
    v.ScrollIntoView(marked);
    ::UpdateWindow(v.Handle());
    PumpUntil([] { return false; }, 300);
    const int top = int(m.RowOf(marked) - m.TopRow());
    ASSERT_GE(top, 1) << "a plain row above it in view";
    const int y = v.HeaderHeight() + top * v.FDefaultNodeHeight + 3;
    const COLORREF row = ScreenPixel(v.Handle(), 600, y);
    EXPECT_EQ(row, kMarkedRow) << std::hex << row;
    const COLORREF plain = ScreenPixel(v.Handle(), 600, y - v.FDefaultNodeHeight);
    EXPECT_EQ(plain, RGB(0xFF, 0xFB, 0xF0)) << std::hex << plain;
    SaveWindowPng(L"plan_pane_highlight.png", v.Handle());
    // The node's picture comes from the shared list: the 16-pixel picture in the middle of its
    // 24-pixel cell, its clear colour showing the row.
    const TepNode* node = v.GetNode(marked);
    const TPixmap& icon = PlanIcon(PlanImageIndex(node->imageIndex));
    const int ix = int(marked->Level() + 1) * v.FIndent - m.OffsetX() + (kPlanImageSize - kPlanIconSize) / 2;
    const int iy = v.HeaderHeight() + top * v.FDefaultNodeHeight + (v.FDefaultNodeHeight - kPlanImageSize) / 2 +
                   (kPlanImageSize - kPlanIconSize) / 2;
    int drawn = 0, clear = 0;
    for (int py = 0; py < kPlanIconSize; py += 3)
        for (int px = 0; px < kPlanIconSize; px += 3) {
            SCOPED_TRACE(testing::Message() << px << "," << py);
            const TColor c = icon.Pixel(px, py);
            const COLORREF want = c == kPlanIconClear ? kMarkedRow : RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            EXPECT_EQ(ScreenPixel(v.Handle(), ix + px, iy + py), want);
            (c == kPlanIconClear ? clear : drawn)++;
        }
    EXPECT_GT(drawn, 3);
    EXPECT_GT(clear, 3);
    // The header toggles it off again.
    v.PlanMenuClick(3);
    EXPECT_EQ(v.ColumnImage(3), -1);
    EXPECT_EQ(v.GetNode(marked)->hiliFlags, 0);
    // Tooltips: the statement's text; an operator's description.
    EXPECT_EQ(v.Plans().Hint(*v.GetNode(m.GetFirst()), 0),
              L"select o.id, c.name from orders o join customers c on c.id = o.cid");
    // Show XML goes to the text pane, re-indented; Show Text is no item of SQL Server views.
    std::wstring shown;
    PlanTextViewer() = [&](HWND ed, const TPlanTextPane& t) {
        EXPECT_EQ(ed, editor);
        shown = t.caption + L"|" + t.text.substr(0, 60);
    };
    v.PlanMenuClick(pmShowText);
    EXPECT_EQ(shown, L"");
    v.PlanMenuClick(pmShowXml);
    EXPECT_EQ(shown.substr(0, 19), L"Execution Plan XML|");
    EXPECT_NE(shown.find(L"<ShowPlanXML"), std::wstring::npos);
    // Closed: the window is no plan view any more.
    const HWND wnd = v.Handle();
    CloseDockPans(editor, false);
    PumpQueued();
    EXPECT_EQ(PlanViewOfWindow(wnd), nullptr);
}

// The plan's pictures are one shared list of 24 x 24 cells, in their index order.
TEST(PlanImages, OneSharedListOfTheOperatorPicturesInTheirCells) {
    HIMAGELIST list = PlanImages();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, SharedRes().ilExecPlan.Handle());
    EXPECT_EQ(PlanImages(), list) << "made once";
    EXPECT_EQ(ImageList_GetImageCount(list), kPlanIconCount);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, kPlanImageSize);
    EXPECT_EQ(cy, kPlanImageSize);
    EXPECT_EQ(PlanImageIndex(kPlanIconCount), 0) << "outside the list: the generic picture";
    EXPECT_EQ(PlanImageIndex(-1), 0);
    for (int image : {0, 6, 58}) {
        SCOPED_TRACE(image);
        const std::vector<COLORREF> px = PaintedPixels([&](HDC dc, const RECT& r) {
            HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128));
            ::FillRect(dc, &r, grey);
            ::DeleteObject(grey);
            ImageList_Draw(list, image, dc, -4, -4, ILD_TRANSPARENT);
        });
        const TPixmap& icon = PlanIcon(image);
        for (int y = 0; y < kPlanIconSize; ++y)
            for (int x = 0; x < kPlanIconSize; ++x) {
                const TColor c = icon.Pixel(x, y);
                const COLORREF want =
                    c == kPlanIconClear ? RGB(128, 128, 128) : RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
                ASSERT_EQ(px[size_t(y * 16 + x)], want) << x << "," << y;
            }
    }
}

} // namespace
} // namespace qv
