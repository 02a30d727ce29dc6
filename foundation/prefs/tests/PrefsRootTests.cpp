/*
 * Tests TPrefsRoot, the complete settings tree, together with the factory tree made by
 * BuildFactoryPrefs and the start-up path in LoadPrefsRootIn. The factory tests compare whole
 * files byte for byte after loading, saving, converting to XML or merging. The root tests cover
 * version rules for text coding and merging, lookups, built-in targets and a golden XML file. The
 * last test follows a damaged file through detection, backup, completion and the first save by the
 * user. The module version, the file override and the message procedure are process-wide state
 * that tests set and, where needed, put back.
 */
#include "foundation/prefs/FactoryPrefs.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/PrefsRoot.h"
#include "TestUtil.h"
#include "foundation/SysSeams.h"

#include "foundation/CommandTable.h"

namespace qv {

namespace {
// Resolved from the test data directory, so the tests read the shipped file in place. They
// redirect raw_file or copy the file before anything is saved.
const std::filesystem::path kFactoryFile =
    std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "data" / "Quorvane.setup.qvs";

// Declared first in tests that compare saved bytes, because the version is written into the file.
// There is no destructor: the setting remains after the object is gone.
struct ModuleVersion {
    ModuleVersion() { SetPrefsModuleVersion(9, 2, 0); }
};

// Points the tree at p for good: raw_file is not set back, so any later Save on the same root also
// goes to p.
std::string SaveText(TPrefsRoot& r, const std::filesystem::path& p) {
    r.raw_file = Wide(p);
    EXPECT_TRUE(r.Save());
    return ReadFileBytes(p);
}
} // namespace

// The shipped file is regenerated with its catalogue queries by the catalogue cache's tests
// (they own the query texts); here it must load and write itself back unchanged.
TEST(FactoryFile, LoadsAndRoundTripsByteForByte) {
    ModuleVersion mv;
    auto d = ScratchDir();
    const std::string shipped = ReadFileBytes(kFactoryFile);
    // Guards the comparison below, which would prove nothing if the shipped file could not be read
    // and its text were empty.
    ASSERT_FALSE(shipped.empty());
    TPrefsRoot built(L"");
    BuildFactoryPrefs(built);

    TPrefsRoot loaded(Wide(kFactoryFile));
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.targets->Count(), built.targets->Count());
    EXPECT_EQ(loaded.assists->Count(), kDbTypeCount);
    // Compared with == inside EXPECT_TRUE so that a mismatch does not print two complete settings
    // files. SaveText moves raw_file to the scratch directory first, which keeps the shipped file
    // unwritten.
    EXPECT_TRUE(SaveText(loaded, d / "again.qvs") == shipped);
    auto* ssms = static_cast<TTargetPref*>(loaded.targets->FindKid(L"SQL Server Management Studio"));
    ASSERT_NE(ssms, nullptr);
    // References between nodes are stored as captions, so these pointers prove that the load has
    // resolved them to real nodes in the other groups.
    ASSERT_NE(ssms->assist, nullptr);
    EXPECT_EQ(ssms->assist->dbType, dbSqlServer);
    EXPECT_NE(ssms->rules, nullptr);
    EXPECT_NE(ssms->snips, nullptr);
    EXPECT_TRUE(ssms->IsTargetSSMS());
    EXPECT_NE(ssms->assist->query[qtColumns], nullptr);
}

