// The context search form over a small repository: a search fills the list and highlights the
// matches, "Show Top" limits the rows, the popup shows the bulb's suggestions; pictures of both.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/tests/RepoFixture.h"
#include "aids/coderepo/win/ContextSearchForm.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

// Pictures stay after the test (not in a folder the next test empties).
std::filesystem::path Shots() {
    const auto d = std::filesystem::temp_directory_path() / "qv_coderepo_pictures";
    std::filesystem::create_directories(d);
    return d;
}

class ContextSearchForm : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEngine();
        CloseCodeRepository();
        dir_ = FreshDir("form");
        ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), (dir_ / "qvCodeRepo.db").wstring(), false));
        TSQLiteDatabase& db = *CodeRepository();
        for (int i = 0; i < 45; ++i) {
            const std::string name = "7.\"pgsrv\".\"sales\".\"app\".10.\"order_total_" + std::to_string(i) + "\"";
            const std::string body = "create function app.order_total_" + std::to_string(i) +
                                     "() returns numeric as $$\r\n  select sum(o.amount)\r\n    from app.orders o\r\n"
                                     "   where o.customer_id = " + std::to_string(i) + "\r\n$$ language sql";
            db.ExecSQL("INSERT INTO QV_CODE_DUMP(OBJNAME, OBJTIME, OBJCODE) VALUES(?, '20260301 102030', ?)", {name, body});
        }
        host_ = ::CreateWindowExW(0, L"STATIC", L"context search host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                  820, 320, nullptr, nullptr, nullptr, nullptr);
        ::ShowWindow(host_, SW_SHOWNOACTIVATE);
        MovePointerTo({5, 5});
    }
    void TearDown() override {
        if (::IsWindow(host_)) ::DestroyWindow(host_);
        CloseCodeRepository();
    }
    std::filesystem::path dir_;
    HWND host_ = nullptr;
};

TEST_F(ContextSearchForm, ASearchFillsTheListUpToShowTopAndHighlightsTheMatchesOfTheSelectedCode) {
    TfrmContextSearch form(host_, false, {});
    RECT r{};
    ::GetClientRect(host_, &r);
    ::MoveWindow(form.wnd, 0, 0, r.right, r.bottom, TRUE);
    form.SetAutoMode(false);
    form.SetSearchText(L"amount NEAR customer_id");
    ASSERT_TRUE(PumpUntil([&] { return form.RowCount() > 0; })) << "results arrive from the search thread";
    EXPECT_EQ(form.RowCount(), 30) << "45 results, Show Top 30";
    form.SetShowTop(50);
    PumpUntil([&] { return form.RowCount() == 45; });
    EXPECT_EQ(form.RowCount(), 45);
    const TFoundObjInfo* first = form.ResultAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->schName, L"app");
    EXPECT_EQ(first->objTime, L"2026/03/01 10:20:30");
    EXPECT_EQ(form.codeReads, 1) << "the code of the selected result was read";
    ASSERT_EQ(first->offsets.size(), 4u);
    form.ShowResult(0);
    EXPECT_EQ(form.codeReads, 1) << "and is not read again";
    // The first match is painted in the highlight colour.
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    const int crlfBefore = 1; // one line break before "amount"
    CHARRANGE cr{first->offsets[0] - crlfBefore + 1, first->offsets[0] - crlfBefore + 2};
    ::SendMessageW(form.code, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    ::SendMessageW(form.code, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_EQ(cf.crBackColor, RGB(255, 221, 187));
    form.ShowResult(0);
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng((Shots() / "context_search_pane.png").wstring(), host_));
    std::printf("picture: %s\n", (Shots() / "context_search_pane.png").string().c_str());
    // The same text again starts no new search.
    form.SetSearchText(L"amount NEAR customer_id");
    EXPECT_EQ(form.RowCount(), 45);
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
        o->SetCode("select sum(o.amount)\r\n  from app.orders o", "2 0 13 6 2 1 33 6");
        list.push_back(std::move(o));
    }
    bool closed = false;
    auto* popup = new TfrmContextSearch(host_, true, {});
    popup->onClose = [&] { closed = true; };
    popup->SetResults(std::move(list), L"\"amount\" OR \"orders\"");
    popup->Popup({60, 80}, 16);
    PumpMessages(200);
    EXPECT_TRUE(::IsWindowVisible(popup->wnd));
    EXPECT_EQ(popup->RowCount(), 3);
    EXPECT_FALSE(::IsWindowVisible(popup->combo)) << "no search bar in the popup";
    EXPECT_TRUE(SaveWindowPng((Shots() / "bulb_popup.png").wstring(), popup->wnd));
    std::printf("picture: %s\n", (Shots() / "bulb_popup.png").string().c_str());
    ::SendMessageW(popup->wnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(closed);
    delete popup;
}

} // namespace
} // namespace qv
