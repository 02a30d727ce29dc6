// The Visual Studio text-view adapters against the stand-ins of the text view, its buffer and
// the product add-in's view object (tools/vsviewstandin).
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "edit/EditChoice.h"
#include "edit/win/EditChoiceWin.h"
#include "edit/win/VsTextEC.h"
#include "tools/vsviewstandin/VsViewStandIn.h"

namespace qv {

namespace {

// A host window of the class name, with one extra pointer that may hold the view.
struct HostPane {
    HWND top = nullptr, wnd = nullptr;
    HostPane(const wchar_t* cls, void* extra0, LONG_PTR userData) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = cls;
        wc.cbWndExtra = sizeof(void*);
        ::RegisterClassW(&wc);
        top = ::CreateWindowExW(0, L"Static", L"", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr, nullptr,
                                nullptr);
        wnd = ::CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE, 0, 0, 480, 360, top, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrW(wnd, 0, reinterpret_cast<LONG_PTR>(extra0));
        ::SetWindowLongPtrW(wnd, GWLP_USERDATA, userData);
    }
    ~HostPane() { ::DestroyWindow(top); }
    TWndHandle H() const { return reinterpret_cast<TWndHandle>(wnd); }
};

std::wstring CachedLine(TEditCtrl& ec) { return std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)); }

TEST(VsTextEC, ReadsAndWritesTheViewThroughTheSdkInterfaces) {
    TVsViewStandIn view;
    view.buffer.SetText(L"select *\nfrom orders o\nwhere o.id = 1");
    HostPane pane(L"VsTextEditPane", &view, 0);
    ASSERT_EQ(GetEditCode(pane.H()), ecVsEdit);
    std::unique_ptr<TEditCtrl> ec(CreateEditCtrl(ecVsEdit, pane.H(), nullptr, true));
    ASSERT_NE(dynamic_cast<TVsTextEC*>(ec.get()), nullptr);
    EXPECT_EQ(ec->code, ecVsEdit);

    EXPECT_EQ(ec->GetLineCount(), 3);
    EXPECT_EQ(ec->GetLineLen(1), 13);
    EXPECT_EQ(ec->GetLinePos(2), 0) << "column scale";
    TEditPos p{0, 1, 0, 1};
    EXPECT_TRUE(ec->GetLine(&p));
    EXPECT_EQ(CachedLine(*ec), L"from orders o");
    EXPECT_EQ(ec->GetText(), L"select *\r\nfrom orders o\r\nwhere o.id = 1");

    // A selection made backwards comes ordered.
    view.anchorLine = 2, view.anchorCol = 5, view.endLine = 1, view.endCol = 5;
    TEditPos sel;
    EXPECT_EQ(ec->GetCurSel(&sel), 5);
    EXPECT_EQ(sel.sLine, 1);
    EXPECT_EQ(sel.eLine, 2);
    EXPECT_EQ(sel.ePos, 5);
    // The text replaces the selection; the caret goes to the end of what was put.
    ec->PutText(L"orders\nwhere");
    EXPECT_EQ(view.buffer.Text(), L"select *\nfrom orders\nwhere o.id = 1");
    EXPECT_EQ(view.anchorLine, 2);
    EXPECT_EQ(view.anchorCol, 5);
    EXPECT_EQ(view.endLine, 2);
    EXPECT_EQ(view.endCol, 5);
    TEditPos del{6, 0, 8, 0};
    ec->DelCurSel(&del);
    EXPECT_EQ(view.buffer.lines[0], L"select");

    EXPECT_EQ(ec->GetLineHeight(), 16);
    EXPECT_EQ(ec->GetCoord(1, 3).x, 4 + 24);
    EXPECT_EQ(ec->GetCoord(1, 3).y, 16);
    ec->ScrollTopLine(1);
    EXPECT_EQ(view.topLine, 1);
    view.topLine = 0;
}