TEST(FactoryFile, QueryTextsFillTheBaseNodesAndVariantsShareTheirCaption) {
    ModuleVersion mv;
    auto d = ScratchDir();
    TPrefsRoot r(L"");
    // Counts the query nodes of a factory tree built without texts. This is the baseline for the
    // new nodes and also the index at which the first added one must appear.
    const int bare = [] {
        TPrefsRoot b(L"");
        BuildFactoryPrefs(b);
        return b.queries->Count();
    }();
    // The third field is the minimum server version, with the major number above the low 16 bits.
    // Zero means the base text and fills a node that already exists; 11u << 16 asks for a variant,
    // so three texts add just one node.
    BuildFactoryPrefs(r, {{dbPostgre, qtObjects, 0, L"SELECT 1\r\nFROM a"},
                          {dbPostgre, qtObjects, 11u << 16, L"SELECT 11"},
                          {dbMySql, qtColumns, 0, L"SELECT c"}});
    ASSERT_EQ(r.queries->Count(), bare + 1);
    TAssistPref* pg = r.FindAssist(dbPostgre);
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(pg->query[qtObjects]->queryText, L"SELECT 1\r\nFROM a");
    EXPECT_EQ(r.FindAssist(dbMySql)->query[qtColumns]->queryText, L"SELECT c");
    auto* v = static_cast<TQueryPref*>(r.queries->Kid(bare));
    // Base and variant share a caption, so the caption alone does not identify a query; minVer
    // tells them apart.
    EXPECT_EQ(v->Caption(), pg->query[qtObjects]->Caption());
    EXPECT_EQ(v->minVer, 11u << 16);
    EXPECT_EQ(v->queryText, L"SELECT 11");

    // Written and read back, the assistance set still refers to the base, not the variant.
    const std::string text = SaveText(r, d / "q.qvs");
    // The file refers to a query by caption, which fits two nodes here. The reload has to choose
    // the one with minVer 0, and a second save must reproduce the text exactly.
    TPrefsRoot back(Wide(d / "q.qvs"));
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.FindAssist(dbPostgre)->query[qtObjects]->minVer, 0u);
    EXPECT_TRUE(SaveText(back, d / "q2.qvs") == text);

    // Oracle's package source query is found by caption, so its text fills that node.
    TPrefsRoot ora(L"");
    BuildFactoryPrefs(ora, {{dbOracle, qtPackage2, 0, L"SELECT text"}});
    auto* src = static_cast<TQueryPref*>(ora.queries->FindKid(L"Package Source (Oracle)"));
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->queryText, L"SELECT text");

    struct Bad {
        const char* why;
        std::vector<TFactoryQuery> qs;
    };
    const Bad bad[] = {
        {"twice", {{dbPostgre, qtSchemas, 0, L"a"}, {dbPostgre, qtSchemas, 0, L"b"}}},
        {"variant twice", {{dbPostgre, qtSchemas, 9u << 16, L"a"}, {dbPostgre, qtSchemas, 9u << 16, L"b"}}},
        {"no factory node", {{dbPostgre, qtPackage2, 0, L"a"}}}, // the package source is Oracle's alone
    };
    // Each case gets a fresh tree, so nothing filled before one exception can influence the next
    // case.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        TPrefsRoot x(L"");
        EXPECT_THROW(BuildFactoryPrefs(x, b.qs), std::invalid_argument);
    }
}

TEST(FactoryFile, MergingKeepsVersionVariantsApartFromTheirBase) {
    ModuleVersion mv;
    auto d = ScratchDir();
    // An older file: base text only, exported to replace. The new factory tree adds a variant.
    {
        TPrefsRoot old(Wide(d / "old.qvs"));
        // The old file has a base text for objects and a variant for columns, the new tree a base
        // and a variant for objects. The merge therefore meets a matching base, a variant without
        // partner in the file, and one without partner in the tree.
        BuildFactoryPrefs(old,
                          {{dbPostgre, qtObjects, 0, L"old base"}, {dbPostgre, qtColumns, 9u << 16, L"old variant"}});
        ASSERT_TRUE(old.Save());
    }
    std::string oldText = ReadFileBytes(d / "old.qvs");
    // Mark every query of the old file as a replacing export.
    for (size_t at = 0; (at = oldText.find("queryType=", at)) != std::string::npos; at += 10)
        oldText.insert(at, "export=2\r\n"), at += 10;
    WriteFile(d / "old.qvs", oldText);

    TPrefsRoot cur(Wide(d / "cur.qvs"));
    BuildFactoryPrefs(cur, {{dbPostgre, qtObjects, 0, L"new base"}, {dbPostgre, qtObjects, 11u << 16, L"new variant"}});
    const int before = cur.queries->Count();
    ASSERT_TRUE(cur.Merge(Wide(d / "old.qvs")));
    TAssistPref* pg = cur.FindAssist(dbPostgre);
    // The replacing export overwrites the base in place, and the assistance set keeps pointing to
    // it. The node must still have minVer 0, so it was not confused with the variant of the same
    // caption.
    EXPECT_EQ(pg->query[qtObjects]->queryText, L"old base");
    EXPECT_EQ(pg->query[qtObjects]->minVer, 0u);
    // The old file's variant of another kind is added beside its base, which it leaves alone.
    ASSERT_EQ(cur.queries->Count(), before + 1);
    EXPECT_EQ(pg->query[qtColumns]->minVer, 0u);
    EXPECT_EQ(pg->query[qtColumns]->queryText, L"");
    std::vector<std::wstring> variants;
    for (int i = 0; i < cur.queries->Count(); ++i) {
        auto* q = static_cast<TQueryPref*>(cur.queries->Kid(i));
        if (q->minVer) variants.push_back(q->Caption() + L"=" + q->queryText);
    }
    // The variant that was here keeps its text although the file replaced its base, and the one
    // from the file is appended after it, which fixes this order.
    EXPECT_EQ(variants,
              (std::vector<std::wstring>{L"Objects (PostgreSQL)=new variant", L"Columns (PostgreSQL)=old variant"}));
}

