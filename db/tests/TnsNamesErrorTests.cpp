// What the net service names reader reports about a broken names file: the first problem with
// its file and line, and the names it could still read.
#include "db/OraHomes.h"
#include "foundation/MySysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {

namespace {

std::wstring Fixture(const char* name) { return DecodeUtf8(std::string(QV_TEST_DATA_DIR) + "/tns/" + name); }

std::vector<std::wstring> Names(const TOciHomes& h) {
    std::vector<std::wstring> out;
    for (const auto& n : h) out.push_back(n.name);
    return out;
}

} // namespace

TEST(TnsNamesErrors, FirstProblemWithItsPlaceAndTheNamesReadSoFar) {
    struct Case {
        const char* file;
        std::vector<std::wstring> names;
        const wchar_t* where; // the end of the file name and the line
        const wchar_t* what;
    } cases[] = {
        {"bad_open.ora", {L"GOOD1", L"BROKEN"}, L"bad_open.ora line 4", L"description of BROKEN is not closed"},
        {"bad_stray.ora", {L"FIRST", L"SECOND"}, L"bad_stray.ora line 1", L"\")\" without \"(\""},
        // The first include names no file, the second a folder: both reported, neither read.
        {"bad_include.ora", {L"BEFORE", L"AFTER"}, L"none.ora", L"cannot be opened"},
    };
    for (const auto& c : cases) {
        TOciHomes names;
        std::wstring error;
        EXPECT_TRUE(ReadTnsNames(Fixture(c.file), names, &error)) << c.file;
        EXPECT_EQ(Names(names), c.names) << c.file;
        EXPECT_NE(error.find(c.where), std::wstring::npos) << c.file << ": " << EncodeUtf8(error);
        EXPECT_NE(error.find(c.what), std::wstring::npos) << c.file << ": " << EncodeUtf8(error);
    }
}

TEST(TnsNamesErrors, AnIncludeNameThatIsNoTextIsReportedAndTheFileReadOn) {
    TOciHomes names;
    std::wstring error;
    EXPECT_TRUE(ReadTnsNames(Fixture("bad_name.ora"), names, &error));
    EXPECT_EQ(Names(names), (std::vector<std::wstring>{L"BEFORE2", L"AFTER2"}));
    EXPECT_FALSE(error.empty());
}

TEST(TnsNamesErrors, AGoodFileHasNoErrorAndAFolderIsNoFile) {
    TOciHomes names;
    std::wstring error = L"left over";
    ASSERT_TRUE(ReadTnsNames(Fixture("tnsnames.ora"), names, &error));
    EXPECT_EQ(error, L"");
    EXPECT_EQ(names.size(), 5u);
    EXPECT_FALSE(ReadTnsNames(Fixture(""), names, &error)); // the folder itself
    EXPECT_NE(error.find(L"cannot be opened"), std::wstring::npos);
    EXPECT_TRUE(names.empty());
}

} // namespace qv
