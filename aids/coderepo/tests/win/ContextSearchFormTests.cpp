// The context search form over a small repository: a search fills the list and highlights the
// matches, "Show Top" limits the rows, the popup shows the bulb's suggestions; pictures of both.
#include <windows.h>
#include <commctrl.h>

#include "Scintilla.h"

#include <gtest/gtest.h>

#include <thread>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/tests/RepoFixture.h"
#include "aids/coderepo/win/ContextSearchForm.h"
#include "aids/coderepo/win/RepoSchedule.h"
#include "schedule/win/ScheduleWin.h"
#include "foundation/Global.h"
#include "ui/IniFile.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

// Pictures stay after the test (not in a folder the next test empties).
std::filesystem::path Shots() {
    // The folder has a fixed name under the temp directory, so a later run writes over the
    // pictures of the same name. Creating a folder that exists already is no error.
    const auto d = std::filesystem::temp_directory_path() / "qv_coderepo_pictures";
    std::filesystem::create_directories(d);
    return d;
}

// Gives each test a new repository file with 45 stored functions and a visible host window for the
// form. A form made as a local variable in a test is destroyed before TearDown, so its search
// thread has ended when the repository is closed there.
class ContextSearchForm : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEngine();
        CloseCodeRepository();
        dir_ = FreshDir("form");
        ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), (dir_ / "qvCodeRepo.db").wstring(), false));
        TSQLiteDatabase& db = *CodeRepository();
        // 45 rows lie between the two limits used later, 30 and 50, so a test can see both a cut
        // list and a full one.
        for (int i = 0; i < 45; ++i) {
            const std::string name = "7.\"pgsrv\".\"sales\".\"app\".10.\"order_total_" + std::to_string(i) + "\"";
            const std::string body = "create function app.order_total_" + std::to_string(i) +
                                     "() returns numeric as $$\r\n  select sum(o.amount)\r\n    from app.orders o\r\n"
                                     "   where o.customer_id = " +
                                     std::to_string(i) + "\r\n$$ language sql";
            db.ExecSQL("INSERT INTO QV_CODE_DUMP(OBJNAME, OBJTIME, OBJCODE) VALUES(?, '20260301 102030', ?)",
                       {name, body});
        }
        // Some tests compare painted pixels, so the host must really be on the screen. It is shown
        // without being activated.
        host_ = ::CreateWindowExW(0, L"STATIC", L"context search host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                  820, 320, nullptr, nullptr, nullptr, nullptr);
        ::ShowWindow(host_, SW_SHOWNOACTIVATE);
        // The host begins at 40, 40, so a pointer at 5, 5 lies outside it and cannot change how a
        // control is drawn.
        MovePointerTo({5, 5});
    }
    void TearDown() override {
        if (::IsWindow(host_)) ::DestroyWindow(host_);
        CloseCodeRepository();
    }
    std::filesystem::path dir_;
    HWND host_ = nullptr;
};