TEST(FactoryFile, SurvivesTheXmlFormAndMergesIntoItselfUnchanged) {
    ModuleVersion mv;
    auto d = ScratchDir();
    const std::string shipped = ReadFileBytes(kFactoryFile);
    TPrefsRoot a(Wide(kFactoryFile));
    ASSERT_TRUE(a.Load());
    // The extension of raw_file picks the form, so the same tree is written as XML here and as
    // text again by SaveText below.
    a.raw_file = Wide(d / "f.xml");
    ASSERT_TRUE(a.Save());
    TPrefsRoot x(Wide(d / "f.xml"));
    ASSERT_TRUE(x.Load());
    EXPECT_TRUE(SaveText(x, d / "back.qvs") == shipped);

    // Merging works on a copy because m must have a file of its own in the scratch directory.
    // Merging identical content has to leave that file exactly as it was.
    std::filesystem::copy_file(kFactoryFile, d / "mine.qvs");
    TPrefsRoot m(Wide(d / "mine.qvs"));
    ASSERT_TRUE(m.Load());
    ASSERT_TRUE(m.Merge(Wide(kFactoryFile)));
    EXPECT_TRUE(ReadFileBytes(d / "mine.qvs") == shipped);
}

TEST(FactoryFile, DefaultMenuIsStableUnderTheReset) {
    TOptionsPref o(nullptr);
    o.menuData = DefaultMenuData();
    o.ResetCustomMenu();
    EXPECT_EQ(o.menuData, DefaultMenuData());
    // 31 is the length of the expected text, so this pins the first entry of the menu, including
    // its closing separator.
    EXPECT_EQ(o.menuData.substr(0, 31), L"60894;1;0;Show Code Assistance;");
}

// The text goes through both file forms, each time into a new root, so nothing can survive merely
// by staying in memory.
TEST(PrefsRoot, NonLatinTextSurvivesTextToXmlToText) {
    ModuleVersion mv;
    auto d = ScratchDir();
    const std::wstring cyr = L"\u0417\u0430\u043f\u0440\u043e\u0441 \u2116 1";
    TPrefsRoot r(Wide(d / "a.qvs"));
    auto* q = static_cast<TQueryPref*>(r.queries->AddKid());
    q->FCaption = cyr;
    q->queryText = L"select '" + cyr + L"'\r\nfrom dual";
    r.options->proxySrv = cyr; // a plain UTF-8 value, written as an XML attribute
    ASSERT_TRUE(r.Save());
    TPrefsRoot t(Wide(d / "a.qvs"));
    ASSERT_TRUE(t.Load());
    // Changing the path on the loaded tree converts the file: the following save writes XML from
    // values that were read out of the text form.
    t.raw_file = Wide(d / "a.xml");
    ASSERT_TRUE(t.Save());
    TPrefsRoot x(Wide(d / "a.xml"));
    ASSERT_TRUE(x.Load());
    ASSERT_EQ(x.queries->Count(), 1);
    EXPECT_EQ(x.queries->Kid(0)->Caption(), cyr);
    EXPECT_EQ(static_cast<TQueryPref*>(x.queries->Kid(0))->queryText, q->queryText);
    EXPECT_EQ(x.options->proxySrv, cyr);
}