TEST(VsTextEC, PlaceAtAPointStepsToTheLineAndColumn) {
    TVsViewStandIn view;
    view.buffer.SetText(L"abc\nlonger line\n\nx");
    HostPane pane(L"VsTextEditPane", &view, 0);
    TVsTextEC ec(pane.H(), nullptr, true);
    struct Case {
        int x, y;
        TPoint want;
    };
    const Case cases[] = {
        {4 + 8 * 2 + 3, 5, {2, 0}},      // inside the first line
        {4 + 8 * 7, 16 + 15, {7, 1}},    // the last pixel row of line 1
        {4 + 8 * 40, 20, {11, 1}},       // right of the line's end: its length
        {0, 16 * 2 + 1, {-1, 2}},        // left of the text's start
        {4 + 8 * 3, 16 * 2 + 1, {0, 2}}, // right of an empty line's end
        {4 + 9, 16 * 9, {1, 3}},         // below the last line: the last line
        {10, -5, {-1, -1}},              // above the first line: no place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const TPoint p = ec.GetCoordPos(c.x, c.y);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
    }
}

TEST(VsTextEC, AWindowWithoutAViewAnswersNothing) {
    HostPane pane(L"VsTextEditPane", nullptr, 0);
    TVsTextEC ec(pane.H(), nullptr, true);
    TEditPos p;
    EXPECT_EQ(ec.GetCurSel(&p), -2);
    EXPECT_EQ(ec.GetLineCount(), 0);
    EXPECT_EQ(ec.GetLineLen(0), 0);
    EXPECT_EQ(ec.GetCoord(1, 1).x, 0);
    EXPECT_EQ(ec.GetCoordPos(10, 10).y, -1);
    EXPECT_EQ(ec.GetText(), L"");
    ec.PutText(L"nothing happens");
}

struct WpfFixture {
    TQvViewStandIn qv;
    std::unique_ptr<HostPane> pane;
    std::unique_ptr<TWpfTextEdit> ec;
    WpfFixture() {
        qv.view.buffer.SetText(L"select 1\nfrom dual");
        qv.connStr = L"Data Source=srv;Initial Catalog=shop";
        pane = std::make_unique<HostPane>(L"HwndWrapper[ssms.exe;;1]", nullptr, reinterpret_cast<LONG_PTR>(&qv));
        ec = std::make_unique<TWpfTextEdit>(pane->H(), nullptr, true);
    }
    void Mark(int code, int line, bool hot = false) { ec->AddAdornment(code, 0xFF, line, 1, 4, hot); }
};

TEST(WpfTextEdit, TakesTheAddInsViewFromTheWindowAndPlacesTextInItsClientArea) {
    WpfFixture f;
    ASSERT_EQ(GetEditCode(f.pane->H()), ecWpfEdit);
    EXPECT_EQ(f.ec->code, ecWpfEdit);
    ASSERT_TRUE(f.ec->CheckView());
    EXPECT_EQ(f.ec->qvPtr, reinterpret_cast<intptr_t>(&f.qv));
    EXPECT_EQ(f.ec->GetLineCount(), 2);
    EXPECT_EQ(f.ec->GetConnStr(), L"Data Source=srv;Initial Catalog=shop");

    // Client origin (10, 20), gutter 37 at 100 percent.
    EXPECT_EQ(f.ec->GutterWidth(), 37);
    EXPECT_EQ(f.ec->GetCoord(1, 2).x, 4 + 16 + 10 - 37);
    EXPECT_EQ(f.ec->GetCoord(1, 2).y, 16 + 20);
    f.qv.view.endLine = 1, f.qv.view.endCol = 3;
    EXPECT_EQ(f.ec->GetCaret().x, 4 + 24 + 10 - 37);
    EXPECT_EQ(f.ec->ClientRect().right, 410);

    f.qv.zoom = 150;
    EXPECT_EQ(f.ec->GutterWidth(), 56);
    EXPECT_EQ(f.ec->GetLineHeight(), 24);
    f.qv.topRight = 17;
    EXPECT_EQ(f.ec->GetTopRightOffset(), 17);
}

