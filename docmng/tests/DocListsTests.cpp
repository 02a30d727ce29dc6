// The document lists' decisions: the tree a filter makes, the Recent Documents filter, the
// prior revision, what the preview compares with, and the merged preview lines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "docmng/DocLists.h"
#include "foundation/TextCodec.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A document record with revisions (newest first) numbered and written by the given processes.
// A folder of the test's own.
fs::path TempDir(const char* stem) {
    // Builds the name alone; the test creates the folder and removes it at its end. The clock's
    // tick count sets one run's folder apart from the next.
    return fs::temp_directory_path() /
           (stem + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
}

std::unique_ptr<TDocFileInfo> Doc(const std::wstring& file, uint8_t status,
                                  std::vector<std::pair<int, uint32_t>> revs = {}) {
    // On the heap, so the parentDoc pointers below stay valid when the caller moves the unique_ptr
    // into a list.
    auto d = std::make_unique<TDocFileInfo>(file);
    d->status = status;
    d->dispName = DocNamePart(file);
    int i = 0;
    for (auto [num, pid] : revs) {
        // Files are numbered by place, not by revision number: revisions {5, 1} and {4, 1} become
        // .rev0 and .rev1.
        auto r = std::make_unique<TDocFileInfo>(file + L".rev" + std::to_wstring(i++));
        r->parentDoc = d.get();
        r->revisionNum = num;
        r->processID = pid;
        r->dispName = L"Revision " + std::to_wstring(num);
        d->revisions.push_back(std::move(r));
    }
    return d;
}

// Flattens a tree into one list, a revision marked by two leading blanks, so one vector comparison
// checks membership, order and nesting together.
std::vector<std::wstring> Names(const std::vector<TDocTreeDoc>& tree) {
    std::vector<std::wstring> v;
    for (const TDocTreeDoc& d : tree) {
        v.push_back(d.doc->dispName);
        for (const TDocFileInfo* r : d.revisions) v.push_back(L"  " + r->dispName);
    }
    return v;
}

constexpr uint8_t kSavedFile = TDocFileInfo::stExists | TDocFileInfo::stSaved;

// Three records cover the kinds: orders.sql is saved and open, report.sql exists without the saved
// flag, ~SQL1.sql is new and open. One list serves all the cases, which differ in the filter.
TEST(DocLists, TheRecentFilterMakesTheTreeByNameKindAndContent) {
    fs::path dir = TempDir("qvdoclists_");
    fs::create_directories(dir);
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return DecodeUtf8((dir / name).string());
    };
    TDocList list;
    list.push_back(Doc(write("orders.sql", "select * from orders"), kSavedFile | TDocFileInfo::stOpened));
    list.push_back(Doc(write("report.sql", "select 1"), TDocFileInfo::stExists));
    list.push_back(Doc(L"~SQL1.sql", TDocFileInfo::stNew | TDocFileInfo::stOpened));
    // report.sql's revisions: one mentions orders.
    for (const char* t : {"select 2", "delete from orders"}) {
        // The first two letters of the text complete the file name, giving report_revse and
        // report_revde, and the whole text is the row's label.
        auto r = std::make_unique<TDocFileInfo>(write((std::string("report_rev") + t[0] + t[1]).c_str(), t));
        r->parentDoc = list[1].get();
        r->dispName = DecodeUtf8(t);
        list[1]->revisions.push_back(std::move(r));
    }
    struct Case {
        const char* what;
        TRecentFilter f;
        std::vector<std::wstring> expected;
    };
    // The name filter ORD finds orders.sql regardless of case and passes over the revision
    // labelled "delete from orders". With content on, orders keeps report.sql for that one
    // revision though its own text is "select 1", and "select 2" drops out. The current filter
    // with an empty target lists nothing rather than everything.
    const Case cases[] = {
        {"all",
         {dkAll, L"", false, L""},
         {L"orders.sql", L"report.sql", L"  select 2", L"  delete from orders", L"SQL1"}},
        {"by name", {dkAll, L"ORD", false, L""}, {L"orders.sql"}},
        {"by content: a revision's match alone lists it",
         {dkAll, L"orders", true, L""},
         {L"orders.sql", L"report.sql", L"  delete from orders"}},
        {"opened", {dkOpened, L"", false, L""}, {L"orders.sql", L"SQL1"}},
        {"saved", {dkSaved, L"", false, L""}, {L"orders.sql"}},
        {"unsaved", {dkUnsaved, L"", false, L""}, {L"report.sql", L"  select 2", L"  delete from orders", L"SQL1"}},
        {"current without a current target", {dkCurrent, L"", false, L""}, {}},
        {"current", {dkCurrent, L"", false, list[0]->fileName}, {L"orders.sql"}},
    };
    list[2]->dispName = L"SQL1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Names(BuildDocTree(list, [&](TDocFileInfo& r) { return RecentDocFilter(r, c.f); })), c.expected);
    }
    fs::remove_all(dir);
}