TEST(PrefsRoot, OptionsVersionDecidesTheTextCoding) {
    auto d = ScratchDir();
    const std::string utf8 = "\xC3\xA9"; // é as UTF-8
    // 80000 is the boundary itself: from that version on the bytes are read as UTF-8, below it
    // through the ANSI code page.
    for (int version : {70000, 80000}) {
        SCOPED_TRACE(version);
        WriteFile(d / "v.qvs", "[options]\r\nversion=" + std::to_string(version) + "\r\nproxySrv=" + utf8 +
                                   "\r\n[targets]\r\ncount=1\r\n[targets.1]\r\ncaption=" + utf8 + "\x03\r\n");
        TPrefsRoot r(Wide(d / "v.qvs"));
        ASSERT_TRUE(r.Load());
        // The older expectation is computed with PrefAnsiDecode rather than spelled out, so the
        // test holds under any ANSI code page. Plain values and marked captions must follow the
        // same rule.
        const std::wstring want = version < 80000 ? PrefAnsiDecode(utf8) : std::wstring(L"\u00e9");
        EXPECT_EQ(r.options->proxySrv, want);
        EXPECT_EQ(r.targets->Kid(0)->Caption(), want);
    }
}

TEST(PrefsRoot, XmlTextSurvivesWhateverTheOptionsVersionSays) {
    SingleByteAnsi ansi; // a code page without Cyrillic, as most Windows ANSI code pages are
    auto d = ScratchDir();
    const std::string cyr8 = "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C"; // Жизнь
    // No version, one below the UTF-8 boundary of the text form and one above it. In an XML file
    // all must give the same text, because the encoding there is that of the XML document.
    for (const char* version : {"", " version=\"70000\"", " version=\"90200\""}) {
        SCOPED_TRACE(version);
        WriteFile(d / "v.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qvs generator=\"Quorvane\">"
                                           "<options") +
                                   version + " proxySrv=\"" + cyr8 + "\"/></qvs>");
        TPrefsRoot r(Wide(d / "v.xml"));
        ASSERT_TRUE(r.Load());
        EXPECT_EQ(r.options->proxySrv, L"\u0416\u0438\u0437\u043d\u044c");
    }
}

TEST(PrefsRoot, SavedVersionComesFromTheCoreLibrary) {
    auto d = ScratchDir();
    struct Case {
        int major, minor;
        const char* line;
    };
    // The number is major * 10000 + minor * 100, so 9.5 gives 90500. For 8.0 that would be 80000,
    // but the saved value must not fall below 90000.
    for (const Case& c : {Case{9, 5, "version=90500"}, Case{8, 0, "version=90000"}}) {
        SetPrefsModuleVersion(c.major, c.minor, 0);
        TPrefsRoot r(Wide(d / "o.qvs"));
        ASSERT_TRUE(r.Save());
        EXPECT_NE(ReadFileBytes(d / "o.qvs").find(c.line), std::string::npos) << c.line;
        // Saving writes the module's version to the file without touching the field in memory,
        // which stays at its initial 90200.
        EXPECT_EQ(r.options->version, 90200);
    }
    // The module version is global, so the value the other tests expect is restored after the
    // loop.
    SetPrefsModuleVersion(9, 2, 0);
}

TEST(PrefsRoot, FileWithoutFormatsHasNoneAndTrgOnlyReadsTwoSections) {
    auto d = ScratchDir();
    WriteFile(d / "o.qvs",
              "[options]\r\nversion=90200\r\n[assists]\r\ncount=1\r\n[assists.1]\r\ncaption=A\x03\r\ndbType=1\r\n"
              "[targets]\r\ncount=1\r\n[targets.1]\r\ncaption=T\x03\r\nassist=A\x03\r\n");
    TPrefsRoot r(Wide(d / "o.qvs"));
    // Gives the tree a format and a rule set before loading, so that the load has something to
    // remove.
    auto* f = static_cast<TFormatPref*>(r.formats->AddKid());
    f->AddKid();
    ASSERT_TRUE(r.Load());
    // A file without [formats] empties this group, unlike the general rule that a missing section
    // keeps its kids. The rules list has to be cleared with it, since it would otherwise refer to
    // nodes that are gone.
    EXPECT_EQ(r.formats->Count(), 0);
    EXPECT_TRUE(r.rules.empty());
    EXPECT_NE(static_cast<TTargetPref*>(r.targets->Kid(0))->assist, nullptr);
    TPrefsRoot t(Wide(d / "o.qvs"));
    // Must be set before Load. The assists are then not read, so the target's reference to "A"
    // finds no node and stays null, although the same file resolved it above.
    t.trgOnly = true;
    ASSERT_TRUE(t.Load());
    EXPECT_EQ(t.assists->Count(), 0);
    EXPECT_EQ(static_cast<TTargetPref*>(t.targets->Kid(0))->assist, nullptr);
}