TEST(WpfTextEdit, MarksReachTheAddInOncePerChangedBatch) {
    WpfFixture f;
    ASSERT_TRUE(f.ec->CheckView());
    f.Mark(0, 0);
    f.Mark(1, 3);
    f.Mark(2, 5);
    f.Mark(-1, 0);
    ASSERT_EQ(f.qv.received.size(), 1u);
    EXPECT_EQ(f.qv.received[0], (std::vector<int32_t>{1, 0xFF, 3, 2, 0xFF, 5, 1, 4}));
    // The same batch again: nothing is sent.
    f.Mark(0, 0);
    f.Mark(1, 3);
    f.Mark(2, 5);
    f.Mark(-1, 0);
    EXPECT_EQ(f.qv.received.size(), 1u);
    // A shorter batch is sent cut to its length.
    f.Mark(0, 0);
    f.Mark(1, 3);
    f.Mark(-1, 0);
    ASSERT_EQ(f.qv.received.size(), 2u);
    EXPECT_EQ(f.qv.received[1], (std::vector<int32_t>{1, 0xFF, 3}));
    // A hot mark ends its batch at once, and twice in a row reaches the add-in once.
    f.Mark(2, 7, true);
    f.Mark(2, 7, true);
    ASSERT_EQ(f.qv.received.size(), 3u);
    EXPECT_EQ(f.qv.received[2], (std::vector<int32_t>{1, 0xFF, 3, 2, 0xFF, 7, 1, 4}));
    // An empty batch after marks sends nil with count 0.
    f.Mark(0, 0);
    f.Mark(-1, 0);
    ASSERT_EQ(f.qv.received.size(), 4u);
    EXPECT_EQ(f.qv.received[3], (std::vector<int32_t>{-1000}));
    f.Mark(0, 0);
    f.Mark(-1, 0);
    EXPECT_EQ(f.qv.received.size(), 4u);
}

TEST(WpfTextEdit, RefusedMarksAreForgottenAndAFailingAddInIsDroppedUntilAsked) {
    WpfFixture f;
    ASSERT_TRUE(f.ec->CheckView());
    f.qv.accept = false;
    f.Mark(0, 0);
    f.Mark(1, 2);
    EXPECT_FALSE(f.ec->AddAdornment(-1, 0, 0, 0, 0, false));
    EXPECT_TRUE(f.ec->adBuf.empty());
    f.qv.accept = true;
    f.Mark(0, 0);
    f.Mark(1, 2);
    EXPECT_TRUE(f.ec->AddAdornment(-1, 0, 0, 0, 0, false));
    EXPECT_EQ(f.qv.received.size(), 2u) << "the refused batch is sent again";

    f.qv.fail = true;
    EXPECT_EQ(f.ec->GetConnStr(), L"");
    EXPECT_EQ(f.ec->iQvView, nullptr);
    EXPECT_EQ(f.ec->qvPtr, 0);
    EXPECT_EQ(f.ec->GutterWidth(), 37);
    f.qv.fail = false;
    EXPECT_EQ(f.ec->GetConnStr(), L"Data Source=srv;Initial Catalog=shop") << "taken again from the window";

    f.ec->noAdorn = true;
    EXPECT_FALSE(f.ec->UseAdornments());
    EXPECT_FALSE(f.ec->AddAdornment(1, 0, 0, 0, 0, false));
}

TEST(WpfTextEdit, AnObjectThatIsNotTheAddInsViewIsRefused) {
    TVsViewStandIn notAddIn;
    HostPane pane(L"HwndWrapper[devenv.exe;;2]", nullptr, reinterpret_cast<LONG_PTR>(&notAddIn));
    TWpfTextEdit ec(pane.H(), nullptr, true);
    EXPECT_FALSE(ec.CheckView());
    TEditPos p;
    EXPECT_EQ(ec.GetCurSel(&p), -2);
    EXPECT_FALSE(ec.ChangeView(0));
}

} // namespace

} // namespace qv
