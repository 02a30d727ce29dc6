// The options dialog's working copy: nothing is written before Apply, Apply checks the whole
// tree before anything is written, a damaged file is never written over, and a write keeps
// what the other processes saved in the file since the dialog read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "options/PrefsWork.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

class PrefsWorkFile : public testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("qv_prefs_work_" + std::to_string(std::random_device{}()) + ".qvs");
    void SetUp() override { fs::copy_file(QV_FACTORY_FILE, file, fs::copy_options::overwrite_existing); }
    void TearDown() override {
        std::error_code ec;
        fs::remove(file, ec);
        fs::remove(file.wstring() + L".bad", ec);
    }
};

} // namespace

TEST_F(PrefsWorkFile, EditsWithoutSaveLeaveTheFileByteForByte) {
    const std::string before = Bytes(file);
    {
        TPrefsWork w(file.wstring());
        w.Prefs().options->proxySrv = L"changed";
        w.Prefs().assists->Kid(0)->FCaption = L"renamed";
    }
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(PrefsWorkFile, ApplyRefusesDuplicatesIgnoringCaseAndMissingContextQueriesBeforeWriting) {
    struct Case {
        const char* name;
        std::function<void(TPrefsRoot&)> spoil;
        int page;
        std::wstring message;
    };
    const std::wstring dup = L" found in the settings. Changes cannot be saved until this issue is corrected.";
    const Case cases[] = {
        {"snippet sets",
         [](TPrefsRoot& p) {
             p.snips->AddKid()->FCaption = L"Default";
             p.snips->AddKid()->FCaption = L"default";
         },
         pgSnipSets, L"Duplicate snippets" + dup},
        {"connections",
         [](TPrefsRoot& p) {
             p.conns->AddKid()->FCaption = L"Prod";
             p.conns->AddKid()->FCaption = L"PROD";
         },
         pgConns, L"Duplicate connection" + dup},
        {"assistances", [](TPrefsRoot& p) { p.assists->Kid(1)->FCaption = p.assists->Kid(0)->Caption() + L""; },
         pgAssists, L"Duplicate assistance" + dup},
        {"context query",
         [](TPrefsRoot& p) {
             for (TPref* k : KidsOf(*p.assists))
                 if (auto* a = dynamic_cast<TAssistPref*>(k); a && a->dbType == dbMySql) a->query[qtContext] = nullptr;
         },
         pgAssists, L""},
    };
    const std::string before = Bytes(file);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TPrefsWork w(file.wstring());
        k.spoil(w.Prefs());
        const TPrefsWork::TFault f = w.Check();
        EXPECT_EQ(f.page, k.page);
        if (!k.message.empty()) {
            EXPECT_EQ(f.message, k.message);
            // The later one of the pair is the one to rename.
            auto* g = f.page == pgSnipSets ? w.Prefs().snips.get()
                      : f.page == pgConns  ? static_cast<TPrefGroup*>(w.Prefs().conns.get())
                                           : w.Prefs().assists.get();
            ASSERT_GT(f.index, 0);
            EXPECT_EQ(g->Kid(f.index)->Caption(), f.page == pgSnipSets ? L"default"
                                                  : f.page == pgConns  ? L"PROD"
                                                                       : g->Kid(f.index)->Caption());
        } else {
            EXPECT_NE(f.message.find(L"Please, select query \"Context\" for "), std::wstring::npos) << f.message;
        }
        EXPECT_EQ(w.Save(), f.message);
        EXPECT_EQ(Bytes(file), before);
    }
    // MS Access needs none.
    TPrefsWork w(file.wstring());
    for (TPref* k : KidsOf(*w.Prefs().assists))
        if (auto* a = dynamic_cast<TAssistPref*>(k); a && a->dbType == dbAccess) a->query[qtContext] = nullptr;
    EXPECT_EQ(w.Check().message, L"");
}