// Follows one search from the typed text to the painted match: rows, lazily read code, highlight,
// navigator marks and the Next and Prior buttons. The steps build on each other, so their order
// cannot be changed freely.
TEST_F(ContextSearchForm, ASearchFillsTheListUpToShowTopAndHighlightsTheMatchesOfTheSelectedCode) {
    TfrmContextSearch form(host_, false, {});
    RECT r{};
    ::GetClientRect(host_, &r);
    ::MoveWindow(form.wnd, 0, 0, r.right, r.bottom, TRUE);
    // The auto flag is read when the match text is built from the search text, so it has to be off
    // before SetSearchText. Switching it later would not redo the search.
    form.SetAutoMode(false);
    form.SetSearchText(L"amount NEAR customer_id");
    ASSERT_TRUE(PumpUntil([&] { return form.RowCount() > 0; })) << "results arrive from the search thread";
    // The rows are added in one go on this thread, so the first count above zero is already the
    // final one.
    EXPECT_EQ(form.RowCount(), 30) << "45 results, Show Top 30";
    // Changing the number only lists the held results again, no search is run. The refill selects
    // row 0 once more, yet codeReads stays at 1 because that result has its code by then.
    form.SetShowTop(50);
    PumpUntil([&] { return form.RowCount() == 45; });
    EXPECT_EQ(form.RowCount(), 45);
    const TFoundObjInfo* first = form.ResultAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->schName, L"app");
    EXPECT_EQ(first->objTime, L"2026/03/01 10:20:30");
    EXPECT_EQ(form.codeReads, 1) << "the code of the selected result was read";
    // Two matches with a start and an end each make four numbers.
    ASSERT_EQ(first->offsets.size(), 4u);
    form.ShowResult(0);
    EXPECT_EQ(form.codeReads, 1) << "and is not read again";
    EXPECT_EQ(first->objCode.substr(size_t(first->offsets[0]), 6), L"amount");
    form.ShowResult(0);
    PumpMessages(200);
    // The first match is painted in the highlight colour, just inside its left edge above the
    // lower-case letters; the navigator marks the lines 1 and 3 (0-based) of its matches.
    const LRESULT at = ::SendMessageW(form.code, SCI_POSITIONRELATIVECODEUNITS, 0, first->offsets[0]);
    const int x = int(::SendMessageW(form.code, SCI_POINTXFROMPOSITION, 0, at));
    const int y = int(::SendMessageW(form.code, SCI_POINTYFROMPOSITION, 0, at));
    POINT p{x + 3, y + 2};
    ::MapWindowPoints(form.code, host_, &p, 1);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(host_, p.x, p.y) == RGB(255, 221, 187); }, 3000))
        << std::hex << ScreenPixel(host_, p.x, p.y);
    ASSERT_NE(form.navig, nullptr);
    const std::vector<bool> marks = form.navig->Marks();
    ASSERT_EQ(marks.size(), 5u);
    EXPECT_EQ(marks, (std::vector<bool>{false, true, false, true, false}));
    RECT nr{};
    ::GetWindowRect(form.navig->wnd, &nr);
    // Inside line 1's mark, where the strip's layout puts it.
    const TNavLayout bars = NavBars(form.navig->hltLines, nr.right - nr.left, nr.bottom - nr.top);
    ASSERT_EQ(bars.bars.size(), 2u);
    POINT np{(nr.left + nr.right) / 2, nr.top + bars.bars[0].top + 2};
    ::ScreenToClient(host_, &np);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(host_, np.x, np.y) == RGB(255, 221, 187); }, 3000))
        << "the mark of line 1 is drawn";
    EXPECT_TRUE(SaveWindowPng((Shots() / "context_search_pane.png").wstring(), host_));
    std::printf("picture: %s\n", (Shots() / "context_search_pane.png").string().c_str());
    // The caret stands at the first match; Next goes to the end of the next one, Prior back.
    ASSERT_EQ(form.Ranges().size(), 2u);
    EXPECT_EQ(form.CaretPos(), form.Ranges()[0].first);
    EXPECT_FALSE(form.CanPrior());
    EXPECT_TRUE(form.CanNext());
    EXPECT_FALSE(::IsWindowEnabled(form.btnPrior));
    ::SendMessageW(form.btnNext, BM_CLICK, 0, 0);
    // Next lands behind the second match, which is the last one, so there is nothing further and
    // the button goes off.
    EXPECT_EQ(form.CaretPos(), form.Ranges()[1].second);
    EXPECT_FALSE(form.CanNext());
    EXPECT_FALSE(::IsWindowEnabled(form.btnNext));
    // The caret stands at the end of the second match, so the first step back only reaches the
    // start of that same match. A second step is needed to get to the first match.
    form.PriorEntry();
    EXPECT_EQ(form.CaretPos(), form.Ranges()[1].first);
    form.PriorEntry();
    EXPECT_EQ(form.CaretPos(), form.Ranges()[0].first);
    // Position 0 lies before both matches, so Next is possible again.
    form.SetCaretPos(0);
    EXPECT_TRUE(form.CanNext());
    EXPECT_TRUE(::IsWindowEnabled(form.btnNext)) << "the buttons follow the caret";
    // The same text again starts no new search.
    form.SetSearchText(L"amount NEAR customer_id");
    // No messages are pumped in between. A new search would have emptied the list at once, and the
    // count would be 0 here.
    EXPECT_EQ(form.RowCount(), 45);
}