// Revisions are pairs of number and process, newest first. The search goes down the list from the
// selected one to a lower number; when several processes share that number, the selected one's
// process wins.
TEST(DocLists, PriorRevisionSkipsNewerNumbersAndPrefersTheSameProcess) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint32_t>> revs;
        int selected, expected; // indexes, -1 none
    };
    // In the fourth row a 3 is selected; the following 3 and 4 are not lower, so index 3 with
    // number 2 is the answer. In the fifth, three revisions are numbered 4 and index 2 is taken
    // because its process is 7, like the selected one's. A selected number 0 gives nothing to
    // compare, so there the next entry counts.
    const Case cases[] = {
        {"the next one", {{5, 1}, {4, 1}, {3, 1}}, 0, 1},
        {"the last has none", {{5, 1}, {4, 1}}, 1, -1},
        {"number 0: the next in the list", {{0, 1}, {7, 1}}, 0, 1},
        {"equal or higher numbers skipped", {{3, 1}, {3, 2}, {4, 2}, {2, 1}}, 0, 3},
        {"same number from two processes: this process's", {{5, 7}, {4, 9}, {4, 7}, {4, 8}, {3, 7}}, 0, 2},
        {"same number, no own one: the first", {{5, 7}, {4, 9}, {4, 8}, {3, 7}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Doc(L"C:\\w\\a.sql", kSavedFile, c.revs);
        const TDocFileInfo* p = PriorRevision(*d->revisions[size_t(c.selected)]);
        EXPECT_EQ(p, c.expected < 0 ? nullptr : d->revisions[size_t(c.expected)].get());
    }
}

TEST(DocLists, ThePreviewComparesAsTheModeSaysAndOnlyWithFilesThatExist) {
    fs::path dir = TempDir("qvdoccmp_");
    fs::create_directories(dir);
    auto file = [&](const std::string& n) {
        std::ofstream(dir / n) << "x";
        return DecodeUtf8((dir / n).string());
    };
    auto d = std::make_unique<TDocFileInfo>(file("a.sql"));
    d->status = kSavedFile;
    for (const char* n : {"r3", "r2", "r1"}) {
        auto r = std::make_unique<TDocFileInfo>(file(n));
        r->parentDoc = d.get();
        // Uses the count before the push, which gives r3, r2 and r1 the numbers 3, 2 and 1.
        r->revisionNum = 3 - int(d->revisions.size());
        d->revisions.push_back(std::move(r));
    }
    TDocFileInfo& newest = *d->revisions[0];
    // Head is the document's own file, prior the next older revision. A document shown as itself
    // has no head to compare with, and its prior is its newest revision.
    EXPECT_EQ(PreviewCompareFile(newest, false, cmpHead, false), d->fileName);
    EXPECT_EQ(PreviewCompareFile(newest, false, cmpPrior, false), d->revisions[1]->fileName);
    EXPECT_EQ(PreviewCompareFile(*d, true, cmpPrior, false), newest.fileName); // saved: its newest revision
    EXPECT_EQ(PreviewCompareFile(*d, true, cmpHead, false), L"");
    EXPECT_EQ(PreviewCompareFile(newest, false, cmpNone, false), L"");
    // The file is gone: a document shows its newest revision and compares it with the second.
    fs::remove(dir / "a.sql");
    // Removing the file does not touch the record, so its status is cleared by hand. From here the
    // newest revision stands in for the document and the comparisons move one step: the document's
    // prior is now r2, and the head for r1 is r3.
    d->status = 0;
    EXPECT_EQ(PreviewSourceFile(*d, true, false), newest.fileName);
    EXPECT_EQ(PreviewCompareFile(*d, true, cmpPrior, false), d->revisions[1]->fileName);
    EXPECT_EQ(PreviewCompareFile(newest, false, cmpHead, false), L""); // the newest itself: nothing
    EXPECT_EQ(PreviewCompareFile(*d->revisions[2], false, cmpHead, false), newest.fileName);
    // A compare file that is gone is dropped.
    fs::remove(dir / "r2");
    // r2 is the newest one's prior; with its file gone the answer is empty, not the next older r1.
    EXPECT_EQ(PreviewCompareFile(newest, false, cmpPrior, false), L"");
    fs::remove_all(dir);
}

// Writes the merge as one string, each line with a blank, minus or plus before it and a bar after
// it, so an expected value shows marks and order at once.
std::wstring Merged(const std::wstring& shown, const std::wstring& other) {
    std::wstring s;
    for (const TMergedLine& l : MergeLines(SplitDocLines(shown), SplitDocLines(other)))
        s += (l.mark == 0 ? L" " : l.mark == 1 ? L"-" : L"+") + l.text + L"|";
    return s;
}

TEST(DocLists, MergedPreviewMarksAddedAndDeletedLinesInTheirOrder) {
    struct Case {
        const char* what;
        std::wstring shown, other, expected;
    };
    // The order within a changed block depends on what comes before it. After the unchanged a, B
    // comes before b; once "gone", found in the compare file alone, has been written, y comes
    // before Y. An empty shown text adds no line of its own: against a and b it yields just the
    // two deletions.
    const Case cases[] = {
        {"identical: no marks", L"a\r\nb", L"a\r\nb", L" a| b|"},
        {"an inserted line", L"a\r\nnew\r\nb", L"a\r\nb", L" a|+new| b|"},
        {"a deleted line", L"a\r\nb", L"a\r\nold\r\nb", L" a|-old| b|"},
        {"modified after an unchanged line: the new first", L"a\r\nB\r\nc", L"a\r\nb\r\nc", L" a|+B|-b| c|"},
        {"modified after a line only in the compare file: the old first", L"a\r\nY\r\nc", L"a\r\ngone\r\ny\r\nc",
         L" a|-gone|-y|+Y| c|"},
        {"blanks and case count", L"select  1", L"SELECT 1", L"+select  1|-SELECT 1|"},
        {"empty against text", L"", L"a\nb", L"-a|-b|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Merged(c.shown, c.other), c.expected);
    }
}

TEST(DocLists, RowTextsPicturesHintsAndOrder) {
    auto d = Doc(L"C:\\work\\q.sql", TDocFileInfo::stExists, {{2, 77}});
    d->dispName = L"q.sql";
    d->fileTime = 100, d->fileSize = 5, d->processID = 0;
    d->connInfo = {L"dbtype=3", L"server=db1", L"database=sales"};
    auto time = [](int64_t t) { return L"t" + std::to_wstring(t); };
    EXPECT_EQ(DocCellText(*d, true, dcPath, time), L"C:\\work\\");
    EXPECT_EQ(DocCellText(*d, true, dcTime, time), L"t100");
    EXPECT_EQ(DocCellText(*d, true, dcSize, time), L"5");
    EXPECT_EQ(DocCellText(*d, true, dcPid, time), L"");
    EXPECT_EQ(DocCellText(*d->revisions[0], false, dcPid, time), L"77");
    EXPECT_EQ(DocNodeImage(*d, true), 1);
    // The dbtype value 3 is handed to the callback, which names it kind3; server and database
    // follow, then the state on a second line.
    EXPECT_EQ(DocNodeHint(*d, true, [](int k) { return L"kind" + std::to_wstring(k); }),
              L"kind3: db1, sales\r\nExisting document, unsaved");
    // fileTime is still 100, yet the time cell goes blank: the status decides, not the stored
    // value.
    d->status = 0; // the file is gone
    EXPECT_EQ(DocCellText(*d, true, dcTime, time), L"");
    EXPECT_EQ(DocNodeImage(*d, true), 3);
    EXPECT_EQ(DocNodeHint(*d, true, nullptr), L"Document has been deleted");
    auto fresh = Doc(L"~SQL2.sql", TDocFileInfo::stNew);
    EXPECT_EQ(DocCellText(*fresh, true, dcPath, time), L"");
    EXPECT_EQ(DocNodeImage(*fresh, true), 2);
    EXPECT_EQ(DocNodeImage(*d->revisions[0], false), 4);
    // A document whose file is gone sorts by its newest revision's time.
    auto other = Doc(L"C:\\work\\b.sql", kSavedFile);
    other->fileTime = 50;
    d->revisions[0]->fileTime = 10;
    // other has time 50 and d falls back to its revision's 10, so other is the greater. d's own
    // fileTime of 100 would have turned the result round.
    EXPECT_GT(CompareDocNodes(*other, *d, true, dcTime), 0);
}

// The check boxes of Restore Tabs and Save Documents: a click on a row's box, what the boxes then
// show, Select All, and when Save Documents' Yes can save anything.
TEST(DocLists, ChoicesFollowTheCheckBoxClicks) {
    const uint8_t exists = TDocFileInfo::stExists;
    // selectId is -1 for unchecked, 0 for the document's own file and n for its nth revision,
    // newest first. The box values are 1 for unchecked, 2 for checked and 6 for a document whose
    // revision is the choice.
    struct {
        const char* name;
        uint8_t status;
        int revisions, before;
        int clickRevision; // -1: the document's own box
        int after;
        std::vector<int> boxes; // the document's, then each revision's
    } cases[] = {
        {"unchecked file", exists, 2, -1, -1, 0, {2, 1, 1}},
        {"unchecked, file gone: newest revision", 0, 2, -1, -1, 1, {6, 2, 1}},
        {"unchecked, neither file nor revisions", 0, 0, -1, -1, 0, {2}},
        {"checked is dropped", exists, 1, 1, -1, -1, {1, 1}},
        {"a revision becomes the choice", exists, 2, 0, 1, 2, {6, 1, 2}},
        {"the chosen revision gives it back to the file", exists, 2, 2, 1, 0, {2, 1, 1}},
        {"the chosen revision of a gone file stays", 0, 2, 1, 0, 1, {6, 2, 1}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, uint32_t>> revs;
        // Two revisions get the numbers 2 and 1, so clicking index 1 makes selectId 2, which is
        // its place and not its number.
        for (int i = 0; i < c.revisions; ++i) revs.push_back({c.revisions - i, 0});
        auto d = Doc(L"C:\work\a.sql", c.status, revs);
        d->selectId = c.before;
        if (c.clickRevision < 0)
            ToggleDocChoice(*d, true);
        else
            ToggleDocChoice(*d->revisions[size_t(c.clickRevision)], false);
        EXPECT_EQ(d->selectId, c.after) << c.name;
        std::vector<int> boxes{DocStateImage(*d, true)};
        for (auto& r : d->revisions) boxes.push_back(DocStateImage(*r, false));
        EXPECT_EQ(boxes, c.boxes) << c.name;
    }
    // A revision no document holds changes nothing.
    TDocFileInfo stray(L"C:\work\stray.sql.rev");
    ToggleDocChoice(stray, false);
    EXPECT_EQ(DocStateImage(stray, false), 1);
}

TEST(DocLists, SelectAllAndTheSaveDialogsYes) {
    auto file = Doc(L"C:\work\a.sql", TDocFileInfo::stExists, {{1, 0}});
    auto gone = Doc(L"C:\work\b.sql", 0, {{1, 0}});
    auto bare = Doc(L"~c.sql", TDocFileInfo::stNew);
    // Select All picks the file when it exists, else the newest revision. The second argument is
    // true for saving, where a document without either is still a choice.
    EXPECT_EQ(SelectAllChoice(*file, false), 0);
    EXPECT_EQ(SelectAllChoice(*gone, false), 1);
    EXPECT_EQ(SelectAllChoice(*bare, false), -1); // nothing to restore it from
    EXPECT_EQ(SelectAllChoice(*bare, true), 0);   // but it can be saved
    TDocList list;
    list.push_back(Doc(L"C:\work\saved.sql", kSavedFile));
    list.push_back(Doc(L"C:\work\edited.sql", TDocFileInfo::stExists));
    // The saved one is checked and the edited one is not, so there is nothing to save until the
    // edited one's selectId becomes 0.
    list[0]->selectId = 0;
    list[1]->selectId = -1;
    EXPECT_FALSE(AnyUnsavedChosen(list)); // only a saved one is checked
    list[1]->selectId = 0;
    EXPECT_TRUE(AnyUnsavedChosen(list));
}

} // namespace
} // namespace qv
