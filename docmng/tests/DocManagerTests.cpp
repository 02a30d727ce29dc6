// The portable manager over a host in memory; several processes through fork (POSIX only).
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "docmng/DocManager.h"
#include "docmng/tests/DocFakes.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsLog.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::TFakeHost;

std::wstring W(const fs::path& p) { return DecodeUtf8(p.string()); }

// The common ground of the tests: a folder for each, and a clock and answers they set themselves.
// Env hands the manager lambdas that read tick, sec and answer through this, so a test moves time
// by changing tick, and no manager may outlive the fixture.
struct DocMng : ::testing::Test {
    fs::path dir;
    std::wstring hist, index;
    uint32_t tick = 1000;
    int sec = 1;
    std::vector<std::wstring> questions;
    bool answer = true;

    void SetUp() override {
        // The process id and the test's name keep parallel runs apart. A parameterised test's name
        // holds a slash, so its folder lies one level deeper and create_directories has to make
        // both.
        dir = fs::temp_directory_path() / ("qvdoc_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "docs");
        // Ends with a separator because revision names are appended to it as they are. The folder
        // itself is not made here: tests that write into it directly create it first.
        hist = W(dir / "History") + L"/";
        index = W(dir / "qvDocMng.xml");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Two calls describe two processes sharing one history and index. They differ in the pid and
    // in the lock object, which by default opens the same lock file anew.
    TDocManagerEnv Env(uint32_t pid = 4312, std::unique_ptr<IIndexLock> lock = nullptr) {
        TDocManagerEnv e;
        e.historyDir = hist;
        e.indexFile = index;
        e.appName = L"scrivlet";
        e.pid = pid;
        e.lock = lock ? std::move(lock) : std::make_unique<test::TFlockLock>((dir / "lock").string());
        e.tick = [this] { return tick; };
        e.localTime = [this] {
            std::tm t{};
            // Only the seconds move, one per call, so successive revisions get different names;
            // after 60 calls they start again.
            t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25, t.tm_sec = sec++ % 60;
            return t;
        };
        e.askYesNo = [this](const std::wstring& q) {
            questions.push_back(q);
            return answer;
        };
        return e;
    }
    std::wstring DocPath(const char* name, const char* text) {
        const fs::path p = dir / "docs" / name;
        std::ofstream(p) << text;
        return W(p);
    }
    std::vector<std::wstring> Revisions(const std::wstring& doc) {
        // Reads the history folder afresh, without a manager, so it shows what a later process
        // would find. Texts come newest first, and a document without revisions gives an empty
        // vector.
        TDocFileInfo info(doc);
        info.FindRevisions(hist);
        std::vector<std::wstring> texts;
        for (auto& r : info.revisions) {
            std::wstring t;
            EXPECT_TRUE(ReadRevisionFile(r->fileName, t));
            texts.push_back(t);
        }
        return texts;
    }
    std::string IndexText() {
        std::ifstream f(dir / "qvDocMng.xml");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(DocMng, RevisionNamesNumbersAndPrefixes) {
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 0, t.tm_mday = 31, t.tm_hour = 14, t.tm_min = 25, t.tm_sec = 1;
    const std::wstring prefix = RevisionPrefix(L"C:\\sql\\orders.sql");
    EXPECT_EQ(RevisionFileName(prefix, t, 4312, 3, L".sql"), prefix + L"20240131_142501_P4312_3.sql");
    // The checks pin the part after the first eight characters; characters a Windows file name
    // cannot hold, as in x<y>, are dropped from it.
    EXPECT_EQ(prefix.substr(8), L"0_orders_");
    EXPECT_EQ(RevisionPrefix(L"C:\\a\\x<y>.sql").substr(8), L"0_xy_");
    // Numbers run from 1 to 99999 and wrap to 1, leaving 0 for names without a number, such as the
    // older pattern below.
    struct {
        int n, next;
    } numbers[] = {{0, 1}, {1, 2}, {99998, 99999}, {99999, 1}};
    for (auto c : numbers) {
        EXPECT_EQ(NextRevisionNumber(c.n), c.next) << c.n;
    }
    EXPECT_EQ(RevisionNumberOf(L"/h/" + prefix + L"20240131_142501_P4312_17.sql"), 17);
    EXPECT_EQ(RevisionNumberOf(L"/h/" + prefix + L"20240131_142501.sql"), 0);
    // Case and characters outside the ANSI code page each make their own prefix.
    EXPECT_NE(RevisionPrefix(L"C:\\sql\\Orders.sql"), prefix);
    EXPECT_NE(RevisionPrefix(L"C:\\sql\\\u0416.sql"), RevisionPrefix(L"C:\\sql\\\u0436.sql"));
    EXPECT_NE(RevisionPrefix(L"C:\\sql\\\u4E00.sql"), RevisionPrefix(L"C:\\sql\\\u4E01.sql"));
}

TEST_F(DocMng, RevisionsAreListedNewestFirstWithProcessLabelsAndOlderNames) {
    fs::create_directories(dir / "History");
    const std::wstring doc = L"C:\\sql\\orders.sql", p = RevisionPrefix(doc), legacy = LegacyRevisionPrefix(doc);
    // age is in hours and set as the write time below, because files made in one go could share a
    // second. The ages 20, 30, 40 and 50 give the expected order. The file of other.sql is the
    // youngest of these, so it would stand before them if it were not left out.
    struct {
        std::wstring name;
        int age;
    } files[] = {{p + L"20240131_142501_P10_1.sql", 40},
                 {p + L"20240131_142502_P20_1.sql", 30},
                 {p + L"20240131_142503_P10_2.sql", 20},
                 {p + L"20240131_101010.sql", 50},
                 {RevisionPrefix(L"C:\\sql\\other.sql") + L"20240131_142501_P10_1.sql", 10}};
    const auto now = fs::file_time_type::clock::now();
    for (auto& f : files) {
        ASSERT_TRUE(WriteRevisionFile(hist + f.name, L"x"));
        fs::last_write_time(dir / "History" / EncodeUtf8(f.name), now - std::chrono::hours(f.age));
    }
    // With a distinct legacy prefix this file is one more revision of the same document; its time
    // is now, so it comes first and shifts the others by o.
    if (legacy != p) {
        ASSERT_TRUE(WriteRevisionFile(hist + legacy + L"20240131_090000_P5_9.sql", L"old"));
    }
    TDocFileInfo info(doc);
    info.FindRevisions(hist);
    std::vector<std::wstring> names;
    for (auto& r : info.revisions) names.push_back(r->dispName);
    ASSERT_GE(names.size(), 4u);
    // Newest first: 2, 1 (20), 1 (10), then the older pattern by its date.
    const size_t o = legacy != p ? 1 : 0;
    EXPECT_EQ(names[o + 0], L"Revision 2");
    // Two processes each made a number 1, so the process id is added to tell them apart; number 2
    // occurs once and stays bare.
    EXPECT_EQ(names[o + 1], L"Revision 1 (20)");
    EXPECT_EQ(names[o + 2], L"Revision 1 (10)");
    EXPECT_EQ(names[o + 3].rfind(L"Revision 20", 0), 0u) << EncodeUtf8(names[o + 3]);
    EXPECT_EQ(info.revisions.size(), 4u + o);
}

// A file's time is its own, to the second, however long reading it takes: a time just short of
// a second never reads as the next one.
TEST_F(DocMng, AFileTimeReadsAsItsOwnSecond) {
    using namespace std::chrono;
    const fs::path p = dir / "timed.sql";
    std::ofstream(p) << "x";
    const sys_seconds at = floor<seconds>(system_clock::now()) - hours(2);
    // Just after the second begins and just short of the next one, as finely as the file system
    // keeps it (100 ns on Windows): a reading that moves either way crosses a boundary.
    for (const nanoseconds into : {nanoseconds(1), nanoseconds(999999999)}) {
        fs::last_write_time(p, file_clock::from_sys(at + into));
        // Repeated because a conversion that compares two clock readings would be off by a
        // different amount each time, and one lucky reading proves nothing.
        for (int i = 0; i < 50; ++i) ASSERT_EQ(FileWriteTime(p.wstring()), at.time_since_epoch().count());
    }
}

// File times count whole seconds: revisions saved within one second keep the order their names
// give (one process's numbers, then the time the name begins with), whatever the folder lists first.
TEST_F(DocMng, RevisionsOfOneSecondAreOrderedByTheirNames) {
    fs::create_directories(dir / "History");
    const std::wstring doc = L"C:\\sql\\orders.sql", p = RevisionPrefix(doc);
    const auto at = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // All four share one write time, so the names decide. Compared as text, 9 would stand above 11
    // and 10; the expected 11, 10, 9 needs the numbers. Revision 3 comes last since the time in
    // its name is one second earlier.
    for (const wchar_t* n :
         {L"20240131_142501_P10_9", L"20240131_142501_P10_10", L"20240131_142501_P10_11", L"20240131_142500_P7_3"}) {
        const std::wstring name = p + n + L".sql";
        ASSERT_TRUE(WriteRevisionFile(hist + name, L"x"));
        fs::last_write_time(dir / "History" / EncodeUtf8(name), at);
    }
    TDocFileInfo info(doc);
    info.FindRevisions(hist);
    std::vector<int> order;
    for (auto& r : info.revisions) order.push_back(r->revisionNum);
    EXPECT_EQ(order, (std::vector<int>{11, 10, 9, 3}));
}

// What the revision compare offers: the saved file first when it exists, then the revisions
// newest first, each as "caption=file"; nothing at all for a document without either.
TEST_F(DocMng, TheRevisionCompareOffersTheSavedFileThenTheRevisions) {
    fs::create_directories(dir / "History");
    const std::wstring doc = DocPath("orders.sql", "select 1");
    const std::wstring p = RevisionPrefix(doc);
    const auto now = fs::file_time_type::clock::now();
    for (int n : {1, 2}) {
        const std::wstring name = p + L"20240131_14250" + std::to_wstring(n) + L"_P10_" + std::to_wstring(n) + L".sql";
        ASSERT_TRUE(WriteRevisionFile(hist + name, L"x"));
        fs::last_write_time(dir / "History" / EncodeUtf8(name), now - std::chrono::hours(10 - n));
    }
    TDocFileInfo info(doc);
    info.FindRevisions(hist);
    ASSERT_EQ(info.revisions.size(), 2u);
    const std::vector<std::wstring> lines = ScriptRevisionLines(info);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"Saved File: orders.sql=" + doc);
    EXPECT_EQ(lines[1], L"Revision 2=" + info.revisions[0]->fileName);
    EXPECT_EQ(lines[2], L"Revision 1=" + info.revisions[1]->fileName);
    // A document that was never saved offers its revisions only; one with neither, nothing.
    fs::remove(dir / "docs" / "orders.sql");
    TDocFileInfo gone(doc);
    gone.FindRevisions(hist);
    EXPECT_EQ(ScriptRevisionLines(gone).size(), 2u);
    TDocFileInfo none(W(dir / "docs" / "never.sql"));
    none.FindRevisions(hist);
    EXPECT_TRUE(ScriptRevisionLines(none).empty());
}

TEST_F(DocMng, ReadRevisionFileTakesEveryMarkAndALimit) {
    // Explicit lengths keep the zero bytes of UTF-16, which would end a plain literal. A limit of
    // 3 leaves a of abc and sets the flag; a limit of 10 on a shorter file gives the whole text
    // and false. With limit 0 the whole text is read and the flag is expected to be true.
    struct {
        std::string bytes;
        int limit;
        std::wstring text;
        bool cut;
    } cases[] = {
        {std::string("\xFF\xFE"
                     "a\0b\0",
                     6),
         0, L"ab", true},
        {std::string("\xFE\xFF"
                     "\0a\0b",
                     6),
         0, L"ab", true},
        {"\xEF\xBB\xBF"
         "\xC3\xA9t\xC3\xA9",
         0, L"\u00E9t\u00E9", true},
        {std::string("\xFF\xFE"
                     "a\0b\0c\0",
                     8),
         3, L"a", true},
        {std::string("\xFF\xFE"
                     "a\0",
                     4),
         10, L"a", false},
        {"plain", 0, L"plain", true},
    };
    for (auto& c : cases) {
        const fs::path p = dir / "r.txt";
        std::ofstream(p, std::ios::binary) << c.bytes;
        std::wstring text;
        bool cut = false;
        ASSERT_TRUE(ReadRevisionFile(W(p), text, c.limit, &cut));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(cut, c.cut);
    }
    std::wstring t;
    EXPECT_FALSE(ReadRevisionFile(W(dir / "missing"), t));
}

TEST_F(DocMng, SaveWritesChangedTextsOnceAndTheTabState) {
    TFakeHost host;
    const std::wstring f = DocPath("a.sql", "select 1");
    auto a = host.Add(f, L"select 1 from t", false);
    a->tab->state.spos = 3, a->tab->state.sline = 2, a->tab->state.topline = 1;
    // Given out of order: the index lists them by id, 1 before 4, and the one with id 12 is left
    // out.
    a->tab->state.bookmarks = {{4, 10}, {1, 2}, {12, 5}};
    // The password has to be gone from the stored connection while the database part stays.
    a->tab->state.connInfo = L"server=db1;user=sa;password=hunter2;database=crm";
    auto empty = host.Add(L"~empty.sql", L"");
    TDocumentManager m(host, {}, Env());
    m.Save(dsvBackup, false);
    m.Save(dsvBackup, false); // unchanged: nothing new
    EXPECT_EQ(Revisions(f), std::vector<std::wstring>{L"select 1 from t"});
    EXPECT_TRUE(Revisions(L"~empty.sql").empty());
    const std::string ix = IndexText();
    EXPECT_NE(ix.find("savekind=\"1\""), std::string::npos);
    EXPECT_NE(ix.find("spos=\"3\""), std::string::npos);
    EXPECT_LT(ix.find("id=\"1\""), ix.find("id=\"4\""));
    EXPECT_EQ(ix.find("id=\"12\""), std::string::npos);
    EXPECT_NE(ix.find("database=crm"), std::string::npos);
    EXPECT_EQ(ix.find("hunter2"), std::string::npos);
    // Within the interval the newest text replaces this process's own revision; after it, a new one.
    a->tab->text = L"select 2";
    m.Save(dsvBackup, false);
    EXPECT_EQ(Revisions(f), std::vector<std::wstring>{L"select 2"});
    // Ticks are milliseconds: 16 minutes carry the clock past the default interval, so the next
    // save adds a revision where the one before it replaced.
    tick += 16 * 60000;
    a->tab->text = L"select 3";
    m.Save(dsvBackup, false);
    EXPECT_EQ(Revisions(f), (std::vector<std::wstring>{L"select 3", L"select 2"}));
    // A locked document keeps its state but gets no revisions.
    m.LockDocNode(f, true);
    a->tab->text = L"select 4";
    tick += 16 * 60000;
    m.Save(dsvBackup, false);
    // The count stays at 2 even though the text changed and the interval had passed, so the lock
    // alone held the revision back.
    EXPECT_EQ(Revisions(f).size(), 2u);
}

TEST_F(DocMng, LargeTextsWaitForTheIntervalButCloseAlwaysWritesThem) {
    TFakeHost host;
    std::wstring big(60000, L'x');
    auto a = host.Add(L"~big.sql", big, false);
    TDocumentManager m(host, {}, Env());
    m.Save(dsvBackup, false);
    // One character changes and the length does not. The interval has not passed, so the next
    // backup leaves this long text for later, whereas a short text is replaced at once.
    big[10] = L'y';
    a->tab->text = big;
    m.Save(dsvBackup, false);
    EXPECT_NE(Revisions(L"~big.sql").at(0), big);
    // With its second argument left out this is the closing save, which writes the text although
    // the interval has not passed.
    m.Save(dsvAll);
    EXPECT_EQ(Revisions(L"~big.sql").at(0), big);
}

TEST_F(DocMng, ARevisionOfAnotherDocumentOrProcessIsNeverDeleted) {
    TFakeHost host;
    const std::wstring fa = DocPath("a.sql", ""), fb = DocPath("b.sql", "");
    auto a = host.Add(fa, L"text of a", false);
    TDocumentManager m(host, {}, Env());
    m.Save(dsvBackup, false);
    // The manager records in the tab which revision it wrote last. This one holds the text of a,
    // and the tab's next save could replace it if the document were not checked.
    const std::wstring aRev = a->tab->lastBackup;
    // The tab now shows another document, within the same interval.
    a->file = fb;
    a->tab->text = L"text of b";
    // The argument is the tab's 1-based position in the host. The tick has not moved, so the next
    // save would replace the revision in place were the document still the same.
    m.DocumentFileChanged(1);
    m.Save(dsvBackup, false);
    EXPECT_TRUE(DocFileExists(aRev));
    EXPECT_EQ(Revisions(fb), std::vector<std::wstring>{L"text of b"});
    // Another process's revision of the same document is kept too.
    TFakeHost other;
    auto b = other.Add(fb, L"text of b", false);
    TDocumentManager m2(other, {}, Env(999));
    b->tab->text = L"other text";
    m2.Save(dsvBackup, false);
    // One from each process: pid 999 adds its own beside the "text of b" left by pid 4312.
    EXPECT_EQ(Revisions(fb).size(), 2u);
}

TEST_F(DocMng, SavekindMarksARunningHostUntilARealClose) {
    TFakeHost host;
    host.Add(L"~a.sql", L"x", false);
    {
        TDocumentManager m(host, {}, Env());
        m.Save(dsvAll);
        EXPECT_NE(IndexText().find("savekind=\"0\""), std::string::npos);
    }
    {
        // The constructor first reads how the last run ended and then writes 1 itself, so the
        // index tells of an abnormal end from the start until a closing save puts 0.
        TDocumentManager m(host, {}, Env());
        EXPECT_FALSE(m.PreviousAbnormal());
        // Running again: a crash from here on is one, also after a save that did not close.
        EXPECT_NE(IndexText().find("savekind=\"1\""), std::string::npos);
        // The second argument decides, not dsvAll: false means the host goes on, so the mark stays
        // 1 and the third manager reports an abnormal end.
        m.Save(dsvAll, false);
        EXPECT_NE(IndexText().find("savekind=\"1\""), std::string::npos);
    }
    TDocumentManager m(host, {}, Env());
    EXPECT_TRUE(m.PreviousAbnormal());
}

TEST_F(DocMng, SaveDialogCancelKeepsTheHostRunningAndRefusesASecondClose) {
    TFakeHost host;
    host.Add(L"~a.sql", L"unsaved", false);
    host.Add(L"~blank.sql", L"", false);
    host.Add(DocPath("s.sql", "x"), L"x", true);
    // Filled in after the manager exists, because the callback that uses it has to be passed to
    // the constructor.
    TDocumentManager* self = nullptr;
    bool nested = true;
    size_t listed = 0;
    TDocManagerEnv e = Env();
    e.saveDialog = [&](std::vector<std::unique_ptr<TDocFileInfo>>& list) {
        listed = list.size();
        // A second close arrives while the dialog is open. nested starts as true, so false proves
        // that this call ran and was refused. The 0 returned next is the cancel.
        nested = self->SaveDialog();
        return 0;
    };
    TDocumentManager m(host, {}, std::move(e));
    self = &m;
    EXPECT_FALSE(m.SaveDialog());
    EXPECT_EQ(listed, 1u); // only the unsaved, non-empty one
    EXPECT_FALSE(nested);
    EXPECT_NE(IndexText().find("savekind=\"1\""), std::string::npos);
}

TEST_F(DocMng, SaveDocumentsYesSavesTheCheckedClosesTheRestAndStopsAtAFailedSave) {
    // With yes the checked a and k are saved and stay open while b closes, leaving 2. A refused
    // save of a stops before a tab is closed, so 3 remain. With no all three close without a save,
    // leaving 0, and the result is still true.
    struct {
        const char* name;
        bool yes, refuse, result;
        size_t openAfter;
    } cases[] = {{"yes", true, false, true, 2}, {"refused save", true, true, false, 3}, {"no", false, false, true, 0}};
    for (auto& c : cases) {
        // The host is new for each case but the history folder is not, so in the last case b's
        // unchanged text must not add a second revision.
        TFakeHost host;
        auto a = host.Add(DocPath("a.sql", "a"), L"a edited", false);
        auto b = host.Add(L"~b.sql", L"b typed", false);
        auto k = host.Add(DocPath("k.sql", "k"), L"k edited", false);
        a->refuseSave = c.refuse;
        TDocumentManager m(host, {}, Env());
        std::vector<std::unique_ptr<TDocFileInfo>> list;
        for (auto& d : host.docs) list.push_back(std::make_unique<TDocFileInfo>(d->file));
        list[1]->selectId = -1; // b unchecked
        std::vector<std::wstring> steps;
        EXPECT_EQ(m.SaveAndClose(list, c.yes, [&](const std::wstring& s) { steps.push_back(s); }), c.result) << c.name;
        EXPECT_EQ(host.docs.size(), c.openAfter) << c.name;
        if (!c.result) continue;
        // Every text is in a revision before any tab closes.
        EXPECT_EQ(Revisions(L"~b.sql"), std::vector<std::wstring>{L"b typed"}) << c.name;
        EXPECT_EQ(c.yes, a->saved && k->saved) << c.name;
        EXPECT_TRUE(b->closed) << c.name;
        EXPECT_NE(std::find(steps.begin(), steps.end(), L"Save document states"), steps.end());
    }
}

// One document of the list saved through the host: a never-saved one names its new file then.
TEST_F(DocMng, SaveDocumentTakesTheFileTheHostSavedTo) {
    TFakeHost host;
    auto fresh = host.Add(L"~b.sql", L"b typed", false);
    auto stuck = host.Add(DocPath("k.sql", "k"), L"k edited", false);
    fresh->saveAs = DocPath("b.sql", "b typed");
    stuck->refuseSave = true;
    TDocumentManager m(host, {}, Env());
    // b, k and gone are records; fresh and stuck are the tabs the first two stand for, matched by
    // file name, while gone has none.
    TDocFileInfo b(L"~b.sql"), k(stuck->file), gone(L"~gone.sql");
    b.status = TDocFileInfo::stNew, b.dispName = L"SQLQuery1.sql";
    EXPECT_TRUE(m.SaveDocument(b));
    EXPECT_EQ(b.fileName, fresh->saveAs);
    EXPECT_EQ(b.dispName, L"b.sql");
    EXPECT_EQ(b.status, TDocFileInfo::stSaved | TDocFileInfo::stExists);
    k.status = TDocFileInfo::stExists;
    EXPECT_FALSE(m.SaveDocument(k)); // its Save As was cancelled
    EXPECT_EQ(k.status, TDocFileInfo::stExists);
    EXPECT_TRUE(m.SaveDocument(gone)); // not open in the host: nothing to save
}

// A host that starts with a tab of its own (an empty never-saved one) has it in the index from
// the manager's start: the restore brings back the previous run's tabs beside it, not it again.
TEST_F(DocMng, TheTabTheHostStartedWithIsNotRestoredASecondTime) {
    const std::wstring saved = DocPath("saved.sql", "saved text");
    {
        TFakeHost host;
        host.Add(saved, L"saved text", true);
        // A save that does not close, followed by the manager's end, leaves the index as a crash
        // would.
        TDocumentManager m(host, {}, Env(100));
        m.Save(dsvBackup, false);
    }
    TFakeHost host;
    auto own = std::static_pointer_cast<test::TFakeDoc>(host.New());
    TDocumentManager m(host, {}, Env(200));
    m.TargetState(*own->tab, {}, false); // as the entry does for the tabs there at its start
    m.DoRestore(1);
    ASSERT_EQ(host.docs.size(), 2u);
    EXPECT_EQ(host.docs[1]->file, saved);
}

// Three tabs, one never saved and one modified, left by a crash or a normal close.
struct RestoreCase {
    const char* name;
    bool crash;
    // 0 restores without a question, 1 asks first.
    int pmt;
    bool answer;
    // Handed to DoRestore as the number of running hosts: with 2 nothing is restored and no
    // question is asked.
    int processes;
    size_t tabs;       // tabs the new run has
    bool modifiedText; // the modified file's tab shows its unsaved text
    size_t questionsAsked;
    bool timer;
};

class DocRestore : public DocMng, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(DocRestore, TabsComeBackAsTheEndAndOptionsSay) {
    const RestoreCase& c = GetParam();
    const std::wstring saved = DocPath("saved.sql", "saved text"), modified = DocPath("mod.sql", "on disk");
    {
        TFakeHost host;
        auto n = std::static_pointer_cast<test::TFakeDoc>(host.New());
        n->tab->text = L"never saved";
        n->tab->state.spos = 5;
        // Each field gets a different value, so a pane state restored into the wrong field shows.
        n->tab->state.dockTools = 1 | 8, n->tab->state.bottomTools = 16;
        n->tab->state.structureState = L"A orders", n->tab->state.explorerState = 37;
        host.Add(saved, L"saved text", true);
        host.Add(modified, L"edited, not saved", false);
        TDocumentManager m(host, {}, Env(100));
        m.Save(c.crash ? dsvBackup : dsvAll, !c.crash);
    }
    TFakeHost host;
    // The next new tab would be SQL11 with the file ~new11.sql. The name SQL1 can then come from
    // the stored state alone, and the never-saved text's revisions have to move from ~new1.sql to
    // the new file.
    host.newCounter = 10;
    TDocManagerOptions opt;
    opt.pmtRestore = c.pmt;
    answer = c.answer;
    TDocumentManager m(host, opt, Env(200));
    m.DoRestore(c.processes);
    EXPECT_EQ(host.docs.size(), c.tabs);
    EXPECT_EQ(questions.size(), c.questionsAsked);
    EXPECT_EQ(m.HistoryTimerEnabled(), c.timer);
    EXPECT_FALSE(TDocumentManager::DocRestoring());
    // The host's painting pauses once, after the question, from before the first tab opens.
    EXPECT_EQ(host.restoreBegun, c.tabs ? 1 : 0);
    EXPECT_EQ(host.restoreEnded, host.restoreBegun);
    EXPECT_EQ(host.tabsAtBegin, 0u);
    if (c.tabs != 3) return;
    std::map<std::wstring, std::shared_ptr<test::TFakeDoc>> byName;
    for (auto& d : host.docs) byName[d->name] = d;
    ASSERT_TRUE(byName.count(L"SQL1"));
    EXPECT_EQ(byName[L"SQL1"]->tab->text, L"never saved");
    EXPECT_EQ(byName[L"SQL1"]->tab->applied.spos, 5);
    // The panes beside it and their states come back with it.
    const TTabState& tools = byName[L"SQL1"]->tab->applied;
    EXPECT_EQ(tools.dockTools, 1 | 8);
    EXPECT_EQ(tools.bottomTools, 16);
    EXPECT_EQ(tools.structureState, L"A orders");
    EXPECT_EQ(tools.explorerState, 37);
    EXPECT_EQ(byName[L"saved.sql"]->tab->applied.dockTools, 0);
    EXPECT_EQ(byName[L"saved.sql"]->tab->text, L"saved text");
    // After a crash the edited text comes back from its revision; after a closing save the tab
    // shows the file as it is on disk.
    EXPECT_EQ(byName[L"mod.sql"]->tab->text, c.modifiedText ? L"edited, not saved" : L"on disk");
    // The never-saved text's revisions follow the name the new run gave it.
    EXPECT_EQ(Revisions(byName[L"SQL1"]->file), std::vector<std::wstring>{L"never saved"});
    if (c.crash && c.questionsAsked) {
        EXPECT_EQ(questions[0], kRestorePromptAbnormal);
    }
}

// declined is the one case that leaves the history timer off; secondInstance restores nothing but
// has it on. The last argument makes the case's name part of the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, DocRestore,
                         ::testing::Values(RestoreCase{"crashSilent", true, 0, true, 1, 3, true, 0, true},
                                           RestoreCase{"closeSilent", false, 0, true, 1, 3, false, 0, true},
                                           RestoreCase{"crashAsked", true, 1, true, 1, 3, true, 1, true},
                                           RestoreCase{"declined", true, 1, false, 1, 0, false, 1, false},
                                           RestoreCase{"secondInstance", true, 0, true, 2, 0, false, 0, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DocMng, ADeletedFileReturnsAsANewDocumentWithItsRevisions) {
    const std::wstring gone = DocPath("gone.sql", "x");
    {
        TFakeHost host;
        host.Add(gone, L"last text of gone", false);
        TDocumentManager m(host, {}, Env(100));
        m.Save(dsvBackup, false);
    }
    fs::remove(dir / "docs" / "gone.sql");
    TFakeHost host;
    TDocumentManager m(host, {}, Env(200));
    m.DoRestore(1);
    ASSERT_EQ(host.docs.size(), 1u);
    EXPECT_EQ(host.docs[0]->name, L"gone.sql");
    EXPECT_EQ(host.docs[0]->tab->text, L"last text of gone");
    // The new document has a file name of its own, so the history has to move to it, and nothing
    // may stay under the old path.
    EXPECT_EQ(Revisions(host.docs[0]->file), std::vector<std::wstring>{L"last text of gone"});
    EXPECT_TRUE(Revisions(gone).empty());
    // Through the list as well: the chosen revision into a new document.
    std::vector<std::unique_ptr<TDocFileInfo>> list;
    bool abnormal = false;
    m.GetDocumentInfos(list, abnormal, false);
    ASSERT_EQ(list.size(), 1u);
    // With the file absent the choice falls on revision 1, the newest, and the record already
    // counts as open from the restore above.
    EXPECT_EQ(list[0]->selectId, 1);
    EXPECT_TRUE(list[0]->status & TDocFileInfo::stOpened);
}

TEST_F(DocMng, TheIndexIsNeverOverwrittenBlindly) {
    // Without the lock nothing is written.
    {
        TFakeHost host;
        host.Add(L"~a.sql", L"x", false);
        TDocumentManager m(host, {}, Env(1, std::make_unique<test::TNoLock>()));
        m.Save(dsvAll);
        EXPECT_FALSE(fs::exists(dir / "qvDocMng.xml"));
    }
    // A file that is not an index is left as it is with a copy beside it, the user told once,
    // until a document's state changes.
    static std::vector<std::wstring> shown;
    // The list is static because the message procedure is a lambda without captures and can reach
    // no ordinary local; clearing it serves a test repeated in one process.
    shown.clear();
    const TPrefsMsgProc saved = SetPrefsMsgProc([](TPrefsMsgKind k, const std::wstring& t) {
        if (k == pmShowWarning) shown.push_back(t);
    });
    const std::string damaged = "<apps><app name=\"x\"";
    std::ofstream(dir / "qvDocMng.xml") << damaged;
    TFakeHost host;
    TDocumentManager m(host, {}, Env());
    std::vector<std::unique_ptr<TDocFileInfo>> list;
    bool abnormal = false;
    // The constructor and this call both meet the damaged file, yet it must stay byte for byte the
    // same and the warning must come a single time.
    m.GetDocumentInfos(list, abnormal, false);
    EXPECT_EQ(IndexText(), damaged) << "nothing changed: nothing written";
    std::ifstream bad(dir / "qvDocMng.xml.bad");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), damaged);
    ASSERT_EQ(shown.size(), 1u) << "told once";
    EXPECT_NE(shown[0].find(index + L" is damaged"), std::wstring::npos) << EncodeUtf8(shown[0]);
    EXPECT_NE(shown[0].find(index + L".bad"), std::wstring::npos);
    SetPrefsMsgProc(saved);
    host.Add(L"~a.sql", L"x", false);
    m.Save(dsvAll);
    EXPECT_NE(IndexText().find("~a.sql"), std::string::npos);
    // Another program's element stays beside ours.
    std::string ix = IndexText();
    // The five characters "<app " are replaced by a whole foreign element followed by "<app "
    // again, so ours stays intact behind it.
    ix.replace(ix.find("<app "), 5, "<app name=\"other\"><document file=\"C:\\o.sql\" opened=\"1\"/></app><app ");
    std::ofstream(dir / "qvDocMng.xml") << ix;
    m.Save(dsvAll);
    EXPECT_NE(IndexText().find("C:\\o.sql"), std::string::npos);
}

// The children fork before they make their Env, so each opens its own lock descriptor; one
// inherited from the parent would be shared and keep nobody out. They use separate app names, so
// the index ends with 8 elements of 20 documents each, and a lost update shows as a count below
// 160.
TEST_F(DocMng, EightProcessesSavingAtOnceLoseNothing) {
    constexpr int kProcs = 8, kDocs = 20;
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            TFakeHost host;
            for (int d = 0; d < kDocs; ++d)
                host.Add(L"~p" + std::to_wstring(p) + L"_" + std::to_wstring(d) + L".sql", L"text", false);
            TDocManagerEnv e = Env(uint32_t(1000 + p));
            e.appName = L"host" + std::to_wstring(p);
            TDocumentManager m(host, {}, std::move(e));
            for (int round = 0; round < 10; ++round) {
                // The text names its round and document: after ten rounds document 7 of process 3
                // has to hold "text 9 of ~p3_7.sql", so a stale or mixed-up revision is seen.
                for (auto& d : host.docs) d->tab->text = L"text " + std::to_wstring(round) + L" of " + d->file;
                m.Save(dsvBackup, false);
            }
            // Child 0 is killed with the index open; the system frees its lock, and the others can
            // go on. The children that finish leave through _exit, which skips TearDown and so
            // keeps the shared folder for the parent.
            if (p == 0) { // dies holding the lock
                m.Index().OpenIndex();
                ::raise(SIGKILL);
            }
            ::_exit(0);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int st = 0;
        ::waitpid(k, &st, 0);
    }
    TFakeHost probe;
    TDocManagerEnv e = Env(1);
    // An app name of its own gives the probe an element without documents, which adds nothing to
    // the count; the parent of that element holds those of the eight.
    e.appName = L"probe";
    TDocumentManager m(probe, {}, std::move(e));
    ASSERT_TRUE(m.Index().OpenIndex());
    pugi::xml_node apps = m.Index().RootNode().parent();
    int docs = 0;
    for (pugi::xml_node app : apps.children("app"))
        for (pugi::xml_node d : app.children("document")) {
            ++docs;
            const std::wstring file = Attr(d, "file");
            std::wstring text;
            ASSERT_TRUE(ReadRevisionFile(hist + Attr(d, "lastbackup"), text)) << EncodeUtf8(file);
            EXPECT_EQ(text, L"text 9 of " + file);
        }
    m.Index().CloseIndex();
    EXPECT_EQ(docs, kProcs * kDocs);
}

} // namespace
} // namespace qv

#endif // _WIN32
