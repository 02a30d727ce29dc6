// The shipped factory options file carries the catalogue query files. When the files or the
// factory tree change, this test writes data/Quorvane.setup.qvs.actual: review it and copy it
// over data/Quorvane.setup.qvs.
#include "assist/cache/FactoryQueries.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/FactoryPrefs.h"
#include "foundation/prefs/MyPrefFile.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {

namespace {
namespace fs = std::filesystem;
// The four steps up hold only while QV_TEST_DATA_DIR lies four levels below the folder that holds
// data.
const fs::path kFactoryFile = fs::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "Quorvane.setup.qvs";

// ASSERT macros need a void function, so a failed load is only recorded here and the list goes
// back as it is. An empty list would make a caller's loop check nothing, though the test has
// failed by then.
std::vector<std::unique_ptr<TQueryPref>> QueryFiles() {
    std::vector<std::unique_ptr<TQueryPref>> qs;
    std::wstring err;
    EXPECT_TRUE(LoadFactoryQueries(QV_QUERY_DIR, qs, err)) << EncodeUtf8(err);
    return qs;
}

// The folder is emptied first, so a file left by an earlier run cannot be read as this run's
// result.
fs::path Scratch(const char* name) {
    fs::path d = fs::temp_directory_path() / (std::string("qvc_factory_") + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
} // namespace

TEST(FactoryFile, IsTheFactoryTreeWithTheQueryFiles) {
    SetPrefsModuleVersion(9, 2, 0);
    auto qs = QueryFiles();
    ASSERT_FALSE(qs.empty());
    std::vector<TFactoryQuery> texts;
    for (auto& q : qs) texts.push_back({q->dbType, q->queryType, q->minVer, q->queryText});
    std::vector<TFactoryTemplate> templates;
    std::wstring err;
    ASSERT_TRUE(LoadFactoryTemplates(QV_QUERY_DIR, templates, err)) << EncodeUtf8(err);
    ASSERT_FALSE(templates.empty());
    std::vector<TFactorySchCmpSet> sets;
    ASSERT_TRUE(LoadFactorySchCmpSets(QV_QUERY_DIR, sets, err)) << EncodeUtf8(err);
    ASSERT_FALSE(sets.empty());
    TPrefsRoot built(L"");
    BuildFactoryPrefs(built, texts, templates, sets);
    fs::path d = Scratch("built");
    // The tree was made with an empty path, so Save needs a target; the scratch file keeps the
    // shipped one untouched.
    built.raw_file = (d / "built.qvs").wstring();
    ASSERT_TRUE(built.Save());
    const std::string expected = ReadFileBytes(d / "built.qvs");
    const std::string shipped = ReadFileBytes(kFactoryFile);
    // Written before the assertion, which leaves the test at once. Binary mode keeps the bytes as
    // compared, without line end translation.
    if (shipped != expected) std::ofstream(kFactoryFile.string() + ".actual", std::ios::binary) << expected;
    // Compared inside ASSERT_TRUE so that a mismatch does not print both whole files.
    ASSERT_TRUE(shipped == expected) << "review " << kFactoryFile.string() << ".actual";
}

TEST(FactoryFile, HoldsEveryQueryFileWhereTheLoaderFindsIt) {
    SetPrefsModuleVersion(9, 2, 0);
    TPrefsRoot root(kFactoryFile.wstring());
    ASSERT_TRUE(root.Load());
    auto qs = QueryFiles();
    // This goes from the files to the tree only. A query in the tree that has no file is not
    // noticed here, but it changes the bytes the test above compares.
    for (auto& f : qs) {
        SCOPED_TRACE(EncodeUtf8(f->Caption()) + " minVer " + std::to_string(f->minVer));
        TAssistPref* a = root.FindAssist(f->dbType);
        ASSERT_NE(a, nullptr);
        // Oracle's package source and object type method queries are found by caption.
        TQueryPref* base = f->queryType <= kQueryKinds ? a->query[f->queryType]
                                                       : static_cast<TQueryPref*>(root.queries->FindKid(f->Caption()));
        ASSERT_NE(base, nullptr);
        // Holds for variants too: a file for version 11 must still lead to a base that serves
        // servers of any version.
        EXPECT_EQ(base->minVer, 0u);
        // The file's text is the base itself or a variant under the base's caption.
        int found = 0;
        for (int i = 0; i < root.queries->Count(); ++i) {
            auto* q = static_cast<TQueryPref*>(root.queries->Kid(i));
            if (q->Caption() == base->Caption() && q->dbType == f->dbType && q->queryType == f->queryType &&
                q->minVer == f->minVer && q->queryText == f->queryText)
                ++found;
        }
        // None means the text is missing or stale, two means the same variant was stored twice.
        EXPECT_EQ(found, 1);
        // The match counted above may be a different entry from the base, so the base's own text
        // is compared as well.
        if (f->minVer == 0) {
            EXPECT_EQ(base->queryText, f->queryText);
        }
    }
}

} // namespace qv