TEST(PrefsRoot, MergeGatesConnectionsByTheOldVersion) {
    auto d = ScratchDir();
    // The versions on either side of the limit: connections from a 30113 file are ignored, those
    // from 30114 are taken over.
    for (int v : {30113, 30114}) {
        SCOPED_TRACE(v);
        WriteFile(d / "old.qvs", "[options]\r\nversion=" + std::to_string(v) +
                                     "\r\n[conns]\r\ncount=1\r\n[conns.1]\r\ncaption=C\x03\r\nsrvName=s\x03\r\n");
        TPrefsRoot r(Wide(d / "cur.qvs"));
        r.Merge(Wide(d / "old.qvs"));
        EXPECT_EQ(r.conns->Count(), v > 30113 ? 1 : 0);
    }
    TPrefsRoot r(Wide(d / "cur2.qvs"));
    // Merging a missing file reports false and must not create the current file as a side effect.
    EXPECT_FALSE(r.Merge(Wide(d / "missing.qvs")));
    EXPECT_FALSE(std::filesystem::exists(d / "cur2.qvs"));
}

TEST(PrefsRoot, MergingAnOldFileDropsItsUnassistedTargetsThatExistHere) {
    auto d = ScratchDir();
    const std::string old =
        "[options]\r\nversion=90000\r\n[assists]\r\ncount=1\r\n[assists.1]\r\ncaption=A\x03\r\n"
        "[targets]\r\ncount=2\r\n[targets.1]\r\ncaption=X\x03\r\ntabSize=8\r\n[targets.2]\r\ncaption=Y\x03\r\nassist="
        "A\x03\r\ntabSize=8\r\n";
    // The same content is merged under two names, because ".old" in the file name switches on the
    // special treatment.
    for (const char* name : {"Quorvane.qvs.old", "plain.qvs"}) {
        SCOPED_TRACE(name);
        WriteFile(d / name, old);
        TPrefsRoot r(Wide(d / "cur.qvs"));
        // Both captions exist here before the merge, with the default tab size of 4. In the file X
        // has no assistance set and Y has one, and both carry tab size 8.
        for (const wchar_t* c : {L"X", L"Y"}) static_cast<TTargetPref*>(r.targets->AddKid())->FCaption = c;
        ASSERT_TRUE(r.Merge(Wide(d / name)));
        const bool isOld = std::string(name).find(".old") != std::string::npos;
        // From the ".old" file X is dropped, so the local 4 stays, while Y is merged and gets 8.
        // Under the plain name both are merged as usual.
        EXPECT_EQ(static_cast<TTargetPref*>(r.targets->FindKid(L"X"))->tabSize, isOld ? 4 : 8);
        EXPECT_EQ(static_cast<TTargetPref*>(r.targets->FindKid(L"Y"))->tabSize, 8);
    }
}