TEST_F(PrefsWorkFile, ADamagedFileOpensReadOnlyWithTheReasonAndIsNeverWritten) {
    // The snippet sets' count promises more than the file holds.
    std::string text = Bytes(file);
    const size_t at = text.find("[snips]");
    ASSERT_NE(at, std::string::npos);
    text.resize(at + 200);
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    const std::string before = Bytes(file);
    TPrefsWork w(file.wstring());
    ASSERT_TRUE(w.ReadOnly());
    EXPECT_NE(w.Warning().find(L"no change can be saved"), std::wstring::npos) << w.Warning();
    w.Prefs().options->proxySrv = L"changed";
    EXPECT_EQ(w.Save(), w.Warning());
    EXPECT_EQ(Bytes(file), before);
}

TEST_F(PrefsWorkFile, ASaveKeepsWhatTheServerAndHostsSavedSinceTheDialogRead) {
    TPrefsWork w(file.wstring());
    ASSERT_GT(w.Prefs().targets->Count(), 1);
    const std::wstring t0 = w.Prefs().targets->Kid(0)->Caption(), t1 = w.Prefs().targets->Kid(1)->Caption();
    // Meanwhile the server records an update check and a host its typing statistics.
    {
        TPrefsRoot other(file.wstring());
        ASSERT_TRUE(other.Load());
        other.options->updtLast = 4242;
        static_cast<TTargetPref*>(other.targets->FindKid(t0))->statist.totalUser = 777;
        ASSERT_TRUE(other.Save());
    }
    // The dialog's own edits, one of them to a field the others did not touch.
    w.Prefs().options->proxySrv = L"proxy.example";
    static_cast<TTargetPref*>(w.Prefs().targets->FindKid(t1))->statist.totalUser = 5;
    ASSERT_EQ(w.Save(), L"");
    TPrefsRoot back(file.wstring());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.options->updtLast, 4242u);
    EXPECT_EQ(back.options->proxySrv, L"proxy.example");
    EXPECT_EQ(static_cast<TTargetPref*>(back.targets->FindKid(t0))->statist.totalUser, 777);
    EXPECT_EQ(static_cast<TTargetPref*>(back.targets->FindKid(t1))->statist.totalUser, 5);
}

TEST(PrefsMergeFiles, MergesAWholeFileAndSaysWhyOtherwiseLeavingTheOptionsAlone) {
    const fs::path dir = fs::temp_directory_path() / ("qv_prefs_merge_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const fs::path options = dir / "Quorvane.qvs", upgrade = dir / "Quorvane.qvs.old", cut = dir / "cut.qvs";
    fs::copy_file(QV_FACTORY_FILE, options);
    {
        TPrefsRoot old(fs::path(QV_FACTORY_FILE).wstring());
        ASSERT_TRUE(old.Load());
        old.conns->AddKid()->FCaption = L"Kept from the old version";
        old.raw_file = upgrade.wstring();
        ASSERT_TRUE(old.Save());
    }
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        std::string text = bytes(upgrade);
        text.resize(text.find("[conns") + 40);
        std::ofstream(cut, std::ios::binary) << text;
    }
    const std::string before = bytes(options);
    struct Case {
        fs::path file;
        int want;
    };
    // A missing or half-written file to merge changes nothing and says so.
    for (const Case& k : {Case{dir / "missing.qvs", 1}, Case{cut, 1}}) {
        EXPECT_EQ(PrefsMergeFiles(options.wstring(), k.file.wstring()), k.want) << k.file;
        EXPECT_EQ(bytes(options), before) << k.file;
    }
    EXPECT_EQ(PrefsMergeFiles(options.wstring(), upgrade.wstring()), 0);
    TPrefsRoot back(options.wstring());
    ASSERT_TRUE(back.Load());
    EXPECT_NE(back.conns->FindKid(L"Kept from the old version"), nullptr);
    // Options that were read damaged are not saved over.
    {
        std::string text = bytes(options);
        text.resize(text.find("[snips") + 100);
        std::ofstream(options, std::ios::binary | std::ios::trunc) << text;
    }
    const std::string damaged = bytes(options);
    EXPECT_EQ(PrefsMergeFiles(options.wstring(), upgrade.wstring()), 2);
    EXPECT_EQ(bytes(options), damaged);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace qv
