/*
 * Checks the execution history: a bounded list, oldest first, whose newest item receives the
 * result of its run, and the texts built from an item for its card and hint. Removal and filtering
 * work with positions in that list, while ids stay valid when positions shift.
 */
#include <gtest/gtest.h>

#include "explorer/ExecHistory.h"

namespace qv {

namespace {

TEST(ExecHistory, KeepsTheNewestAndSetsAStatusOnlyOnce) {
    TExecHistory h;
    // A limit of 0 falls back to eight, so of q0 to q9 the first two are dropped.
    for (int i = 0; i < 10; ++i) h.Add(L"q" + std::to_wstring(i), i, false, 0);
    ASSERT_EQ(h.items.size(), 8u) << "eight without options";
    EXPECT_EQ(h.items.front().text, L"q2");
    EXPECT_TRUE(h.SetStatus(ehSuccessful, 50));
    EXPECT_FALSE(h.SetStatus(ehWithErrors, 60)) << "a second result keeps the first";
    EXPECT_EQ(h.items.back().status, ehSuccessful);
    EXPECT_EQ(h.items.back().duration, 50u);
    // With a limit of 3 a fourth execution drops the oldest; the host's own stays without result.
    h.Add(L"by host", 11, true, 3);
    ASSERT_EQ(h.items.size(), 3u);
    EXPECT_EQ(h.items.front().text, L"q8");
    EXPECT_EQ(h.items.back().status, ehExternal);
    // An external item already has its final status, so a late result must not overwrite it.
    EXPECT_FALSE(h.SetStatus(ehSuccessful, 1));
    const uint32_t second = h.items[1].id;
    EXPECT_TRUE(h.Remove(0));
    EXPECT_EQ(h.IndexOf(second), 0) << "ids follow their items";
    EXPECT_FALSE(h.Remove(5));
    EXPECT_EQ(h.items.size(), 2u);
}

TEST(ExecHistory, FiltersAnywhereInAnyCaseNewestFirst) {
    TExecHistory h;
    for (const wchar_t* t : {L"select * from Orders", L"delete from items", L"UPDATE orders set x = 1"})
        h.Add(t, 0, false, 10);
    // The results are indexes into items, highest first, and an empty filter matches everything.
    EXPECT_EQ(h.Filtered(L""), (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(h.Filtered(L"ORDERS"), (std::vector<size_t>{2, 0}));
    EXPECT_EQ(h.Filtered(L"der"), (std::vector<size_t>{2, 0}));
    EXPECT_TRUE(h.Filtered(L"zz").empty());
}

TEST(ExecHistory, CardTextsByStatus) {
    struct Case {
        int32_t status;
        const wchar_t *executed, *status_;
        uint32_t color;
    } cases[] = {
        {ehNotExecuted, L"13:05:09", L"not executed", 0},
        {ehSuccessful, L"13:05:09 (250.00 ms)", L"successful", 0x008000},
        {ehWithErrors, L"13:05:09 (250.00 ms)", L"with errors", 0x0000FF},
        {ehCanceled, L"13:05:09 (250.00 ms)", L"canceled", 0x000080},
        {ehExternal, L"13:05:09", L"N/A; external execution", 0},
    };
    for (const Case& c : cases) {
        // The time is in days, the clock being the fraction: 13:05:09 is 47109 / 86400. The
        // duration of 250 is set in every case, yet shows only for statuses with a result.
        TExecHistItem it{L"\r\n\r\n  select 1\r\n\tfrom t\r\n\r\nwhere a = 1\r\norder by 1",
                         1000 + (13 * 3600 + 5 * 60 + 9) / 86400.0, c.status, 250};
        const TExecHistCard card = ExecHistCardOf(it);
        EXPECT_EQ(card.executed, c.executed) << c.status;
        EXPECT_EQ(card.status, c.status_);
        EXPECT_EQ(card.statusColor, c.color);
        // Size and line count come from the raw text, blank lines included, while the preview
        // stops after three non-blank lines.
        EXPECT_EQ(card.codeSize, std::to_wstring(it.text.size()) + L" (7 lines)");
        // Blank lines at the start are skipped; each line without its leading blanks and tabs.
        EXPECT_EQ(card.preview, (std::vector<std::wstring>{L"select 1", L"from t", L"where a = 1"}));
    }
    EXPECT_EQ(ExecHistCardOf({L"x", 0, ehSuccessful, 0}).codeSize, L"1 (1 line)");
    EXPECT_EQ(ExecHistTimeText(-1), L"");
}

TEST(ExecHistory, HintCutsAfterFiftyOneLinesAndTurnsTabsToBlanks) {
    std::wstring text;
    for (int i = 1; i <= 60; ++i) text += L"\tline " + std::to_wstring(i) + L"\n";
    const std::wstring h = ExecHistHintText(text);
    EXPECT_EQ(h.find(L'\t'), std::wstring::npos);
    EXPECT_NE(h.find(L" line 51\n..."), std::wstring::npos);
    EXPECT_EQ(h.find(L"line 52"), std::wstring::npos);
    EXPECT_EQ(h.substr(h.size() - 3), L"...");
    EXPECT_EQ(ExecHistHintText(L"a\tb"), L"a b");
}

TEST(ExecHistory, CardWidthLeavesRoomForTheScrollBar) {
    // Three cards need 3 x 108 = 324, within 375, so only the margin of 14 goes; a fourth costs 9
    // more.
    EXPECT_EQ(ExecHistCardWidth(300, 400, 3), 286);
    EXPECT_EQ(ExecHistCardWidth(300, 400, 4), 277) << "4 x 108 > 400 - 25";
}

} // namespace

} // namespace qv