TEST(PrefsRoot, LoadPrefsRootCopiesTheFactoryFileOnceAndNeverOverwrites) {
    auto d = ScratchDir();
    auto user = d / "user";
    auto data = d / "data";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(data);
    WriteFile(data / "Quorvane.setup.qvs", "[options]\r\nversion=90200\r\n");
    // The file name is appended to these strings directly, so each directory has to end with a
    // separator.
    const std::wstring u = Wide(user) + static_cast<wchar_t>(std::filesystem::path::preferred_separator);
    const std::wstring dd = Wide(data) + static_cast<wchar_t>(std::filesystem::path::preferred_separator);
    auto r = LoadPrefsRootIn(L"", u, dd);
    EXPECT_EQ(r->raw_file, u + L"Quorvane.qvs");
    EXPECT_EQ(ReadFileBytes(user / "Quorvane.qvs"), "[options]\r\nversion=90200\r\n");
    // "mine" is no valid settings text, which shows that the mere existence of the file is enough
    // to keep the factory copy away.
    WriteFile(user / "Quorvane.qvs", "mine");
    LoadPrefsRootIn(L"", u, dd);
    EXPECT_EQ(ReadFileBytes(user / "Quorvane.qvs"), "mine");
    // A name that is given is used as it stands, without the user directory in front; the same
    // holds for the override below.
    EXPECT_EQ(LoadPrefsRootIn(L"given.qvs", u, dd)->raw_file, L"given.qvs");
    PrefsFileOverride = L"override.qvs";
    EXPECT_EQ(LoadPrefsRootIn(L"", u, dd)->raw_file, L"override.qvs");
    // The override is global and must be emptied again, or later tests that pass no name would be
    // sent to this file.
    PrefsFileOverride.clear();
}

TEST(PrefsRoot, LookupsByDatabaseKind) {
    TPrefsRoot r(L"");
    // "Oracle Main" is placed second on purpose: returning it for an empty word shows that it is
    // preferred by its caption and not by its position.
    for (const wchar_t* c : {L"Oracle Jobs", L"Oracle Main", L"Oracle Extra"}) {
        auto* s = static_cast<TSchemaComparePref*>(r.schemaCmp->AddKid());
        s->FCaption = c;
        s->dbType = dbOracle;
    }
    EXPECT_EQ(r.FindSchCmp(dbOracle, L"")->Caption(), L"Oracle Main");
    // The extra word is matched without regard to case. A kind for which no node exists gives
    // null.
    EXPECT_EQ(r.FindSchCmp(dbOracle, L"extra")->Caption(), L"Oracle Extra");
    EXPECT_EQ(r.FindSchCmp(dbMySql, L""), nullptr);
    auto* f = static_cast<TFormatPref*>(r.formats->AddKid());
    f->dbType = dbMySql;
    auto* style = static_cast<TFormatRulesPref*>(f->AddKid());
    // The kind is set on the format alone, so the rule set has to be found through its parent.
    EXPECT_EQ(r.FindRules(dbMySql), style);
    EXPECT_EQ(r.FindFormat(dbMySql), f);
    EXPECT_EQ(r.FindAssist(dbMySql), nullptr);
}

TEST(PrefsRoot, BuiltInTargets) {
    TPrefsRoot r(L"");
    // The tree needs an assistance set of the matching kind before a target is created, because
    // the new target is linked to it by kind.
    auto* a = static_cast<TAssistPref*>(r.assists->AddKid());
    a->dbType = dbSqlServer;
    EXPECT_EQ(r.CreateDefaultTarget(L"notepad.exe"), nullptr);
    // The program name is compared ignoring case; a program that is not built in gives null and
    // adds no target.
    TTargetPref* t = r.CreateDefaultTarget(L"scrivlet64.EXE");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Caption(), L"Quorvane Code Editor");
    EXPECT_EQ(t->assist, a);
    EXPECT_EQ(t->integr, tiFull);
    // initRefs must name the same node as the live reference, so the target starts out with both
    // in agreement.
    EXPECT_EQ(t->initRefs.assist, a);
    TTargetPref* sdk = r.CreateSDKTarget();
    EXPECT_EQ(sdk->Caption(), L"Quorvane SDK");
    EXPECT_EQ(sdk->integr, tiContext);
    EXPECT_EQ(sdk->sqlRef, kNoSqlRef);
}

TEST(PrefsRoot, CaptionHasWordsTable) {
    struct Case {
        const wchar_t* caption;
        const wchar_t* words;
        bool result;
    };
    // The words may come in any order, and brackets and spaces do not count, but no other letters
    // may be left over. "Create Procedure Body" fails because "Body" remains after both words are
    // taken out, and "View" fails because "create" is absent.
    const Case cases[] = {
        {L"Create Procedure", L"procedure create", true}, {L"Create Procedure Body", L"procedure create", false},
        {L"View (create)", L"view create", true},         {L"View", L"view create", false},
        {L"\u041f View create", L"view create", false}, // a Cyrillic letter remains
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CaptionHasWords(c.caption, c.words), c.result);
    }
}