// A pane 300 pixels wide: the search bar takes two rows, "Show Top" and its number stay in
// view, and the list begins below the bar.
TEST_F(ContextSearchForm, ANarrowPaneKeepsShowTopInView) {
    // 300 is meant for the client area, so the frame and caption are added to get the outer size.
    // The assertion below makes sure that the window really took it.
    RECT wr{0, 0, 300, 260};
    ::AdjustWindowRectEx(&wr, WS_OVERLAPPEDWINDOW, FALSE, 0);
    ::SetWindowPos(host_, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT cr{};
    ::GetClientRect(host_, &cr);
    ASSERT_EQ(cr.right, 300);
    TfrmContextSearch form(host_, false, {});
    ::MoveWindow(form.wnd, 0, 0, cr.right, cr.bottom, TRUE);
    PumpMessages(200);
    // The control rectangles arrive in screen coordinates and are mapped to the host, so they can
    // be compared with 0 and 300.
    RECT top{}, tree{};
    ::GetWindowRect(form.edTop, &top);
    ::GetWindowRect(form.tree, &tree);
    ::MapWindowPoints(nullptr, host_, reinterpret_cast<POINT*>(&top), 2);
    ::MapWindowPoints(nullptr, host_, reinterpret_cast<POINT*>(&tree), 2);
    EXPECT_TRUE(::IsWindowVisible(form.edTop));
    EXPECT_GE(top.left, 0);
    EXPECT_LE(top.right, 300) << "the number of Show Top lies inside the pane";
    EXPECT_GE(tree.top, top.bottom) << "the list begins below the bar";
    // The number's box is painted: its window colour just inside its right edge, on the
    // second row of the bar.
    EXPECT_TRUE(PumpUntil(
        [&] { return ScreenPixel(host_, top.right - 4, (top.top + top.bottom) / 2) == ::GetSysColor(COLOR_WINDOW); },
        3000));
    // One row of the bar is 21 pixels high, so a top of at least 21 means that the box stands on
    // the second row.
    EXPECT_GE(top.top, 21);
    EXPECT_TRUE(SaveWindowPng((Shots() / "context_search_narrow.png").wstring(), host_));
    std::printf("picture: %s\n", (Shots() / "context_search_narrow.png").string().c_str());
}

// The menus of the list and of the code viewer, as the pane and the popup show them.
std::vector<std::wstring> MenuTexts(HMENU m) {
    std::vector<std::wstring> out;
    for (int i = 0, n = ::GetMenuItemCount(m); i < n; ++i) {
        wchar_t t[80] = {};
        ::GetMenuStringW(m, UINT(i), t, 80, MF_BYPOSITION);
        const bool grayed = ::GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_GRAYED;
        out.push_back(t[0] ? std::wstring(t) + (grayed ? L" (off)" : L"") : L"-");
    }
    ::DestroyMenu(m);
    return out;
}

// The dialog is modal: RunMenuCommand returns only after it has closed. A second thread therefore
// plays the user, waits for the dialog and cancels it.
TEST_F(ContextSearchForm, ScheduleUpdatesOpensTheScheduleDialogAndCancelMakesNoTask) {
    TfrmContextSearch pane(host_, false, {});
    HMENU m = pane.BuildMenu(false);
    // Item 6 is the last one of the pane's list menu, counted from 0 with the two separators
    // included.
    const int id = int(::GetMenuItemID(m, 6));
    ::DestroyMenu(m);
    std::wstring caption;
    // The thread looks for a visible dialog up to 200 times with 50 ms between, so for about ten
    // seconds. If none comes it ends and the caption stays empty, which fails the comparison
    // below. The caption is read only after the join, so the two threads do not touch it at once.
    std::thread user([&] {
        HWND dlg = nullptr;
        for (int i = 0; i < 200 && !((dlg = ::FindWindowW(kScheduleDlgClass, nullptr)) && ::IsWindowVisible(dlg)); ++i)
            ::Sleep(50);
        if (!dlg) return;
        wchar_t t[100] = L"";
        ::GetWindowTextW(dlg, t, 100);
        caption = t;
        ::SendMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    pane.RunMenuCommand(id);
    user.join();
    EXPECT_EQ(caption, L"Schedule FTS Code Repository Update");
    EXPECT_TRUE(CodeRepoSchedulePars().initialized);
    EXPECT_EQ(CodeRepoSchedulePars().startTime, 900);
    EXPECT_EQ(RegisteredTaskXml(kRepoScheduleTask), L"") << "cancelled: no task";
}

// No search has run, so no row is selected and no match exists. That is why the items for opening
// and for moving between entries are expected to be off.
TEST_F(ContextSearchForm, TheMenusOfThePaneAndOfThePopup) {
    TfrmContextSearch pane(host_, false, {});
    using V = std::vector<std::wstring>;
    EXPECT_EQ(MenuTexts(pane.BuildMenu(false)),
              (V{L"Open in Editor (off)", L"-", L"Update FTS Code Repository", L"Rebuild FTS Code Repository",
                 L"Reset FTS Code Repository", L"-", L"Schedule Updates..."}));
    EXPECT_EQ(MenuTexts(pane.BuildMenu(true)),
              (V{L"Next Entry (off)", L"Prior Entry (off)", L"-", L"&Copy\tCtrl+C", L"Select All\tCtrl+A"}));
    TfrmContextSearch pop(host_, true, {});
    EXPECT_EQ(MenuTexts(pop.BuildMenu(false)), (V{L"Open DDL in Editor (off)", L"-", L"Close"}));
    EXPECT_EQ(MenuTexts(pop.BuildMenu(true)).back(), L"Close");
}

TEST_F(ContextSearchForm, AnEngineFaultPutsTheTextOnTheIgnoreListAndTheNextSearchRunsAfresh) {
    TfrmContextSearch form(host_, false, {});
    form.SetAutoMode(false);
    form.SetSearchText(L"amount");
    ASSERT_TRUE(PumpUntil([&] { return form.RowCount() > 0; }));
    // A text the engine cannot parse is a plain error: nothing shown, nothing ignored.
    form.SetSearchText(L"\"unbalanced");
    // There is no event to wait for when nothing should happen, so the test gives the search
    // thread a fixed time to answer.
    PumpMessages(300);
    EXPECT_TRUE(form.IgnoredTexts().empty());
    EXPECT_FALSE(::IsWindowVisible(form.imgError));
    // The table gone under the search thread: a fault of the file.
    TSQLiteDatabase& db = *CodeRepository();
    db.ExecSQL("ALTER TABLE QV_CODE_DUMP RENAME TO QV_CODE_AWAY");
    form.SetSearchText(L"customer_id");
    // The text enters the ignore list when the thread's error message is handled in the pump, not
    // inside SetSearchText.
    ASSERT_TRUE(PumpUntil([&] { return !form.IgnoredTexts().empty(); }));
    EXPECT_EQ(form.IgnoredTexts().count(L"customer_id"), 1u);
    EXPECT_TRUE(::IsWindowVisible(form.imgError));
    EXPECT_EQ(form.ErrorHint(), L"Ignored search strings (internal error):\r\ncustomer_id");
    db.ExecSQL("ALTER TABLE QV_CODE_AWAY RENAME TO QV_CODE_DUMP");
    form.SetSearchText(L"orders");
    ASSERT_TRUE(PumpUntil([&] { return form.RowCount() > 0; })) << "a fresh thread searches again";
    form.SetSearchText(L"customer_id");
    PumpMessages(300);
    // SetSearchText leaves before it stores an ignored text, so the earlier text is still the
    // current one.
    EXPECT_EQ(form.SearchText(), L"orders") << "an ignored text is never searched again";
}

TEST_F(ContextSearchForm, AResetEmptiesEveryPaneBeforeTheFileGoes) {
    TfrmContextSearch form(host_, false, {});
    form.SetAutoMode(false);
    form.SetSearchText(L"amount");
    ASSERT_TRUE(PumpUntil([&] { return form.RowCount() > 0; }));
    // This table marks the old file. A reset that merely deleted the rows would leave it in place.
    CodeRepository()->ExecSQL("CREATE TABLE OLD_FILE_MARK(X)");
    ASSERT_TRUE(ResetCodeRepository());
    // The pane is emptied by the reset itself through its hook, so the counts are right without
    // pumping messages.
    EXPECT_EQ(form.RowCount(), 0);
    EXPECT_EQ(::GetWindowTextLengthW(form.lblMsg), 0);
    EXPECT_EQ(CodeRepository()->GetTableValue("SELECT count(*) FROM QV_CODE_DUMP"), 0);
    // The search thread's connection was closed first, so the file itself was replaced.
    EXPECT_FALSE(CodeRepository()->TableExists("OLD_FILE_MARK"));
    // The reset also dropped the search thread, so this call starts a new one that opens the new
    // file.
    form.SetSearchText(L"orders");
    PumpMessages(300);
    EXPECT_EQ(form.RowCount(), 0) << "a new search runs on the new, empty file";
}

TEST_F(ContextSearchForm, ThePopupShowsTheBulbsSuggestionsWithTheirCode) {
    TFoundList list;
    for (int i = 0; i < 3; ++i) {
        auto o = std::make_unique<TFoundObjInfo>();
        o->objName = L"order_total_" + std::to_wstring(i);
        o->schName = L"app";
        o->dbName = L"sales";
        o->srvName = L"pgsrv";
        o->objTime = L"2026/03/01 10:20:30";
        // Each match is four numbers: column, term, offset and length. In this code "amount"
        // starts at 13 and "orders" at 33, both 6 long, which gives the ranges 13 to 19 and 33 to
        // 39, one on each of the two lines.
        o->SetCode("select sum(o.amount)\r\n  from app.orders o", "2 0 13 6 2 1 33 6");
        list.push_back(std::move(o));
    }
    // Set by the close callback. The popup writes its placement to the same ini file on close, so
    // the values of an earlier run are erased first and known ones stored before the popup reads
    // them.
    bool closed = false;
    {
        TIniFile ini(GetIniFile());
        ini.EraseSection(kPopupIniSection);
        ini.WriteInteger(kPopupIniSection, L"Width", 560);
        ini.WriteInteger(kPopupIniSection, L"ColWidth0", 150);
        ini.UpdateFile();
    }
    auto* popup = new TfrmContextSearch(host_, true, {});
    popup->onClose = [&] { closed = true; };
    // The results are handed over with their code, so neither a search nor a read from the
    // repository is needed to show them.
    popup->SetResults(std::move(list), L"\"amount\" OR \"orders\"");
    popup->Popup({60, 80}, 16);
    PumpMessages(200);
    EXPECT_TRUE(::IsWindowVisible(popup->wnd));
    EXPECT_EQ(popup->RowCount(), 3);
    EXPECT_FALSE(::IsWindowVisible(popup->combo)) << "no search bar in the popup";
    RECT wr{};
    ::GetWindowRect(popup->wnd, &wr);
    EXPECT_EQ(wr.right - wr.left, 560) << "the saved width";
    EXPECT_EQ(ListView_GetColumnWidth(popup->tree, 0), 150);
    ::SetWindowPos(popup->wnd, nullptr, 0, 0, 600, 260, SWP_NOMOVE | SWP_NOZORDER);
    ListView_SetColumnWidth(popup->tree, 1, 77);
    PumpMessages(200);
    // The code has two lines and each holds one match, so both are marked.
    EXPECT_EQ(popup->navig->Marks(), (std::vector<bool>{true, true}));
    RECT nr{};
    ::GetClientRect(popup->navig->wnd, &nr);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(popup->navig->wnd, nr.right / 2, 3) == RGB(255, 221, 187); }, 3000))
        << "line 0's mark, at the top";
    EXPECT_TRUE(SaveWindowPng((Shots() / "bulb_popup.png").wstring(), popup->wnd));
    std::printf("picture: %s\n", (Shots() / "bulb_popup.png").string().c_str());
    ::SendMessageW(popup->wnd, WM_CLOSE, 0, 0);
    // WM_CLOSE was sent, not posted, so the window is destroyed and the callback has run by the
    // time the call returns. The object itself still has to be deleted here.
    EXPECT_TRUE(closed);
    delete popup;
    // A new ini object reads the file again, so this checks what was stored and not what is in
    // memory.
    const TIniFile ini(GetIniFile());
    EXPECT_EQ(ini.ReadInteger(kPopupIniSection, L"Width", 0), 600) << "the placement is saved on close";
    EXPECT_EQ(ini.ReadInteger(kPopupIniSection, L"Height", 0), 260);
    EXPECT_EQ(ini.ReadInteger(kPopupIniSection, L"ColWidth1", 0), 77);
}

} // namespace
} // namespace qv
