// The input mask of a masked edit box: what it shows, what typing puts where, and the value
// with or without its literals.
#include <gtest/gtest.h>

#include "ui/vcl/EditMask.h"

namespace qv {

namespace {
// Types the characters from place 0 on; the characters no place took are listed as refused.
std::wstring TypeAll(TEditMask& m, const std::wstring& keys, std::wstring* refused = nullptr) {
    int pos = 0;
    for (wchar_t ch : keys)
        if (!m.Type(pos, ch) && refused) *refused += ch;
    return m.EditText();
}
} // namespace

TEST(EditMask, TypingFillsThePlacesAndTheValueKeepsWhatTheMaskSays) {
    struct TCase {
        const wchar_t *mask, *keys, *shown, *value, *refused;
        bool complete;
    } const cases[] = {
        {L"000-00;1;_", L"12a345", L"123-45", L"123-45", L"a", true},
        {L"000-00;0;_", L"12345", L"123-45", L"12345", L"", true},
        {L"(999) 000;1;*", L"1", L"(1**) ***", L"(1  )", L"", false},
        {L">LL<ll", L"abCD", L"ABcd", L"ABcd", L"", true},
        {L"\\A00", L"A12", L"A12", L"A12", L"", true},
        {L"L0", L"1a2", L"a2", L"a2", L"1", true},
        {L"00:00", L"12:34", L"12:34", L"12:34", L"", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.mask, c.mask + wcslen(c.mask)));
        TEditMask m(c.mask);
        std::wstring refused;
        EXPECT_EQ(TypeAll(m, c.keys, &refused), c.shown);
        EXPECT_EQ(m.Value(), c.value);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(m.Complete(), c.complete);
    }
}

TEST(EditMask, AValueFillsThePlacesAndClearingBlanksOnlyWhatMayBeTyped) {
    TEditMask with(L"000-00;1;_");
    with.SetValue(L"987-65");
    EXPECT_EQ(with.EditText(), L"987-65");
    with.Clear(2, 5);
    EXPECT_EQ(with.EditText(), L"98_-_5") << "the literal stays";
    EXPECT_FALSE(with.Complete());
    TEditMask without(L"000-00;0;_");
    without.SetValue(L"12x45");
    EXPECT_EQ(without.EditText(), L"12_-45") << "a character a place does not take leaves it blank";
    EXPECT_EQ(without.NextEditable(3), 4);
    EXPECT_EQ(without.PriorEditable(3), 2);
    EXPECT_TRUE(TEditMask(L"").Empty());
}

} // namespace qv