TEST(PrefsRoot, XmlFormOfASmallTreeMatchesItsGoldenFile) {
    ModuleVersion mv;
    auto d = ScratchDir();
    TPrefsRoot r(Wide(d / "small.xml"));
    auto* q = static_cast<TQueryPref*>(r.queries->AddKid());
    q->FCaption = L"Columns (Oracle)";
    q->queryType = qtColumns;
    // The line break, and the "&" and "<" in the style caption below, are characters that XML has
    // to escape, so the golden file covers them too.
    q->queryText = L"select column_name\r\nfrom all_tab_columns";
    auto* a = static_cast<TAssistPref*>(r.assists->AddKid());
    a->FCaption = L"Oracle";
    // Refers to the query node directly; the file holds a reference in its place, which the reload
    // at the end must resolve to a query with the same text.
    a->query[qtColumns] = q;
    auto* f = static_cast<TFormatPref*>(r.formats->AddKid());
    f->FCaption = L"PL/SQL";
    static_cast<TFormatRulesPref*>(f->AddKid())->FCaption = L"Compact & <tight>";
    auto* b = static_cast<TBulksPref*>(r.bulks->AddKid());
    b->FCaption = L"Bulk";
    static_cast<TBulkVarPref*>(b->variables->AddKid())->FCaption = L"user";
    ASSERT_TRUE(r.Save());
    const std::filesystem::path golden = std::filesystem::path(QV_TEST_DATA_DIR) / "small.xml.expected";
    const std::string got = ReadFileBytes(d / "small.xml");
    // On a mismatch the new output is put beside the golden file for comparison. The golden file
    // itself is never rewritten, so accepting a change stays a deliberate step.
    if (ReadFileBytes(golden) != got) WriteFile(std::filesystem::path(QV_TEST_DATA_DIR) / "small.xml.actual", got);
    EXPECT_TRUE(ReadFileBytes(golden) == got) << "review small.xml.actual";
    // The reload uses a copy of the golden file and not the output just written, so reading is
    // checked against the stored form even if writing has changed.
    std::filesystem::copy_file(golden, d / "golden.xml");
    TPrefsRoot back(Wide(d / "golden.xml"));
    ASSERT_TRUE(back.Load());
    ASSERT_EQ(back.assists->Count(), 1);
    EXPECT_EQ(static_cast<TAssistPref*>(back.assists->Kid(0))->query[qtColumns]->queryText, q->queryText);
    EXPECT_EQ(back.formats->Kid(0)->Caption(), L"PL/SQL");
    // The single style of the single format must also appear in the root's flat rules list after
    // loading.
    EXPECT_EQ(back.rules.size(), 1u);
    EXPECT_EQ(static_cast<TBulksPref*>(back.bulks->Kid(0))->variables->Kid(0)->Caption(), L"user");
}

namespace {
// Collects only warnings shown to the user; log lines and other kinds are ignored, so its size is
// the number of times the user was told.
std::vector<std::wstring> g_told;
void Tell(TPrefsMsgKind kind, const std::wstring& text) {
    if (kind == pmShowWarning) g_told.push_back(text);
}
} // namespace

