/*
 * Checks the text helpers of source control on fixed inputs, without a server or files: file name
 * encoding, object type and status names, and the splitting, path and message functions. The cases
 * stand alone and share no state, so they can run in any order.
 */
#include "scs/ScsTypes.h"
#include "scs/ScsUtils.h"

#include <gtest/gtest.h>

namespace qv {

TEST(ScsNames, EncodedFileNamesRoundTrip) {
    struct Case {
        const wchar_t* name;
        const wchar_t* encoded;
    };
    // The percent sign is encoded too: were "%41" left as it is, decoding would turn it into "A".
    const Case cases[] = {
        {L"dbo.T?", L"dbo%2ET%3F"}, {L"a:b", L"a%3Ab"},      {L"T1", L"T1"},
        {L"100%", L"100%25"},       {L"a;b", L"a%3Bb"},      {L"x\"y|z", L"x%22y%7Cz"},
        {L"%41", L"%2541"},         {L"tab\tx", L"tab%09x"}, {L"Ünï cödé", L"Ünï cödé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.encoded, c.encoded + wcslen(c.encoded)));
        EXPECT_EQ(EncodeFileName(c.name), c.encoded);
        EXPECT_EQ(DecodeFileName(c.encoded), c.name);
    }
    // A "%" not followed by two hexadecimal digits stays as it is.
    EXPECT_EQ(DecodeFileName(L"50%x"), L"50%x");
    EXPECT_EQ(DecodeFileName(L"a%4"), L"a%4");
    // The schema ends at the plain dot and is decoded afterwards, so an encoded dot stays part of
    // its name.
    EXPECT_EQ(ExtractSchemaName(L"my%2Eschema.T1"), L"my.schema");
    EXPECT_EQ(ExtractSchemaName(L"T1"), L"");
}

TEST(ScsNames, TypeNamesAndKinds) {
    EXPECT_EQ(SCSObjectTypeName(ot_procedure), L"Procedures");
    EXPECT_EQ(SCSObjectTypeName(ot_procedure, true), L"Procedure");
    EXPECT_EQ(SCSObjectTypeByName(L"tables"), ot_table);
    EXPECT_EQ(SCSObjectTypeByName(L"Database"), ot_none);
    EXPECT_EQ(ObjTypeToSCSObjectType(otTblFunc), ot_function);
    EXPECT_EQ(ObjTypeToSCSObjectType(otSequence), ot_none);
    EXPECT_EQ(SCSStatusText(os_delWS, false), L"Deleted Locally");
    EXPECT_EQ(SCSStatusText(os_none, true), L"");
}

TEST(ScsText, SplitJoinAndPaths) {
    EXPECT_EQ(SplitStr(L"", L";").size(), 1u);
    EXPECT_EQ(SplitStr(L"a;", L";"), (std::vector<std::wstring>{L"a", L""}));
    // Empty parts are dropped, so JoinStr does not undo SplitStr.
    EXPECT_EQ(JoinStr({L"", L"a", L"b"}, L","), L"a,b");
    EXPECT_EQ(GetToolName(L"C:\\p\\Svn.exe info x"), L"C:\\P\\SVN.EXE");
    EXPECT_EQ(GetToolName(L"git status"), L"GIT");
    // The name is what stands before the first blank; without a blank there is none.
    EXPECT_EQ(GetToolName(L"git"), L"");
    EXPECT_TRUE(IsSubPath(L"trunk/app/", L"trunk/App/db1"));
    EXPECT_TRUE(IsSubPath(L"trunk/app/", L"trunk/app"));
    EXPECT_FALSE(IsSubPath(L"trunk/app", L"trunk/apps"));
    EXPECT_TRUE(IsSubPath(L"", L"anything"));
    EXPECT_EQ(ShortErrorText(std::wstring(300, L'a')), std::wstring(300, L'a'));
    const std::wstring longText = std::wstring(150, L'x') + L"M" + std::wstring(150, L'y');
    // 301 characters are one too many, so the middle one gives way to the dots.
    EXPECT_EQ(ShortErrorText(longText), std::wstring(150, L'x') + L"..." + std::wstring(150, L'y'));
    EXPECT_EQ(QuoteMessage(L"a\r\nb \"c\""), L"\"a  b 'c'\"");
    // 1024 characters are kept, plus two quotes.
    EXPECT_EQ(QuoteMessage(std::wstring(2000, L'z')).size(), 1026u);
}

} // namespace qv
