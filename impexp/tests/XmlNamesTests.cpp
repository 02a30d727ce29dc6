// Element names made from database names, and the path test the export tree and the import use.
#include <gtest/gtest.h>

#include "foundation/TextCodec.h"
#include "impexp/XmlNames.h"

namespace qv {

TEST(XmlNames, SafeNamesKeepTheLettersOfEveryScript) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"1st Order-Lines", L"_st_Order-Lines"},
        {L"2019_DATA", L"_019_DATA"},
        {L"Цена", L"Цена"},
        {L"Дата", L"Дата"},
        {L"名前", L"名前"},
        {L"a b\"c<d>", L"a_b_c_d_"},
        {L"x.1", L"x.1"},
        {L"", L"_"},
        {L"xmlData", L"_xmlData"}, // names beginning with "xml" are reserved
        {L"a×b÷c", L"a_b_c"},      // the two signs inside Latin-1 are no letters
    };
    for (auto& [in, out] : cases) EXPECT_EQ(XmlSafeName(in), out) << EncodeUtf8(in);
}

TEST(XmlNames, NamesThatCollideGetASuffix) {
    EXPECT_EQ(XmlSafeNames({L"Цена?", L"Цена!", L"цена_", L"Дата"}),
              (std::vector<std::wstring>{L"Цена_", L"Цена__2", L"цена__3", L"Дата"}));
}

TEST(XmlNames, DefaultPathsAndPathPrefixes) {
    EXPECT_EQ(DefaultXmlPath(L"noDB", L"noSchema", L"ORDERS"), L"root/database/schema/ORDERS");
    EXPECT_EQ(DefaultXmlPath(L"sales", L"public", L"2019_DATA"), L"root/sales/public/_019_DATA");
    EXPECT_FALSE(IsPathPrefix(L"a/b", L"a/bc"));
    EXPECT_TRUE(IsPathPrefix(L"a/b", L"a/b/c"));
    EXPECT_TRUE(IsPathPrefix(L"A/B", L"a/b/c"));
    EXPECT_TRUE(IsPathPrefix(L"", L"a"));
    EXPECT_FALSE(IsPathPrefix(L"", L""));
    EXPECT_FALSE(IsPathPrefix(L"a/b", L"a/b"));
}

} // namespace qv
