// What the net service names reader reports about a broken names file: the first problem with
// its file and line, and the names it could still read.
#include "db/OraHomes.h"
#include "foundation/MySysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Each file of a names file's includes is read once: at every level a file includes the next one
// twice (read each time, the last one's names would be listed 2^levels times), and one includes
// an earlier level again.
TEST(TnsNamesErrors, AFileIncludedMoreThanOnceIsReadOnce) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "qv_tns_diamond";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int levels = 10;
    std::vector<std::wstring> want;
    for (int i = 0; i <= levels; ++i) {
        std::ofstream out(dir / ("l" + std::to_string(i) + ".ora"));
        out << "L" << i << " = (DESCRIPTION = (ADDRESS = (HOST = h" << i << ")))\n";
        if (i < levels) out << "IFILE = l" << i + 1 << ".ora\nIFILE = l" << i + 1 << ".ora\n";
        if (i == levels) out << "IFILE = l1.ora\n";
        want.push_back(L"L" + std::to_wstring(i));
    }
    TOciHomes names;
    std::wstring error;
    ASSERT_TRUE(ReadTnsNames(DecodeUtf8((dir / "l0.ora").string()), names, &error));
    EXPECT_EQ(Names(names), want);
    EXPECT_EQ(error, L"");
    fs::remove_all(dir);
}

} // namespace qv