// A file that does not read whole (cut inside a group, zeroed, emptied) is never written over by
// the process's own saves: it is kept aside once as "<name>.bad", the user is told once, the
// tree is completed from the factory file, and only a change the user makes is written.
TEST(PrefsRoot, DamagedFileIsKeptToldOnceAndCompletedFromTheFactory) {
    ModuleVersion mv;
    const std::string factory = ReadFileBytes(kFactoryFile);
    TPrefsRoot whole(Wide(kFactoryFile));
    ASSERT_TRUE(whole.Load());
    // The factory file is the reference for what has to come back, so it must itself load without
    // any damage noted.
    ASSERT_TRUE(whole.damage.empty()) << "the factory file reads whole";
    struct Case {
        const char* name;
        std::string bytes;
        const char* damage;
    };
    // The first cut ends 20 characters into a snippet section, so part of it is still readable;
    // the second ends exactly before a section header. In both the group's count is higher than
    // the sections that follow. The last two cases hold no settings at all.
    const Case cases[] = {
        {"cut in the snippets", factory.substr(0, factory.find("[snips.8]") + 20), "[snips] promises"},
        {"cut in the rules", factory.substr(0, factory.find("[rfRules.2]")), "[rfRules] promises"},
        {"zeroed", std::string(4096, '\0'), "no settings"},
        {"emptied", std::string(), "no settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = ScratchDir() / c.name;
        std::filesystem::create_directories(d / "user");
        std::filesystem::create_directories(d / "data");
        WriteFile(d / "data" / "Quorvane.setup.qvs", factory);
        WriteFile(d / "user" / "Quorvane.qvs", c.bytes);
        const wchar_t sep = static_cast<wchar_t>(std::filesystem::path::preferred_separator);
        const std::wstring user = Wide(d / "user") + sep, data = Wide(d / "data") + sep;
        g_told.clear();
        TPrefsMsgProc prev = SetPrefsMsgProc(&Tell);
        // The second pass stands for the next start of the program with the file still damaged:
        // the tree is completed again, but neither the message nor the copy may be repeated.
        for (int pass = 0; pass < 2; ++pass) {
            auto r = LoadPrefsRootIn(L"", user, data);
            EXPECT_TRUE(r->Load());
            // damage holds the reason as text and doubles as the flag for a file that did not read
            // whole; it is empty for a good one.
            EXPECT_NE(r->damage.find(PrefUtf8Decode(c.damage)), std::wstring::npos) << PrefUtf8Encode(r->damage);
            EXPECT_EQ(r->badCopy, Wide(d / "user" / "Quorvane.qvs.bad"));
            // What was lost comes back from the factory file (a section cut in its middle stays
            // as far as it was read, beside the factory's own).
            for (const wchar_t* top : {L"snips", L"rfRules", L"schemaCmp", L"targets"}) {
                const TPrefGroup *g = r->TopGroup(top), *w = whole.TopGroup(top);
                for (int k = 0; k < w->Count(); ++k)
                    EXPECT_TRUE(g->FindKid(w->Kid(k)->Caption())) << PrefUtf8Encode(w->Kid(k)->Caption());
                // One extra kid is allowed for the section that was cut in its middle, which may
                // stay under an incomplete caption beside the factory's full one.
                EXPECT_LE(g->Count(), w->Count() + 1);
            }
            // The exit save (statistics, sizes) leaves the file as it was.
            EXPECT_FALSE(r->Save());
            EXPECT_EQ(ReadFileBytes(d / "user" / "Quorvane.qvs"), c.bytes);
        }
        SetPrefsMsgProc(prev);
        ASSERT_EQ(g_told.size(), 1u) << "told once";
        EXPECT_NE(g_told[0].find(L"Quorvane.qvs.bad"), std::wstring::npos);
        EXPECT_EQ(ReadFileBytes(d / "user" / "Quorvane.qvs.bad"), c.bytes);
        // The second pass finds the same damaged bytes already kept, so it must not start a
        // numbered second copy.
        EXPECT_FALSE(std::filesystem::exists(d / "user" / "Quorvane.qvs.2.bad")) << "one copy per damage";
        // A change the user makes after being told is written, whole.
        auto r = LoadPrefsRootIn(L"", user, data);
        ASSERT_TRUE(r->Load());
        r->options->email = L"me@example.com";
        // SaveChange is the call for a change made by the user and writes where Save refuses. The
        // file then holds the complete tree, so the next load must find no damage and the new
        // value.
        ASSERT_TRUE(r->SaveChange());
        auto again = LoadPrefsRootIn(L"", user, data);
        ASSERT_TRUE(again->Load());
        EXPECT_TRUE(again->damage.empty()) << PrefUtf8Encode(again->damage);
        EXPECT_EQ(again->options->email, L"me@example.com");
        // At least as many as the factory has: the partly read section may have been saved along
        // with them.
        EXPECT_GE(again->snips->Count(), whole.snips->Count());
    }
}

} // namespace qv
