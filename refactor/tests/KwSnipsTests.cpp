// The keyword list text of a formatting style as the completion list gets it.
#include "refactor/KwSnips.h"

#include <gtest/gtest.h>

namespace qv {

TEST(TargetKeywords, SectionsSeparatorsAndCase) {
    const std::wstring text =
        L"select,from\r\nGroup By,,\n"
        L"[Preferred keywords]\r\nOrder By,where\r\n"
        L"[Do not add delimiters]\r\ndate,Date\r\n"
        L"[Select]\r\nDISTINCT,TOP \r\n"
        L"[From]\nDUAL\n"
        L"[select]\nALL\n"
        L"having";
    const TTargetKeywords k = ParseKeywordList(text, toUpper);
    std::vector<std::pair<std::wstring, bool>> items;
    for (auto& i : k.items) items.emplace_back(i.body, i.preferred);
    // Blanks belong to words; empty words are skipped; a section lasts to the next one.
    EXPECT_EQ(items,
              (std::vector<std::pair<std::wstring, bool>>{
                  {L"SELECT", false}, {L"FROM", false}, {L"GROUP BY", false}, {L"ORDER BY", true}, {L"WHERE", true}}));
    EXPECT_EQ(k.kwNoDelims, (std::vector<std::wstring>{L"date"})); // duplicates ignoring case dropped
    ASSERT_NE(k.Defaults(L"SELECT"), nullptr);                     // a repeated section adds to its list
    EXPECT_EQ(*k.Defaults(L"Select"), (std::vector<std::wstring>{L"DISTINCT", L"TOP ", L"ALL", L"having"}));
    EXPECT_EQ(*k.Defaults(L"from"), (std::vector<std::wstring>{L"DUAL"}));
    EXPECT_EQ(k.Defaults(L"Where"), nullptr);
}

TEST(TargetKeywords, CaseRules) {
    const struct {
        TKwConvert conv;
        const wchar_t* out;
    } cases[] = {
        {toNone, L"oRDer by"},         {toCustom, L"oRDer by"}, {toUpper, L"ORDER BY"},
        {toUpperNoFuncs, L"ORDER BY"}, {toLower, L"order by"},  {toInitCaps, L"Order by"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.conv));
        EXPECT_EQ(KwConvertStr(c.conv, L"oRDer by"), c.out);
        EXPECT_EQ(ParseKeywordList(L"oRDer by", c.conv).items.at(0).body, c.out);
    }
    EXPECT_TRUE(ParseKeywordList(L"", toUpper).items.empty());
}

} // namespace qv
