// The property grid's rows: one group open at a time, pick entries read back as the numbers
// they carry, and numbers typed wrongly keeping the old value.
#include <gtest/gtest.h>

#include "ui/vcl/PropGrid.h"

namespace qv {

namespace {

// A nonzero group is what lets Toggle accept the row; level stays 0, as for a top row.
TPropRow R(const wchar_t* key, TPropEditor editor = peText, int group = 0) {
    TPropRow r;
    r.key = key;
    r.editor = editor;
    r.group = group;
    return r;
}

// The tests address these rows by index: Name 0, First 1, Second 2, Flag 3.
TPropGridModel Sample() {
    TPropGridModel m;
    m.Add(R(L"Name"));
    m.Add(R(L"First...", peOpens, 1));
    m.Add(R(L"Second...", peOpens, 2));
    m.Add(R(L"Flag", peYesNo));
    return m;
}

std::wstring Keys(const TPropGridModel& m) {
    std::wstring s;
    for (const TPropRow& r : m.rows) s += (s.empty() ? L"" : L",") + r.key;
    return s;
}

} // namespace

TEST(PropGrid, OpeningAGroupClosesTheOtherAndAnOpenGroupClosesAgain) {
    TPropGridModel m = Sample();
    const std::vector<TPropRow> g1{R(L"a"), R(L"b")}, g2{R(L"c")};
    ASSERT_TRUE(m.Toggle(1, g1));
    EXPECT_EQ(Keys(m), L"Name,First...,a,b,Second...,Flag");
    // R left the level at 0; Toggle raised it on insertion.
    EXPECT_EQ(m.rows[2].level, 1);
    EXPECT_EQ(m.OpenKey(), L"First...");
    // "Second..." sits below the open group's rows.
    ASSERT_TRUE(m.Toggle(4, g2));
    EXPECT_EQ(Keys(m), L"Name,First...,Second...,c,Flag");
    EXPECT_EQ(m.OpenKey(), L"Second...");
    // Closing a and b moved "Second..." from 4 to 2. As it is open now, this call only closes it
    // and g2 is not inserted.
    ASSERT_TRUE(m.Toggle(2, g2));
    EXPECT_EQ(Keys(m), L"Name,First...,Second...,Flag");
    EXPECT_EQ(m.OpenRow(), -1);
    EXPECT_FALSE(m.Toggle(0, g1)) << "a row that opens nothing";
}

TEST(PropGrid, CellsReadBackAsNumbersAndBadNumbersKeepTheOldValue) {
    TPropGridModel m = Sample();
    // Picks work on a plain text row too, since the accessors never look at the editor.
    m.rows[0].picks = {{L"Weekly", 7}, {L"Monthly", 30}};
    m.SetPickValue(0, 30);
    EXPECT_EQ(m.Text(0), L"Monthly");
    m.SetText(0, L"weekly");
    EXPECT_EQ(m.PickValue(0, -1), 7) << "entries match ignoring case";
    m.SetPickValue(0, 4);
    EXPECT_EQ(m.Text(0), L"4") << "a value no entry carries shows as its number";
    EXPECT_EQ(m.PickValue(0, -1), -1);
    // Works without setting picks here because Add gave the Yes/No row its list.
    m.SetYesNo(3, true);
    EXPECT_EQ(m.Text(3), L"Yes");
    // In turn: no digits, a trailing letter, a value beyond 32 bits, and a blank between sign and
    // digit.
    for (const wchar_t* bad : {L"", L"12a", L"9999999999", L"- 1"}) {
        m.SetText(0, bad);
        EXPECT_EQ(m.IntValue(0, 5), 5) << bad;
    }
    m.SetText(0, L" -12 ");
    EXPECT_EQ(m.IntValue(0, 5), -12);
}

} // namespace qv
