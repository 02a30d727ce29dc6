// The sample-data library and the library and dictionary sources of a table.
#include <gtest/gtest.h>

#include "datatools/DgProject.h"
#include "datatools/DgSource.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// Checks how the sample library reads its data files and how a table's columns draw their value
// lists from that library or from the project's word list. The library is shared by the whole
// process through TSampleTables::Instance, so the first three tests hold a TLibraryScope, which
// points the library at the test data and resets the directory when the test ends, also after a
// failed ASSERT. Column sources go through CacheLibData, which leaves the list in FData or throws;
// ErrorOf turns such an error into text to compare.
struct TLibraryScope {
    TLibraryScope() { SetSampleLibraryDir(DecodeUtf8(QV_TEST_DATA_DIR) + L"/DataGen/"); }
    ~TLibraryScope() { SetSampleLibraryDir(L""); }
};

// An empty result means that f threw nothing. EdgValidate is caught ahead of std::exception
// because its text is read from its own message member.
std::wstring ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EdgValidate& e) {
        return e.message;
    } catch (const std::exception& e) {
        return ExceptionText(e);
    }
    return L"";
}

} // namespace

TEST(DgLibrary, TablesReadTheirHeaderAndKeepQuotedFieldsWhole) {
    TLibraryScope lib;
    const TSampleTable& t = TSampleTables::Instance().GetTable(L"colors");
    EXPECT_EQ(&TSampleTables::Instance().GetTable(L"COLORS"), &t) << "read once, found ignoring case";
    EXPECT_EQ(t.Columns(), (std::vector<std::wstring>{L"name", L"code"})) << "no empty name after the last tab";
    EXPECT_EQ(t.GetCell(0, 3), L"blue, dark\twith tab");
    EXPECT_EQ(t.GetCell(1, 3), L"B");
    EXPECT_EQ(t.GetCell(5, 0), L"") << "a field the line lacks";
    std::vector<std::wstring> names;
    TSampleTables::Instance().GetLibData(L"colors.name", names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"red", L"green", L"blue, dark\twith tab"})) << "empty values dropped";
    std::vector<std::wstring> v;
    // The source splits at its last point: x.y.col is column col of table x.y.
    TSampleTables::Instance().GetLibData(L"x.y.col", v);
    EXPECT_EQ(v, (std::vector<std::wstring>{L"v1", L"v2"})) << "a table whose name holds a point";
    const auto tables = TSampleTables::Instance().TableNames();
    EXPECT_EQ(tables, (std::vector<std::wstring>{L"colors", L"empty", L"x.y"}));
}

TEST(DgLibrary, SourcesOutsideTheLibraryAreRefused) {
    TLibraryScope lib;
    std::vector<std::wstring> v;
    struct Case {
        const wchar_t* source;
        const wchar_t* error;
    };
    const Case cases[] = {
        {L"colors", L"Invalid library source: \"colors\""},
        {L"..\\secret.word", L"Invalid library source: \"..\\secret.word\""},
        {L"../secret.word", L"Invalid library source: \"../secret.word\""},
        {L"C:\\Windows\\win.word", L"Invalid library source: \"C:\\Windows\\win.word\""},
        {L"colors.shade", L"Column \"shade\" not found in the library data file \"colors\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.source));
        EXPECT_EQ(ErrorOf([&] { TSampleTables::Instance().GetLibData(c.source, v); }), c.error);
    }
    // All the cases share v, so a refused source must not have added anything before it failed.
    EXPECT_TRUE(v.empty());
}

TEST(DgLibrary, LibraryAndDictionarySourcesOfATable) {
    TLibraryScope lib;
    TdgProject p;
    TdgTable& t = *p.AddTable();
    TdgColumn& a = *t.AddColumn();
    a.name = L"a";
    a.genType = gtLibraryData;
    a.lookupCol = L"colors.code";
    TdgColumn& b = *t.AddColumn();
    b.name = L"b";
    b.genType = gtLibraryData;
    b.lookupCol = L"colors.code";
    t.CacheLibData();
    ASSERT_NE(a.FData, nullptr);
    EXPECT_EQ(a.FData, b.FData) << "one list for one source";
    // Empty values are dropped per column: colors.code yields 4 where colors.name yields 3.
    EXPECT_EQ(a.FData->Count(), 4u);

    b.lookupCol = L"empty.name";
    // The list of colors.code is cached by now; clearing it makes the next CacheLibData go by the
    // changed lookupCol.
    p.ClearCache();
    EXPECT_EQ(ErrorOf([&] { t.CacheLibData(); }),
              L"Lookup source data not found. Please populate the source file first, or select a different lookup "
              L"data source.");
    b.lookupCol = L"";
    p.ClearCache();
    EXPECT_EQ(ErrorOf([&] { t.CacheLibData(); }), L"Library data source is not specified.");

    TdgTable& w = *p.AddTable();
    TdgColumn& c = *w.AddColumn();
    c.name = L"c";
    c.bindtype = btString;
    c.genType = gtRandom;
    c.randText = rtWords;
    // Nothing but a blank and a line break, which hold no word, though the text itself is not
    // empty.
    p.dictWords = L" \r\n";
    EXPECT_EQ(ErrorOf([&] { w.CacheLibData(); }), L"Words dictionary is empty.");
    p.dictWords = L"one two\tthree";
    w.CacheLibData();
    ASSERT_NE(c.FData, nullptr);
    EXPECT_EQ(c.FData->Count(), 3u) << "the last word without a line break";
}

TEST(DgLibrary, TheBuiltLibraryHoldsCountriesCurrenciesLanguagesAndWords) {
    SetSampleLibraryDir(DecodeUtf8(QV_DATAGEN_LIBRARY) + L"/");
    struct Case {
        const wchar_t* source;
        size_t atLeast;
        const wchar_t* holds;
    };
    for (const Case& c : {Case{L"countries.name", 240, L"\u00C5land Islands"}, Case{L"currencies.alpha_3", 150, L"EUR"},
                          Case{L"languages.name", 400, L"English"}, Case{L"words.word", 40000, L"aardvark"}}) {
        SCOPED_TRACE(EncodeUtf8(c.source));
        std::vector<std::wstring> v;
        TSampleTables::Instance().GetLibData(c.source, v);
        // A lower bound, so that the data may grow without failing here.
        EXPECT_GE(v.size(), c.atLeast);
        EXPECT_NE(std::find(v.begin(), v.end(), c.holds), v.end()) << "read as UTF-8 through its mark";
    }
    // No TLibraryScope is used here, so the directory is reset by hand for the tests after it.
    SetSampleLibraryDir(L"");
}

} // namespace qv
