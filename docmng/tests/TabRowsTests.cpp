// The Tab Manager's rows: positions that follow the host's list, the texts they show, the
// header-click cycle and the Close question.
#include <gtest/gtest.h>

#include "docmng/TabRows.h"
#include "docmng/tests/DocFakes.h"

namespace qv {
namespace {

using test::TFakeHost;

TTabRows RowsOf(TFakeHost& host) {
    return TTabRows(
        host, [&host](int p, int) { return host.Get(p)->Name(); },
        [](const std::wstring& a, const std::wstring& b) { return a.compare(b); });
}

TEST(TabRows, FollowTheHostsListAndKeepTheSelectedPosition) {
    TFakeHost host;
    host.Add(L"C:\\w\\b.sql", L"");
    host.Add(L"C:\\w\\a.sql", L"");
    host.Add(L"C:\\w\\c.sql", L"");
    TTabRows rows = RowsOf(host);
    rows.Refresh();
    EXPECT_EQ(rows.Rows(), (std::vector<int>{1, 2, 3}));
    rows.Select(1);
    EXPECT_FALSE(rows.CountChanged());
    host.docs[2]->Close(); // closed in the host: one row fewer, position 2 still selected
    EXPECT_TRUE(rows.CountChanged());
    EXPECT_EQ(rows.Rows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(rows.Selected(), 1);
    rows.Select(1);
    host.docs[1]->Close(); // the selected position is gone
    EXPECT_TRUE(rows.CountChanged());
    EXPECT_EQ(rows.Selected(), -1);
    EXPECT_EQ(rows.Document(0)->Name(), L"b.sql");
}

TEST(TabRows, APositionBeyondTheHostsCountHasNoDocumentAndNoCommands) {
    TFakeHost host;
    host.Add(L"C:\\w\\a.sql", L"");
    host.Add(L"C:\\w\\b.sql", L"", false);
    TTabRows rows = RowsOf(host);
    rows.Refresh();
    const TTabCommands unsaved = TabCommands(rows.Document(1));
    EXPECT_TRUE(unsaved.activate && unsaved.save && unsaved.close && unsaved.revisions && unsaved.execHist);
    EXPECT_FALSE(TabCommands(rows.Document(0)).save);
    host.docs.pop_back(); // gone before the timer saw it
    EXPECT_EQ(rows.Document(1), nullptr);
    const TTabCommands none = TabCommands(rows.Document(1));
    EXPECT_FALSE(none.activate || none.save || none.close || none.revisions || none.execHist);
}

TEST(TabRows, ThreeClicksOnAHeaderSortAscendingDescendingThenTheHostsOrder) {
    TFakeHost host;
    for (const wchar_t* f : {L"C:\\w\\b.sql", L"C:\\w\\c.sql", L"C:\\w\\a.sql"}) host.Add(f, L"");
    TTabRows rows = RowsOf(host);
    rows.Refresh();
    rows.Select(0); // b
    rows.HeaderClick(tcText);
    EXPECT_EQ(rows.Rows(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(rows.Selected(), 1);
    rows.HeaderClick(tcText);
    EXPECT_EQ(rows.Rows(), (std::vector<int>{2, 1, 3}));
    EXPECT_TRUE(rows.Sorting().descending);
    rows.HeaderClick(tcText);
    EXPECT_EQ(rows.Rows(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rows.Sorting().column, -1);
    EXPECT_EQ(rows.Selected(), 0);
    // A new document while sorted lands in its sorted place.
    rows.HeaderClick(tcFileName);
    host.Add(L"C:\\w\\0.sql", L"");
    EXPECT_TRUE(rows.CountChanged());
    EXPECT_EQ(rows.Rows().front(), 4);
}

TEST(TabRows, CellTexts) {
    TFakeHost host;
    auto saved = host.Add(L"C:\\work\\q1.sql", L"");
    auto fresh = host.New();
    EXPECT_EQ(TabPathText(*saved), L"C:\\work\\");
    EXPECT_EQ(TabPathText(*fresh), L"");
    EXPECT_EQ(TabNameText(*saved), L"q1.sql");

    struct Case {
        const wchar_t* what;
        std::wstring text, expected;
    };
    const std::wstring longLine(250, L'x');
    const Case cases[] = {
        {L"blank first lines", L"\r\n   \r\n\tselect   *\r\n  from  t\r\n", L"select * from t "},
        {L"lone line breaks", L"a\nb\rc", L"a b c "},
        {L"empty", L"", L""},
        {L"a long first line", longLine + L"\r\nnext", std::wstring(200, L'x') + L"..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TabLinesText(c.text), c.expected);
    }
    // Many short lines: collected until past 200, never more than 200 and the ellipsis.
    std::wstring many;
    for (int i = 0; i < 100; ++i) many += L"line" + std::to_wstring(i) + L"\r\n";
    const std::wstring t = TabLinesText(many);
    EXPECT_EQ(t.size(), 203u);
    EXPECT_EQ(t.substr(0, 12), L"line0 line1 ");
    EXPECT_EQ(t.substr(200), L"...");
}

TEST(TabRows, CloseAsksOnlyForAnUnsavedDocumentAndStopsWhereTheUserSays) {
    struct Case {
        const char* what;
        bool saved, refuseSave;
        TCloseAnswer answer;
        bool asked, closed, savedAfter;
    };
    const Case cases[] = {
        {"saved: closed without asking", true, false, caCancel, false, true, true},
        {"cancel: left open and unchanged", false, false, caCancel, true, false, false},
        {"yes: saved then closed", false, false, caYes, true, true, true},
        {"yes but the save was cancelled: left open", false, true, caYes, true, false, false},
        {"no: closed unsaved", false, false, caNo, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeHost host;
        auto d = host.Add(L"C:\\w\\a.sql", L"x", c.saved);
        d->refuseSave = c.refuseSave;
        std::wstring question;
        const bool closed = CloseTabDocument(*d, [&](const std::wstring& q) {
            question = q;
            return c.answer;
        });
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(d->closed, c.closed);
        EXPECT_EQ(d->saved, c.savedAfter);
        EXPECT_EQ(!question.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(question, L"Document a.sql is not saved.\r\nDo you want to save it before closing?");
        }
    }
    // A host that fails the save raises, and the document stays open.
    struct TFailingSave : test::TFakeDoc {
        void Save() override { throw std::runtime_error("save failed"); }
    } failing;
    failing.saved = false;
    EXPECT_THROW(CloseTabDocument(failing, [](const std::wstring&) { return caYes; }), std::runtime_error);
    EXPECT_FALSE(failing.closed);
}

} // namespace
} // namespace qv
