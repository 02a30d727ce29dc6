// The tabbed editor's window in the test process, without the engine (its calls do nothing):
// documents, files, closing, the window modes and the single-instance hand-over.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Scintilla.h"
#include "attach/win/TargetIntf.h"
#include "attach/win/TargetMessages.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "editors/EditorRules.h"
#include "editors/textproc/MemoOptions.h"
#include "editors/tests/win/DialogChildren.h"
#include "editors/win/EditFrm.h"
#include "editors/win/EditorBars.h"
#include "editors/win/EditorHooks.h"
#include "editors/win/EditorPrint.h"
#include "editors/win/ScrivletMain.h"
#include "editors/win/SingleInst.h"
#include "editors/win/qvPrefIntf.h"
#include "foundation/CommandTable.h"
#include "foundation/win/Win32Seams.h"
#include "ui/synedit/win/HugeStyler.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SynMemo.h"

using namespace qv;

namespace {

namespace fs = std::filesystem;

// Gives a test a shown editor window, a scratch folder and a scripted user. Questions of the
// program don't open a box: their text goes to asked and the reply comes from answers, so a test
// sets answers before the action and reads asked after it.
struct TEditorFixture : ::testing::Test {
    // Tests that need another start reset this and build a new window, for example on an ini file;
    // TearDown copes with either, and with an empty pointer.
    std::unique_ptr<TSyntEditMain> main;
    // Grows over the whole test, so a test that counts questions for one step clears it before
    // that step.
    std::vector<std::wstring> asked;
    std::vector<int> answers; // taken in order; IDYES when none is left
    fs::path dir;

    void SetUp() override {
        InstallWin32Seams();
        ASSERT_TRUE(RegisterSynMemoClasses());
        ASSERT_TRUE(TSyntEditMain::RegisterClasses(::GetModuleHandleW(nullptr)));
        // The process id keeps two test processes that run at the same time out of each other's
        // files. Tests of one process share the name, which works because TearDown removes the
        // folder.
        dir = fs::temp_directory_path() / ("qv_scrivlet_" + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(dir);
        // The handler is static in the editor's class but captures this fixture, so it must be
        // taken out again before the fixture goes away.
        TSyntEditMain::SetAskHandler([this](const std::wstring& text, UINT) {
            asked.push_back(text);
            if (answers.empty()) return IDYES;
            const int a = answers.front();
            // Takes the reply off the front: with answers = {IDYES, IDNO} the first question gets
            // Yes, the second No, and a third the default Yes.
            answers.erase(answers.begin());
            return a;
        });
        TSyntEditMain::SetSaveNameHandler(nullptr);
        main = std::make_unique<TSyntEditMain>(L"");
        ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
        PumpQueued();
    }
    void TearDown() override {
        // The window goes first, while the handler is still in place, so a question asked during
        // its destruction is still answered by the script and opens no box that would block the
        // run.
        main.reset();
        TSyntEditMain::SetAskHandler(nullptr);
        TSyntEditMain::SetSaveNameHandler(nullptr);
        std::error_code ec;
        // Windows refuses by default to delete a read-only file, so the write permission comes
        // back before the folder is removed. Tests without ro.sql get an error in ec, which is
        // ignored.
        fs::permissions(dir / "ro.sql", fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Writes the bytes as given: binary mode keeps "\n" from turning into "\r\n", which the tests
    // of line ends and encodings depend on. The stream is a temporary, closed at the end of its
    // statement, so the file is complete when the path is returned.
    std::wstring File(const char* name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.wstring();
    }
    // Reads the file without decoding or changing line ends, so byte order marks can be compared
    // too. A file that can't be opened gives an empty string.
    static std::string Bytes(const std::wstring& file) {
        std::ifstream f(fs::path(file), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Appends at the end of the master memo, wherever the caret was. The text goes to Scintilla as
    // bytes, which the tests write in UTF-8; being an ordinary edit, it can be taken back with
    // SCI_UNDO.
    static void Type(TEditorFrame* f, const char* text) {
        ::SendMessageW(f->Master(), SCI_DOCUMENTEND, 0, 0);
        ::SendMessageW(f->Master(), SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
    }
};

TEST_F(TEditorFixture, StartsWithOneNewDocumentAndNumbersNewOnes) {
    ASSERT_EQ(main->FrameCount(), 1);
    EXPECT_EQ(main->Frame(0)->FileName(), L"SQLQuery1.sql");
    wchar_t caption[128] = {};
    ::GetWindowTextW(main->Frame(0)->Window(), caption, 128);
    EXPECT_STREQ(caption, L"SQLQuery1.sql - Not connected");
    TEditorFrame* second = main->CreateFrame(L"");
    EXPECT_EQ(second->FileName(), L"SQLQuery2.sql");
    // An unmodified document has nothing to save, so the close needs no question.
    main->Frame(0)->SetModified(false);
    main->CloseFrame(main->Frame(0));
    PumpQueued();
    ASSERT_EQ(main->FrameCount(), 1);
    // Number 1 came free with the closed document while SQLQuery2 is still open, so the new one is
    // 1 and not 3.
    EXPECT_EQ(main->CreateFrame(L"")->FileName(), L"SQLQuery1.sql") << "the first free number again";
}

// A user who acts at the first sight of the window (here: picks the first document, as the
// main job's player does) acts on the documents the command line opens, and the pick stays: no
// document opened afterwards takes the activation from it.
HHOOK showHook = nullptr;
// Holds -1 until the main window is first shown, then the number of documents at that moment. The
// hook acts only while it is negative, so a later show message neither counts nor picks again.
int docsAtShow = -1;
// A WH_CALLWNDPROC hook runs before the window procedure receives the sent message, so it sees the
// documents as they are when the show begins. A hook procedure has no parameter for the caller's
// data, hence the two globals.
LRESULT CALLBACK PickFirstDocumentOnShow(int code, WPARAM w, LPARAM l) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(l);
    wchar_t cls[32] = {};
    // The class name is compared because the hook sees the messages sent to the other windows of
    // the thread as well, and a nonzero wParam means that the window is being shown, not hidden.
    if (code == HC_ACTION && m->message == WM_SHOWWINDOW && m->wParam && docsAtShow < 0 &&
        ::GetClassNameW(m->hwnd, cls, 32) && std::wstring(cls) == L"TSyntEditMain") {
        HWND client = ::FindWindowExW(m->hwnd, nullptr, L"MDIClient", nullptr);
        std::vector<HWND> docs;
        // GW_CHILD and GW_HWNDNEXT walk the children in z-order, where the active document comes
        // first, so this order says nothing about which one was opened first.
        for (HWND c = client ? ::GetWindow(client, GW_CHILD) : nullptr; c; c = ::GetWindow(c, GW_HWNDNEXT))
            docs.push_back(c);
        // An MDI client numbers its children upwards as they are created, so the lowest control id
        // belongs to the document opened first.
        std::sort(docs.begin(), docs.end(), [](HWND a, HWND b) { return ::GetDlgCtrlID(a) < ::GetDlgCtrlID(b); });
        docsAtShow = int(docs.size());
        if (!docs.empty()) ::SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(docs.front()), 0);
    }
    // The message is passed on whether or not it was the awaited one, so other hooks in the chain
    // still see it.
    return ::CallNextHookEx(showHook, code, w, l);
}

TEST_F(TEditorFixture, TheWindowShowsWithTheCommandLinesDocumentsAndTheUsersFirstPickStays) {
    // The fixture's window has been shown already; it is replaced by one whose show happens while
    // the hook is installed.
    main.reset();
    const std::vector<std::wstring> files = {File("one.sql", "select 1;\n"), File("two.sql", "select 2;\n"),
                                             File("three.sql", "select 3;\n")};
    docsAtShow = -1;
    // With no module handle and the current thread's id, the hook covers this thread alone, which
    // is the one the window is created on.
    showHook = ::SetWindowsHookExW(WH_CALLWNDPROC, PickFirstDocumentOnShow, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(showHook, nullptr);
    main = std::make_unique<TSyntEditMain>(L"");
    // The result is kept and asserted after the unhook: a failing ASSERT leaves the test function
    // at once, and the hook would stay installed for the tests that follow.
    const bool shown = main->Show(files, SW_SHOWNOACTIVATE);
    ::UnhookWindowsHookEx(showHook);
    ASSERT_TRUE(shown);
    PumpQueued();
    EXPECT_EQ(docsAtShow, 3) << "every document of the command line is open when the window shows";
    // Three files give three documents, so no untitled one is left beside them.
    ASSERT_EQ(main->FrameCount(), 3);
    ASSERT_NE(main->CurrentFrame(), nullptr);
    EXPECT_EQ(main->CurrentFrame()->FileName(), files[0]) << "the document picked at first sight stays the current one";
}

TEST_F(TEditorFixture, OpeningReusesTheEmptyDocumentAndAsksBeforeReloading) {
    const std::wstring a = File("a.sql", "select 1;\nselect 2;\n");
    TEditorFrame* f = main->OpenFile(a);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(main->FrameCount(), 1) << "the untouched empty document took the file";
    // The memo holds "\r\n" although the file has "\n"; the file's own line ends are remembered in
    // Coding().format, checked next.
    EXPECT_EQ(f->Text(), L"select 1;\r\nselect 2;\r\n");
    EXPECT_EQ(f->Coding().format, lfUnix);
    EXPECT_FALSE(f->Modified());
    ASSERT_FALSE(main->MRU().empty());
    EXPECT_EQ(main->MRU().front(), f->FileName());

    answers = {IDNO};
    // A file that is already open gives its existing document back, even when the user declines
    // the reload.
    EXPECT_EQ(main->OpenFile(a), f);
    EXPECT_EQ(main->FrameCount(), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"Would you like to reload file"), std::wstring::npos);

    asked.clear();
    // A missing file is reported through the same question handler and gives nullptr; the default
    // Yes taken here doesn't create it.
    EXPECT_EQ(main->OpenFile((dir / "missing.sql").wstring()), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"does not exist."), std::wstring::npos);
}

// A text of exactly the lexer's limit keeps the lexer; one character more switches the document
// to the large-text highlighter, both memos and for good (the split view's new memo too).
TEST_F(TEditorFixture, ATextOverTheLexersLimitSwitchesTheDocumentToTheLargeTextHighlighter) {
    // A line is 78 characters and a two-character break, 80 together. The loop below hits the
    // limit exactly only if the limit is a multiple of 80, which the assertion after it makes sure
    // of.
    std::string line(78, 'x');
    line += "\r\n";
    std::string text;
    text.reserve(std::size_t(kHugeTextChars));
    while (text.size() < std::size_t(kHugeTextChars)) text += line;
    ASSERT_EQ(text.size(), std::size_t(kHugeTextChars));
    TEditorFrame* f = main->OpenFile(File("big.sql", text));
    ASSERT_NE(f, nullptr);
    PumpQueued();
    // The text is plain ASCII, so bytes in the file and characters in the memo are the same
    // number, and the document stands exactly on the limit.
    EXPECT_EQ(::GetWindowTextLengthW(f->Master()), kHugeTextChars);
    EXPECT_FALSE(HugeHighlighterAttached(f->Master()));
    // One character more, the smallest step over the limit; the highlighter is looked for after
    // the queued messages have run.
    Type(f, "x");
    PumpQueued();
    EXPECT_TRUE(HugeHighlighterAttached(f->Master()));
    f->SetSplit(true);
    EXPECT_TRUE(HugeHighlighterAttached(f->Slave()));
    ::SendMessageW(f->Master(), SCI_UNDO, 0, 0);
    PumpQueued();
    EXPECT_TRUE(HugeHighlighterAttached(f->Master())) << "back under the limit, the document stays switched";
    f->SetSplit(false);
}

TEST_F(TEditorFixture, AFailedOpenLeavesNoDocumentNamedAfterTheFile) {
    TEditorFrame* first = main->Frame(0);
    // A folder exists but cannot be read as a file.
    const std::wstring folder = (dir / "folder.sql").wstring();
    // A folder with a file's name passes a test for existence and fails on reading, so the open
    // gets further than it does with a missing file.
    fs::create_directories(folder);
    EXPECT_EQ(main->OpenFile(folder), nullptr);
    PumpQueued();
    ASSERT_EQ(main->FrameCount(), 1);
    // The same frame object as before the attempt, so it was neither closed nor replaced.
    EXPECT_EQ(main->Frame(0), first);
    EXPECT_TRUE(first->IsNewFile()) << "the reused document stays untitled";
    // An edited document can't be taken over for a file, unlike the untouched one in the first
    // half of the test.
    Type(first, "select 3");
    main->CreateFrame(L"");
    EXPECT_EQ(main->OpenFile(folder), nullptr);
    PumpQueued();
    // The count is back at the two documents that were open before the second attempt, and the
    // loop below finds both still untitled.
    EXPECT_EQ(main->FrameCount(), 2) << "the document made for the file is closed again";
    for (int i = 0; i < main->FrameCount(); ++i) EXPECT_TRUE(main->Frame(i)->IsNewFile());
}

TEST_F(TEditorFixture, SavingKeepsTheEncodingAndAChangedOneIsWrittenNext) {
    const std::wstring a = File("u8.sql", "\xEF\xBB\xBFselect '\xC3\xA4';\r\n");
    TEditorFrame* f = main->OpenFile(a);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Coding().coding, tcUtf8);
    Type(f, "--x");
    main->SaveFrame(f, false);
    // The three bytes of the mark and the two of the umlaut come back unchanged, with the typed
    // text after them.
    EXPECT_EQ(Bytes(a), "\xEF\xBB\xBFselect '\xC3\xA4';\r\n--x");
    EXPECT_FALSE(f->Modified());
    // Unicode chosen: the document is modified and the next save writes UTF-16.
    ::SendMessageW(main->Handle(), WM_COMMAND, 40100 + tcUnicode, 0);
    // The characters are the same as before, but the file's bytes would differ, so the document
    // counts as modified and a save has something to do.
    EXPECT_TRUE(f->Modified());
    main->SaveFrame(f, false);
    const std::string u = Bytes(a);
    ASSERT_GE(u.size(), 4u);
    // The length 4 is given because the literal holds a zero byte, where a string built from the
    // pointer alone would end. The bytes are the UTF-16 little-endian mark FF FE and the "s" of
    // select as 73 00.
    EXPECT_EQ(u.substr(0, 4), std::string("\xFF\xFEs\0", 4));
}

TEST_F(TEditorFixture, TheCloseIsRefusedWhileADocumentStaysUnsaved) {
    const std::wstring ro = File("ro.sql", "select 1;");
    TEditorFrame* f = main->OpenFile(ro);
    ASSERT_NE(f, nullptr);
    // On Windows, taking the write permission away sets the file's read-only attribute; the next
    // line checks that it did, since the second question depends on it.
    fs::permissions(dir / "ro.sql", fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_NE(::GetFileAttributesW(ro.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    Type(f, " -- edited");
    // "Save changes?" Yes, then "overwrite read only file?" No: nothing was written.
    answers = {IDYES, IDNO};
    // Yes to saving followed by No to overwriting counts as not saved, so the whole close is
    // refused. Were it allowed, the edit would be lost although the user had asked to save it.
    EXPECT_FALSE(main->MainCloseQuery());
    EXPECT_TRUE(f->Modified());
    EXPECT_EQ(Bytes(ro), "select 1;");
    EXPECT_TRUE(::IsWindow(main->Handle()));
    // The document's own window refuses the same way.
    answers = {IDYES, IDNO};
    main->CloseFrame(f);
    PumpQueued();
    // The document is still there after the queued messages have run, so the refused close wasn't
    // merely put off.
    EXPECT_EQ(main->FrameCount(), 1);
    // Yes to overwriting: saved, and the close goes on.
    asked.clear();
    answers = {IDYES, IDYES};
    EXPECT_TRUE(main->MainCloseQuery());
    // Yes to both questions writes through the read-only attribute, and the file holds the old
    // text with the edit behind it.
    EXPECT_EQ(Bytes(ro), "select 1; -- edited");
}

TEST_F(TEditorFixture, CloseAllWithYesToAllSavesEveryDocument) {
    std::vector<std::wstring> files;
    for (const char* n : {"c1.sql", "c2.sql", "c3.sql"}) {
        files.push_back(File(n, "x"));
        TEditorFrame* f = main->OpenFile(files.back());
        ASSERT_NE(f, nullptr);
        Type(f, "y");
    }
    // One reply is enough for three modified documents. A second question would get the fixture's
    // default Yes and the files would still be saved, so the count of questions below is what
    // shows that the reply was taken for the rest.
    answers = {IDYES + 100}; // Yes to All
    EXPECT_TRUE(main->CloseAllFrames());
    PumpQueued();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(main->FrameCount(), 0);
    for (const auto& f : files) EXPECT_EQ(Bytes(f), "xy");
}

TEST_F(TEditorFixture, SwitchingWindowModesKeepsTheMemosAndTheirUndo) {
    TEditorFrame* f = main->Frame(0);
    // The handle is kept to compare after the switches: undo history belongs to the memo's
    // document, so a memo made anew with the same text would have lost it.
    HWND memo = f->Master();
    Type(f, "select 1");
    main->SetMDIView(true);
    main->SetMDIView(false);
    EXPECT_EQ(main->Frame(0)->Master(), memo);
    EXPECT_TRUE(::IsWindow(memo));
    EXPECT_NE(::SendMessageW(memo, SCI_CANUNDO, 0, 0), 0);
    EXPECT_TRUE(main->MDIView() == false);
}

// Command ids of the window's menus (ScrivletMain.cpp).
constexpr UINT cmSaveId = 40003, cmWordWrapId = 40016, cmShowUrlsId = 40021, cmShowCtrlId = 40033, cmFoldingId = 40034,
               cmSplitId = 40035, cmFindId = 40042, cmFindAgainId = 40043, cmReplaceId = 40044, cmWordNextId = 40045,
               cmWordPriorId = 40046, cmIncSearchId = 40050, cmCodePage0Id = 42000;

TEST_F(TEditorFixture, ThreeDocumentsPicture) {
    const char* texts[] = {
        "-- first\r\nselect * from products where in_stock < 10;\r\n",
        "-- second\r\nbegin\r\n  update orders set status = 'paid' where order_id = 1002;\r\nend;\r\n",
        "-- third\r\nselect count(*) from customers;\r\n"};
    // The engine's tab strip over the documents, as the program shows them.
    SetEditorDataDir(fs::path(QV_ENGINE_DLL).parent_path().wstring() + L"\\");
    main->SetMDIView(false);
    SetEditorDataDir(L"");
    int i = 0;
    // The files are opened in this order, so Frame(1) is second.sql, the one that is edited and
    // activated below.
    for (const char* name : {"first.sql", "second.sql", "third.sql"})
        ASSERT_NE(main->OpenFile(File(name, texts[i++])), nullptr);
    EXPECT_EQ(main->FrameCount(), 3);
    Type(main->Frame(1), "-- edited");
    main->SetCurrentFrame(main->Frame(1));
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 800, 400, SWP_SHOWWINDOW);
    ::SetForegroundWindow(main->Handle());
    // Gives the window time to paint, since the checks below read pixels from the screen and not
    // the memo's state.
    PumpMessages(300);
    MovePointerTo({790, 1000});
    const std::wstring png =
        (fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" / "editors_three_documents.png")
            .wstring();
    EXPECT_TRUE(SaveWindowPng(png, main->Handle()));
    // The active document's memo fills the client area below nothing: its text is drawn in the
    // memo's own background, not the MDI client's grey.
    RECT r;
    ::GetWindowRect(main->Frame(1)->Master(), &r);
    EXPECT_GT(r.right - r.left, 600);
    // The point is relative to the memo: 40 pixels in from its right edge and 60 down, clear of
    // the gutter and of the short lines of text.
    EXPECT_EQ(ScreenPixel(main->Frame(1)->Master(), r.right - r.left - 40, 60), RGB(255, 255, 255));

    // The gutter holds the numbers, a narrow bookmark column and the fold column, and nothing
    // more: read on the screen, the numbers' ink starts less than a line height in, and the
    // text's white begins right after the columns; folding off takes its column away.
    HWND memo = main->Frame(1)->Master();
    // The line height serves as the unit for the checks below, so they hold for other font sizes
    // and screen scales.
    const int lineH = int(::SendMessageW(memo, SCI_TEXTHEIGHT, 0, 0));
    // Adds up the widths of margins 0 to 2 as Scintilla reports them. It asks again at each call,
    // because switching the folding changes the sum in the course of the test.
    const auto margins = [&] {
        int w = 0;
        for (int i = 0; i < 3; ++i) w += int(::SendMessageW(memo, SCI_GETMARGINWIDTHN, WPARAM(i), 0));
        return w;
    };
    // Gives the x of the first pure white pixel in row y, which is the width of the gutter there.
    // The search ends at 200, so a row without white gives 200 and fails the comparison with
    // margins().
    const auto whiteFrom = [&](int y) {
        int x = 0;
        while (x < 200 && ScreenPixel(memo, x, y) != RGB(255, 255, 255)) ++x;
        return x;
    };
    // The leftmost dark pixel of the first line's number, inside the gutter.
    int ink = -1;
    // Scans the rows of the first line. Once a dark pixel is found, later rows look only to the
    // left of it, so ink ends as the smallest x. It stays -1 when nothing dark is there.
    for (int y = 0; y < lineH; ++y)
        for (int x = 0; x < margins() && (ink < 0 || x < ink); ++x) {
            const COLORREF c = ScreenPixel(memo, x, y);
            // All three channels must be under 160, which leaves out the light background and the
            // faint edges of smoothed digits.
            if (GetRValue(c) < 160 && GetGValue(c) < 160 && GetBValue(c) < 160) ink = x;
        }
    ASSERT_GE(ink, 0) << "the first line's number";
    EXPECT_LT(ink, lineH) << "no blank before the numbers";
    // The middle of the seventh line's row: with a line height of 16 this is 6 * 16 + 8 = 104. The
    // document has five lines, so no number or text disturbs the row.
    const int below = lineH * 6 + lineH / 2;
    const int gutter = whiteFrom(below);
    EXPECT_EQ(gutter, margins());
    EXPECT_LE(gutter, 4 * lineH) << "numbers, bookmarks and folds only";
    ::SendMessageW(main->Handle(), WM_COMMAND, cmFoldingId, 0);
    PumpMessages(100);
    // Half a line height is the least the gutter must shrink by, so a difference of a pixel or two
    // doesn't pass for a removed column.
    EXPECT_LT(whiteFrom(below), gutter - lineH / 2) << "folding off: no fold column";
    EXPECT_EQ(whiteFrom(below), margins());
    ::SendMessageW(main->Handle(), WM_COMMAND, cmFoldingId, 0);
    PumpMessages(100);
    EXPECT_EQ(whiteFrom(below), gutter);
}

// Does the same as the fixture's Bytes but takes a path; a file that can't be opened gives an
// empty string here too.
std::string BytesOf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(TEditorFixture, ACodePageReadsItsTextAndACharacterItCannotHoldIsRefusedNeverLost) {
    // The bytes have no mark and aren't valid UTF-8: CF must be followed by a continuation byte,
    // and F0 is not one. The file therefore opens as tcAnsi, and the right code page has to be
    // chosen by hand.
    const std::wstring a = File("cp.sql", "-- \xCF\xF0\xE8\xE2\xE5\xF2\r\n");
    TEditorFrame* f = main->OpenFile(a);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Coding().coding, tcAnsi);
    const std::vector<int>& pages = main->CodePages();
    // The menu's command ids follow the order of CodePages(): the page at index 3 has the id
    // cmCodePage0Id + 3. The list depends on the system, so the index is looked up and not written
    // down.
    const auto it = std::find(pages.begin(), pages.end(), 1251);
    ASSERT_NE(it, pages.end()) << "the Code Page menu lists the system's pages";
    answers = {IDYES};
    ::SendMessageW(main->Handle(), WM_COMMAND, cmCodePage0Id + UINT(it - pages.begin()), 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), L"Do you want to reload file with new settings?");
    EXPECT_EQ(f->Text(), L"-- \u041F\u0440\u0438\u0432\u0435\u0442\r\n") << "read again in code page 1251";
    EXPECT_EQ(main->CommandState(cmCodePage0Id + UINT(it - pages.begin())).checked, true);

    Type(f, "select N'\xE4\xB8\xAD'"); // a CJK character 1251 has no byte for
    asked.clear();
    main->SaveFrame(f, false);
    // The box gets the default Yes here, and still the file is left alone: no reply makes the save
    // go through with a character missing.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"code page 1251"), std::wstring::npos) << asked[0];
    EXPECT_EQ(Bytes(a), "-- \xCF\xF0\xE8\xE2\xE5\xF2\r\n") << "the file as it was";
    EXPECT_TRUE(f->Modified()) << "the text is still there to be saved another way";
    // A best-fit stand-in ("a" for "\u00E4") is a loss too.
    ::SendMessageW(f->Master(), SCI_UNDO, 0, 0);
    // The two bytes are the UTF-8 form of U+00E4. Windows can turn it into a plain "a" for code
    // page 1251, which would look like a successful save.
    Type(f, "-- \xC3\xA4");
    asked.clear();
    main->SaveFrame(f, false);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(Bytes(a), "-- \xCF\xF0\xE8\xE2\xE5\xF2\r\n");
    ::SendMessageW(f->Master(), SCI_UNDO, 0, 0);
    Type(f, "--\xD0\x96");
    main->SaveFrame(f, false);
    EXPECT_FALSE(f->Modified());
    // U+0416 does exist in code page 1251, as the single byte C6, so this save goes through and
    // the earlier text keeps its bytes.
    EXPECT_EQ(Bytes(a), "-- \xCF\xF0\xE8\xE2\xE5\xF2\r\n--\xC6");
}

TEST_F(TEditorFixture, TheEditorOptionsAndToggleStatesHoldForEveryDocumentAndTheNextRun) {
    const std::wstring ini = (dir / "Scrivlet.ini").wstring();
    main.reset();
    // Built on an ini file this time, so the settings have a place to go when the window closes.
    main = std::make_unique<TSyntEditMain>(ini);
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    // The template settings are shared by the process and taken over by documents created after
    // this point, such as the one called later.
    EditorTemplateSettings().tabList = L"3";
    EditorTemplateSettings().blockIndent = 3;
    EXPECT_TRUE(MemoUrlHighlight(main->Frame(0)->Master())) << "links are shown unless switched off";
    ::SendMessageW(main->Handle(), WM_COMMAND, cmWordWrapId, 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, cmShowCtrlId, 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, cmShowUrlsId, 0);
    EXPECT_FALSE(MemoUrlHighlight(main->Frame(0)->Master())) << "Show URLs switches every document";
    TEditorFrame* later = main->CreateFrame(L"");
    EXPECT_FALSE(MemoUrlHighlight(later->Master()));
    EXPECT_NE(::SendMessageW(later->Master(), SCI_GETWRAPMODE, 0, 0), 0) << "a document opened later wraps too";
    EXPECT_EQ(::SendMessageW(later->Master(), SCI_GETTABWIDTH, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(later->Master(), SCI_GETVIEWWS, 0, 0), SCWS_VISIBLEALWAYS);
    // Clears the modified state so that the close below isn't held up by a question about saving.
    for (int i = 0; i < main->FrameCount(); ++i) main->Frame(i)->SetModified(false);
    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    MSG m;
    // Closing the main window leaves a WM_QUIT in this thread's queue. It is taken out here, or
    // the message loop of the next window would find it and end early. The filter leaves other
    // messages alone.
    while (::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    main.reset();
    // Read after the window is gone, when its settings have been written.
    const std::string text = BytesOf(ini);
    EXPECT_NE(text.find("WordWrap=1"), std::string::npos) << text;
    EXPECT_NE(text.find("HyperlinkHlt=0"), std::string::npos);
    EXPECT_NE(text.find("TabList.AsString=3"), std::string::npos);
    EXPECT_NE(text.find("ToolBarMain.Visible=1"), std::string::npos);

    // Puts the defaults back in memory, so the values found in the next window can have come from
    // nowhere but the ini file.
    EditorTemplateSettings() = TMemoSettings{};
    main = std::make_unique<TSyntEditMain>(ini);
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    ASSERT_GE(main->FrameCount(), 1);
    HWND memo = main->Frame(0)->Master();
    EXPECT_NE(::SendMessageW(memo, SCI_GETWRAPMODE, 0, 0), 0) << "the next run's documents take the kept options";
    EXPECT_EQ(::SendMessageW(memo, SCI_GETTABWIDTH, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(memo, SCI_GETINDENT, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(memo, SCI_GETVIEWWS, 0, 0), SCWS_VISIBLEALWAYS);
    EXPECT_FALSE(MemoUrlHighlight(memo));
    // Later tests in this process would otherwise start with a tab width of 3.
    EditorTemplateSettings() = TMemoSettings{};
}

TEST_F(TEditorFixture, ZoomBoxSplitViewAndButtonStatesFollowTheDocument) {
    TEditorFrame* f = main->Frame(0);
    ASSERT_NE(main->Bars(), nullptr);
    HWND box = main->Bars()->ZoomBox();
    ASSERT_NE(box, nullptr);
    main->ApplyZoomText(L"75");
    wchar_t text[32] = {};
    ::GetWindowTextW(box, text, 32);
    EXPECT_STREQ(text, L"75 %");
    const LRESULT zoom = ::SendMessageW(f->Master(), SCI_GETZOOM, 0, 0);
    // Scintilla counts zoom in steps from 0 for the normal size, so 75 % is below zero and 150 %
    // further down is above it.
    EXPECT_LT(zoom, 0);
    main->ApplyZoomText(L"5");
    ::GetWindowTextW(box, text, 32);
    EXPECT_STREQ(text, L"75 %") << "one digit changes nothing";
    EXPECT_EQ(::SendMessageW(f->Master(), SCI_GETZOOM, 0, 0), zoom);
    // Typed into the box and Enter: the box's own edit passes the key to the window.
    HWND boxEdit = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
    // The box is a combo box, and the keys a user types go to the edit control inside it; the
    // Enter key has to be sent there to take the real path.
    ASSERT_NE(boxEdit, nullptr);
    ::SetWindowTextW(boxEdit, L"150");
    ::SendMessageW(boxEdit, WM_KEYDOWN, VK_RETURN, 0);
    ::GetWindowTextW(box, text, 32);
    EXPECT_STREQ(text, L"150 %");
    EXPECT_GT(::SendMessageW(f->Master(), SCI_GETZOOM, 0, 0), 0);

    // The Save button follows the document; Word Wrap shows its check.
    HWND mainBar = main->Bars()->Bar(0), editBar = main->Bars()->Bar(1);
    // The states are brought up to date by this call, so the test asks for it after each change
    // and doesn't wait for the program to be idle.
    main->UpdateBarStates();
    EXPECT_EQ(::SendMessageW(mainBar, TB_ISBUTTONENABLED, cmSaveId, 0), 0);
    Type(f, "select 1");
    main->UpdateBarStates();
    EXPECT_NE(::SendMessageW(mainBar, TB_ISBUTTONENABLED, cmSaveId, 0), 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, cmWordWrapId, 0);
    main->UpdateBarStates();
    EXPECT_NE(::SendMessageW(editBar, TB_ISBUTTONCHECKED, cmWordWrapId, 0), 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, cmWordWrapId, 0);

    // Split view: a second memo on the same text and undo.
    ::SendMessageW(main->Handle(), WM_COMMAND, cmSplitId, 0);
    ASSERT_TRUE(f->Split());
    HWND slave = f->Slave();
    ::SendMessageW(slave, SCI_DOCUMENTEND, 0, 0);
    ::SendMessageW(slave, SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(" from dual"));
    // The words were typed into the slave but are read through the frame, which shows that both
    // memos stand on one document.
    EXPECT_EQ(f->Text(), L"select 1 from dual");
    RECT rs, rm;
    ::GetWindowRect(slave, &rs);
    ::GetWindowRect(f->Master(), &rm);
    EXPECT_LE(rs.bottom, rm.top) << "the second view sits above the first";
    ::SendMessageW(main->Handle(), WM_COMMAND, cmSplitId, 0);
    EXPECT_FALSE(f->Split());
    // Ending the split destroys the second window, so a handle to it must not be kept beyond this
    // point.
    EXPECT_FALSE(::IsWindow(slave));
    ::SendMessageW(f->Master(), SCI_UNDO, 0, 0);
    EXPECT_EQ(f->Text(), L"select 1") << "the slave's typing was undone in the master";
}

// The engine's side of a document as far as the Database menu asks it: a caption and a key for
// Execute, an empty caption for Connect (the designed one stays), nothing for the rest.
struct TCaptionTarget : ITargetIntf {
    // Starts at 1 for the object itself. The test expects 1 again at the end, so an AddRef without
    // its Release, or the other way round, shows up as another number.
    ULONG refs = 1;
    // Clears the out pointer before refusing, as COM demands of a failed QueryInterface; a caller
    // may look at the pointer without the result.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Doesn't delete at zero, because the object is a global and isn't allocated on the heap.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    BSTR STDMETHODCALLTYPE GetConnInfo(bool) override { return nullptr; }
    void STDMETHODCALLTYPE SetConnInfo(BSTR) override {}
    BSTR STDMETHODCALLTYPE GetObjectList() override { return nullptr; }
    BSTR STDMETHODCALLTYPE GetCurrentDb() override { return nullptr; }
    void STDMETHODCALLTYPE ChangeDatabase(BSTR) override {}
    // The string is newly allocated for each call and belongs to the caller, as is usual for a
    // returned BSTR. The key is written in each case, 0 meaning none, so the caller reads no
    // uninitialised value.
    BSTR STDMETHODCALLTYPE GetCommandInfo(int cmd, int* key) override {
        *key = cmd == cmdExecute ? VK_F9 : 0;
        if (cmd == cmdExecute) return ::SysAllocString(L"&Run the Script");
        if (cmd == cmdCheckSyntax) return ::SysAllocString(L"Syntax");
        // The doubled "&" is how a menu caption writes a plain one; the hint checked in the test
        // below shows it single.
        if (cmd == cmdCodeSearch) return ::SysAllocString(L"Code Search && Replace");
        return cmd == cmdConnect ? ::SysAllocString(L"") : nullptr;
    }
    void STDMETHODCALLTYPE ReloadResources() override {}
    IUnknown* STDMETHODCALLTYPE CreateAssistant(const wchar_t*) override { return nullptr; }
};
TCaptionTarget gCaptionTarget;

// Lets an ordinary memo pass for one with an engine attached: the one message that asks for the
// target is answered with the global's pointer, and the rest goes on to the memo. The cast to
// ITargetIntf comes first because the receiver reads the number back as that interface.
LRESULT CALLBACK CaptionTargetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_APP_GETTARGETINTF) return reinterpret_cast<LRESULT>(static_cast<ITargetIntf*>(&gCaptionTarget));
    return ::DefSubclassProc(w, msg, wp, lp);
}

// The document with its colours: Export to RTF and HTML write what the memo shows to the file
// the user names, and Copy as RTF puts rich text beside the plain text on the clipboard.
TEST_F(TEditorFixture, ExportsAndCopyAsRtfCarryTheColours) {
    constexpr UINT cmExportRtfId = 40057, cmExportHtmlId = 40058, cmCopyRtfId = 40059;
    HWND memo = main->Frame(0)->Master();
    // The lexer gives "select" its keyword style; the bold mark looked for in the RTF depends on
    // it.
    SetMemoSqlLexer(memo, sdPostgreSQL);
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"select '<\x0416>' -- {note}"));
    // A folder of its own, hiding the fixture's dir in this test. It is emptied first, so a file
    // left by a broken run can't pass for an export.
    const fs::path dir = fs::temp_directory_path() / "qv_editor_export";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::wstring offered;
    for (const auto& [id, file] :
         {std::pair{cmExportRtfId, dir / "doc.rtf"}, std::pair{cmExportHtmlId, dir / "doc.html"}}) {
        // Stands in for the save dialog: notes the name the program offers, then puts the test's
        // path in its place. Returning true means that the user confirmed.
        TSyntEditMain::SetSaveNameHandler([&offered, file](std::wstring& name) {
            offered = name;
            name = file.wstring();
            return true;
        });
        ::SendMessageW(main->Handle(), WM_COMMAND, id, 0);
        // The handler refers to a local variable, so it is removed as soon as the export has run.
        TSyntEditMain::SetSaveNameHandler(nullptr);
        EXPECT_EQ(fs::path(offered).extension(), file.extension()) << "the document's name with the format's ending";
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (id == cmExportRtfId) {
            // rfind with position 0 looks at the start alone, so the result 0 means that the file
            // begins with this text.
            EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
            // RTF writes a character outside its code page as a decimal number with a substitute
            // behind it: 0x0416 is 1046, and "?" is for readers without Unicode.
            EXPECT_NE(bytes.find("\\u1046?"), std::string::npos) << bytes;
            EXPECT_NE(bytes.find("\\{note\\}"), std::string::npos);
            EXPECT_NE(bytes.find("\\b"), std::string::npos) << "the keyword's weight";
        } else {
            EXPECT_EQ(bytes.rfind("<!DOCTYPE html>", 0), 0u);
            // The angle brackets are escaped, so the text can't be taken for a tag, and U+0416 is
            // written as its UTF-8 bytes D0 96.
            EXPECT_NE(bytes.find("'&lt;\xD0\x96&gt;'"), std::string::npos) << bytes;
        }
    }
    fs::remove_all(dir);
    ::SendMessageW(memo, SCI_SETSEL, 0, 6); // "select"
    ::SendMessageW(main->Handle(), WM_COMMAND, cmCopyRtfId, 0);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const UINT rtf = ::RegisterClipboardFormatW(L"Rich Text Format");
    std::string rich;
    if (HANDLE h = ::GetClipboardData(rtf))
        if (const char* p = static_cast<const char*>(::GlobalLock(h))) {
            // The memory belongs to the clipboard, so the text is copied while it is locked and
            // isn't freed here. After CloseClipboard the handle may no longer be used.
            rich = p;
            ::GlobalUnlock(h);
        }
    std::wstring plain;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const wchar_t* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            plain = p;
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    EXPECT_EQ(rich.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rich.find("select"), std::string::npos);
    EXPECT_EQ(rich.find("note"), std::string::npos) << "the selection only";
    EXPECT_EQ(plain, L"select");
}

TEST_F(TEditorFixture, TheDatabaseMenuTakesTheEnginesCaptionsAndKeys) {
    // Reads a menu entry by its command id, wherever it sits in the menus. The text includes the
    // tab and the shortcut behind it, so one comparison covers caption and key.
    auto caption = [&](UINT cmd) {
        wchar_t buf[128] = {};
        ::GetMenuStringW(::GetMenu(main->Handle()), cmd, buf, 128, MF_BYCOMMAND);
        return std::wstring(buf);
    };
    main->ApplyEngineCaptions();
    EXPECT_EQ(caption(cmdExecute), L"&Execute SQL Code\tF5") << "without a target the designed caption stays";
    HWND memo = main->Frame(0)->Master();
    // The subclass is needed only while the captions are fetched; it comes off right after, and
    // the new captions stay in the menu.
    ASSERT_TRUE(::SetWindowSubclass(memo, CaptionTargetProc, 1, 0));
    main->ApplyEngineCaptions();
    ::RemoveWindowSubclass(memo, CaptionTargetProc, 1);
    // Caption and key are both replaced: F9 takes the place of the designed F5.
    EXPECT_EQ(caption(cmdExecute), L"&Run the Script\tF9");
    // The engine's caption for Connect is an empty string, which leaves the designed text and its
    // shortcut as they were.
    EXPECT_EQ(caption(cmdConnect), L"&Connect...\tCtrl+Alt+C");
    EXPECT_EQ(caption(cmdRefreshCache), L"&Refresh Cache");
    EXPECT_EQ(gCaptionTarget.refs, 1u) << "the target's reference is given back";
    // The tool bars' engine buttons take the caption as their hint, with the key; a hint designed
    // for its button stays; a button the engine names nothing for keeps its own.
    TEditorBars& bars = *main->Bars();
    EXPECT_EQ(bars.Hint(cmdExecute), L"&Run the Script (" + HotKeyToText(VK_F9) + L")");
    EXPECT_EQ(bars.Hint(cmdCodeSearch), L"Code Search & Replace");
    // The engine does name this command, as "Syntax", but the button has a hint designed for it,
    // and that one wins.
    EXPECT_EQ(bars.Hint(cmdCheckSyntax), L"Parse code for syntax errors");
    EXPECT_EQ(bars.Hint(cmdFormat), L"Format Code");
    std::vector<std::wstring> captions;
    for (int i = 0; i < bars.BarCount(); ++i) captions.push_back(bars.Def(i).caption);
    for (const wchar_t* c : {L"Database Pro Tools", L"Database Search && Compare"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), c), captions.end()) << EncodeUtf8(c);
}

// Without the engine the Database Context bar's buttons still draw their commands' pictures
// (from the command table, never another bar's): each button's own picture, apart from its
// neighbours'; the database box beside them is disabled until a document lists databases.
TEST_F(TEditorFixture, TheDatabaseContextBarWithoutTheEngineDrawsItsCommandsPictures) {
    ::SetWindowPos(main->Handle(), HWND_TOP, 0, 0, 1000, 400, SWP_SHOWWINDOW);
    PumpMessages(200);
    // The bar is looked up by name, so the test holds when bars are added or put in another order;
    // -1 stands for not found.
    int bar = -1;
    for (int i = 0; i < main->Bars()->BarCount(); ++i)
        if (std::wstring(main->Bars()->Def(i).name) == L"ToolBarDBContext") bar = i;
    ASSERT_GE(bar, 0);
    HWND tb = main->Bars()->Bar(bar);
    ASSERT_TRUE(::IsWindowVisible(tb));
    EXPECT_TRUE(SaveWindowPng(
        (fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" / "editors_dbcontext_bar.png")
            .wstring(),
        main->Bars()->Band()));
    EXPECT_FALSE(::IsWindowEnabled(main->Bars()->DbBox()));
    // A pixel near the bar's corner, away from the buttons, serves as the background colour;
    // whatever differs from it counts as ink below.
    const COLORREF ground = ScreenPixel(tb, 1, 1);
    std::vector<std::vector<bool>> drawn; // each button's inked pixels
    for (const TBarButton& b : main->Bars()->Def(bar).buttons) {
        // Entries with id 0 and the database box are passed over, as no command picture is
        // expected of them.
        if (b.id == 0 || b.id == kDbBoxId) continue;
        SCOPED_TRACE(b.hint);
        RECT r{};
        ASSERT_TRUE(::SendMessageW(tb, TB_GETRECT, b.id, reinterpret_cast<LPARAM>(&r)));
        std::vector<bool> ink;
        // Samples 18 by 18 pixels, 324 in all, starting 2 in from the button's corner. The order
        // is the same for each button, so two pictures can be compared as plain vectors.
        for (int y = r.top + 2; y < r.top + 20; ++y)
            for (int x = r.left + 2; x < r.left + 20; ++x) ink.push_back(ScreenPixel(tb, x, y) != ground);
        EXPECT_GT(std::count(ink.begin(), ink.end(), true), 20) << "a picture";
        // Compares with the buttons before this one, so by the end of the loop each pair has been
        // compared once.
        for (const auto& other : drawn) EXPECT_NE(ink, other) << "a picture of its own";
        drawn.push_back(std::move(ink));
    }
}

TEST_F(TEditorFixture, AnOutsideChangeIsOfferedOnceAndTheRecentFilesKeepTheirOrder) {
    const std::wstring a = File("out.sql", "select 1;");
    TEditorFrame* f = main->OpenFile(a);
    ASSERT_NE(f, nullptr);
    const std::wstring b = File("other.sql", "select 2;");
    ASSERT_NE(main->OpenFile(b), nullptr);
    ASSERT_GE(main->MRU().size(), 2u);
    // The newest file stands first: other.sql was opened last and is at 0, out.sql has moved to 1.
    EXPECT_EQ(main->MRU()[0], main->Frame(1)->FileName());
    EXPECT_EQ(main->MRU()[1], f->FileName());

    // Changes the file as another program would and sets its time some minutes ahead. The second
    // change gets a later time than the first, so neither is missed because two writes fell into
    // the same tick of the clock.
    auto touch = [&](const char* bytes, int minutes) {
        std::ofstream(fs::path(a), std::ios::binary) << bytes;
        fs::last_write_time(fs::path(a), fs::file_time_type::clock::now() + std::chrono::minutes(minutes));
    };
    touch("select 10;", 1);
    asked.clear();
    answers = {IDNO};
    main->CheckFileChanges();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"The file has been changed outside editor."), std::wstring::npos);
    EXPECT_EQ(f->Text(), L"select 1;");
    main->CheckFileChanges();
    // Declining settles this version of the file, and the next check stays silent. Otherwise the
    // user would be asked again and again about a change already refused.
    EXPECT_EQ(asked.size(), 1u) << "the declined change is not offered again";
    touch("select 20;", 2);
    answers = {IDYES};
    main->CheckFileChanges();
    EXPECT_EQ(asked.size(), 2u) << "a later change is";
    EXPECT_EQ(f->Text(), L"select 20;");
}

TEST_F(TEditorFixture, APrintedPageCarriesItsFieldsAndTheFilePrinterWritesEveryPage) {
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "select " + std::to_string(i) + " from orders where order_id > 1000;\r\n";
    TEditorFrame* f = main->OpenFile(File("print.sql", text));
    ASSERT_NE(f, nullptr);
    TPrintContext ctx = TSyntEditMain::PrintContextOf(f);
    EXPECT_EQ(ctx.title.substr(0, 9), L"print.sql");
    TPrintSetup setup;
    // Tabs divide the line into left, middle and right. Two in a row leave the middle empty, so
    // the file name goes left and the page number right, where the ink is looked for below.
    setup.header = {L"#FILENAME#\t\tPage #page# of #pages#", L""};
    setup.footer = {L" ", L"#DBINFO#\t\t#FILEDIR#"};
    int pages = 0;
    // Draws page 1 at a width of 620 pixels and reports how many pages the text takes; the file
    // printer further down must arrive at the same number.
    HBITMAP bmp = RenderPagePicture(f->Master(), setup, ctx, 1, 620, &pages);
    ASSERT_NE(bmp, nullptr);
    EXPECT_GE(pages, 2) << "120 lines do not fit one page";
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    const std::wstring png =
        (fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" / "editors_printed_page.png")
            .wstring();
    // 297 to 210 is the shape of an A4 sheet, so 620 pixels of width give 620 * 297 / 210 = 876 of
    // height in whole numbers.
    EXPECT_TRUE(SavePng(png, dc, 620, 620 * 297 / 210));
    // Ink in the header's left (file name) and right (page) parts, in the text, and in the
    // footer's left (not connected); the margin stays white.
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (::GetPixel(dc, x, y) != RGB(255, 255, 255)) return true;
        return false;
    };
    // In whole numbers the margin is 620 * 5 / 82 = 37 pixels. The areas checked below are
    // measured from it and from the page height.
    const int h = 620 * 297 / 210, margin = 620 * 5 / 82; // half an inch of 8.27
    EXPECT_TRUE(inkIn(margin, margin, margin + 80, margin + 16)) << "FILENAME";
    EXPECT_TRUE(inkIn(620 - margin - 90, margin, 620 - margin, margin + 16)) << "Page 1 of n";
    EXPECT_TRUE(inkIn(margin, margin + 40, margin + 200, margin + 120)) << "the text";
    EXPECT_TRUE(inkIn(margin, h - margin - 16, margin + 100, h - margin)) << "DBINFO";
    EXPECT_FALSE(inkIn(0, 0, margin - 4, h)) << "the left margin";
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bmp);

    std::wstring error;
    const std::wstring base = (dir / "printed").wstring();
    EXPECT_EQ(PrintMemoToFiles(f->Master(), setup, ctx, base, error), pages) << error;
    for (int n = 1; n <= pages; ++n) {
        const fs::path emf = base + L"-" + std::to_wstring(n) + L".emf";
        ASSERT_TRUE(fs::exists(emf)) << emf;
        EXPECT_GT(fs::file_size(emf), 1000u);
        // An enhanced metafile has the signature " EMF" at byte 40 of its header, so these four
        // bytes tell it from a file that merely has the ending.
        EXPECT_EQ(BytesOf(emf).substr(40, 4), " EMF") << "an enhanced metafile";
    }
    // One page further there must be no file, or the printer would have written more pages than it
    // reported.
    EXPECT_FALSE(fs::exists(base + L"-" + std::to_wstring(pages + 1) + L".emf"));
}

// The Search menu runs the memo's own find: its dialog stays open beside the window and acts on
// the current document; F3, the memo's Find Next and the current-word commands go on with the
// same search, and a search that finds nothing says why in the program's box.
namespace {

// Answers the next prompt captioned caption with text and OK, from inside its modal loop.
std::wstring gPromptCaption, gPromptAnswer;
// The prompt runs its own message loop and holds up the test, and that loop also delivers this
// timer. While the dialog isn't there or isn't visible yet, the function returns with the timer
// running and tries again at the next tick.
void CALLBACK AnswerPrompt(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dlg = ::FindWindowW(nullptr, gPromptCaption.c_str());
    if (!dlg || !::IsWindowVisible(dlg)) return;
    ::KillTimer(nullptr, id);
    ::SetWindowTextW(ChildOf(dlg, L"edit"), gPromptAnswer.c_str());
    ::SendMessageW(ChildOf(dlg, L"button", L"OK"), BM_CLICK, 0, 0);
}
// Must be called before the command that opens the prompt, since that call doesn't return until
// the prompt is answered. The globals hold one caption and one answer, so one prompt can be
// waiting at a time.
void AnswerNextPrompt(const wchar_t* caption, const wchar_t* text) {
    gPromptCaption = caption;
    gPromptAnswer = text;
    ::SetTimer(nullptr, 0, 50, AnswerPrompt);
}

// Reads the memo's bytes with its tabs and line ends as they are. The buffer has one byte more for
// the closing zero, which is cut off again.
std::string MemoText(HWND memo) {
    std::string t(size_t(::SendMessageW(memo, SCI_GETLENGTH, 0, 0)) + 1, '\0');
    ::SendMessageW(memo, SCI_GETTEXT, t.size(), reinterpret_cast<LPARAM>(t.data()));
    t.pop_back();
    return t;
}

constexpr UINT cmAlignLinesId = 40053, cmReplaceTabsId = 40054, cmGotoLineId = 40055, cmMemo0Id = 40500;

} // namespace

// The Edit and Search menus' line commands: Align Lines at the token the user gives, Replace
// TABs over the whole text, Sort Lines, and Go to Line Number.
TEST_F(TEditorFixture, LineCommandsAlignReplaceTabsSortAndGoToALine) {
    TEditorFrame* f = main->Frame(0);
    HWND memo = f->Master();
    Type(f, "b = 1\r\nlong_name = 2\r\na\t= 3");
    ::SendMessageW(memo, SCI_SETEMPTYSELECTION, 0, 0);
    EXPECT_FALSE(main->CommandState(cmAlignLinesId).enabled) << "one line";
    ::SendMessageW(memo, SCI_SELECTALL, 0, 0);
    ASSERT_TRUE(main->CommandState(cmAlignLinesId).enabled);
    AnswerNextPrompt(L"Align by Token", L"=");
    ::SendMessageW(main->Handle(), WM_COMMAND, cmAlignLinesId, 0);
    // The longest name has 9 characters and a blank, so "=" goes behind 10 characters in each
    // line: "b" gets 9 blanks, and the third line has "a", a tab counted as one character, and 8
    // blanks.
    EXPECT_EQ(MemoText(memo), "b         = 1\r\nlong_name = 2\r\na\t        = 3");
    ::SendMessageW(memo, SCI_SETEMPTYSELECTION, 0, 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, cmReplaceTabsId, 0);
    const std::string untabbed = MemoText(memo);
    EXPECT_EQ(untabbed.find('\t'), std::string::npos) << untabbed;
    // Finds the last "a " and the one at the start of a line, 2 added for the line break. That
    // they are the same place shows that the third line now begins with "a" and a blank.
    EXPECT_EQ(untabbed.rfind("a "), untabbed.find("\r\na ") + 2) << "the tab became blanks";
    ::SendMessageW(memo, SCI_SELECTALL, 0, 0);
    ::SendMessageW(main->Handle(), WM_COMMAND, cmMemo0Id + (ecSortLinesAsc - 300), 0);
    const std::string sorted = MemoText(memo);
    // After sorting the order is a, b, long_name, so the line that was last now opens the text.
    EXPECT_EQ(sorted.rfind("a ", 0), 0u) << sorted;
    EXPECT_NE(sorted.find("\r\nb "), std::string::npos) << sorted;
    AnswerNextPrompt(L"Go to Line Number", L"3");
    ::SendMessageW(main->Handle(), WM_COMMAND, cmGotoLineId, 0);
    const LRESULT caret = ::SendMessageW(memo, SCI_GETCURRENTPOS, 0, 0);
    EXPECT_EQ(::SendMessageW(memo, SCI_LINEFROMPOSITION, WPARAM(caret), 0), 2);
    EXPECT_EQ(::SendMessageW(memo, SCI_POSITIONFROMLINE, 2, 0), caret) << "at the line's start";
}

// The status bar: a double click on the connection label asks the editor's target for its
// connection's colour, one on the state label opens the Task Manager through the editor.
TEST_F(TEditorFixture, StatusBarDoubleClicksReachTheConnectionAndTheTaskManager) {
    HWND memo = main->Frame(0)->Master();
    // A window procedure can't carry captured variables, so the record and the old procedure are
    // static. They outlive the test, which is why the record is cleared first.
    static std::vector<std::pair<UINT, WPARAM>> got;
    static WNDPROC old = nullptr;
    got.clear();
    old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            // Notes the two messages of interest and passes them on with the others, so the memo
            // behaves as usual.
            if (m == WM_APP_CONNSETTINGS || (m == WM_COMMAND && LOWORD(wp) == cmdTaskManager)) got.emplace_back(m, wp);
            return ::CallWindowProcW(old, w, m, wp, lp);
        })));
    HWND status = ::FindWindowExW(main->Handle(), nullptr, STATUSCLASSNAMEW, nullptr);
    ASSERT_NE(status, nullptr);
    // The notification is built by hand, as the status bar would send it for a double click, which
    // spares the test from finding the parts on the screen.
    NMMOUSE nm{};
    nm.hdr.hwndFrom = status;
    nm.hdr.idFrom = UINT_PTR(::GetDlgCtrlID(status));
    nm.hdr.code = UINT(NM_DBLCLK);
    // Part 5 leads to the connection message and part 3 to the Task Manager command, in this order
    // in the record; part 0 must add nothing.
    for (DWORD_PTR part : {DWORD_PTR(5), DWORD_PTR(3), DWORD_PTR(0)}) {
        nm.dwItemSpec = part;
        ::SendMessageW(main->Handle(), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    ::SetWindowLongPtrW(memo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_APP_CONNSETTINGS, 1}, {WM_COMMAND, cmdTaskManager}}))
        << "the position label does nothing";
}

TEST_F(TEditorFixture, TheSearchMenusFindIsTheMemosFind) {
    TEditorFrame* f = main->Frame(0);
    // The first line takes 24 characters with its break. "from" is therefore at 10 and 34, "id" at
    // 7, "ID" at 31, and the second "select" at 24.
    Type(f, "select id from orders;\r\nselect ID from order_items;\r\n");
    HWND m = f->Master();
    const auto sel = [&] {
        return std::make_pair(int(::SendMessageW(m, SCI_GETSELECTIONSTART, 0, 0)),
                              int(::SendMessageW(m, SCI_GETSELECTIONEND, 0, 0)));
    };
    const auto command = [&](UINT id) { ::SendMessageW(main->Handle(), WM_COMMAND, id, 0); };
    // An earlier test's search would otherwise set the case or direction used here.
    LastMemoSearch() = {};
    ::SendMessageW(m, SCI_SETSEL, 10, 14); // "from": the dialog opens with it
    command(cmFindId);
    HWND dlg = MemoSearchWindow();
    ASSERT_TRUE(dlg) << "the dialog stays open";
    EXPECT_EQ(::GetWindow(dlg, GW_OWNER), main->Handle());
    HWND edit = ChildOf(dlg, L"edit", nullptr);
    ASSERT_TRUE(edit);
    wchar_t text[64] = {};
    ::GetWindowTextW(edit, text, 64);
    EXPECT_STREQ(text, L"from");
    ::SendMessageW(ChildOf(dlg, nullptr, L"&Find"), BM_CLICK, 0, 0);
    EXPECT_EQ(sel(), std::make_pair(34, 38)) << "the next one, not the selected one again";
    EXPECT_TRUE(MemoSearchWindow()) << "still open after a search";
    asked.clear();
    command(cmFindAgainId); // F3
    // The second "from" is the last one, so going on finds nothing more, and the box tells this
    // from a text that was never found.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"Find reached the end of scope.");
    ::SendMessageW(m, SCI_GOTOPOS, 0, 0);
    EXPECT_TRUE(ExecMemoCommand(m, ecFindNext)) << "the memo's Find Next goes on with the menu's search";
    EXPECT_EQ(sel(), std::make_pair(10, 14));

    // Case sensitive, set in the dialog, holds for F3 too.
    ::SetWindowTextW(edit, L"ID");
    ::SendMessageW(ChildOf(dlg, nullptr, L"&Case sensitive"), BM_CLICK, 0, 0);
    ::SendMessageW(m, SCI_GOTOPOS, 0, 0);
    ::SendMessageW(ChildOf(dlg, nullptr, L"&Find"), BM_CLICK, 0, 0);
    // Searching "ID" from the start with case on skips "id" at 7 and stops at 31.
    EXPECT_EQ(sel(), std::make_pair(31, 33));
    EXPECT_TRUE(LastMemoSearch().matchCase);
    ::SendMessageW(m, SCI_GOTOPOS, 0, 0);
    command(cmFindAgainId);
    EXPECT_EQ(sel(), std::make_pair(31, 33));
    // and for the incremental search (Ctrl+E), which takes the dialog's case and direction.
    ::SendMessageW(m, SCI_GOTOPOS, 0, 0);
    command(cmIncSearchId);
    for (const wchar_t c : {L'I', L'D'}) ::SendMessageW(m, WM_CHAR, c, 0);
    // Capitals are typed on purpose: with case ignored the match would be 7 to 9 in the first
    // line.
    EXPECT_EQ(sel(), std::make_pair(31, 33)) << "not the \"id\" of the first line";
    ::SendMessageW(m, WM_KEYDOWN, VK_ESCAPE, 0);
    ::SetWindowTextW(edit, L"delete");
    asked.clear();
    ::SendMessageW(ChildOf(dlg, nullptr, L"&Find"), BM_CLICK, 0, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"Search string 'delete' not found.");
    ::SendMessageW(ChildOf(dlg, nullptr, L"Cancel"), BM_CLICK, 0, 0);
    EXPECT_FALSE(MemoSearchWindow());
    EXPECT_TRUE(ExecMemoCommand(m, ecFind)) << "the memo popup's Find";
    EXPECT_TRUE(MemoSearchWindow()) << "the same dialog, not a modal one of its own";
    CloseMemoSearchWindow();

    // The word at the caret, next and prior; whole words only ("order" is not "order_items").
    ::SendMessageW(m, SCI_GOTOPOS, 2, 0);
    command(cmWordNextId);
    // The caret at 2 is inside the first "select"; the search goes past this word itself to the
    // next one at 24.
    EXPECT_EQ(sel(), std::make_pair(24, 30)) << "the second \"select\"";
    command(cmWordPriorId);
    EXPECT_EQ(sel(), std::make_pair(0, 6));

    // Replace All in the replace dialog: every match, one undo step.
    ::SendMessageW(m, SCI_GOTOPOS, 0, 0);
    command(cmReplaceId);
    dlg = MemoSearchWindow();
    ASSERT_TRUE(dlg);
    // The controls come in creation order, so the text to find is at 0 and the replacement at 1.
    const std::vector<HWND> edits = ChildrenOf(dlg, L"edit", nullptr);
    ASSERT_EQ(edits.size(), 2u) << "the text to find and its replacement";
    ::SetWindowTextW(edits[0], L"select");
    HWND with = edits[1];
    ::SetWindowTextW(with, L"SELECT");
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng(
        (fs::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "build" / "editors_replace_dialog.png")
            .wstring(),
        dlg));
    ::SendMessageW(ChildOf(dlg, nullptr, L"&Case sensitive"), BM_CLICK, 0, 0);    // off again
    ::SendMessageW(ChildOf(dlg, nullptr, L"&Prompt on replace"), BM_CLICK, 0, 0); // no questions
    ::SendMessageW(ChildOf(dlg, nullptr, L"Replace &All"), BM_CLICK, 0, 0);
    EXPECT_EQ(f->Text(), L"SELECT id from orders;\r\nSELECT ID from order_items;\r\n");
    ::SendMessageW(m, SCI_UNDO, 0, 0);
    // A single undo brings both lines back, so the two replacements form one step.
    EXPECT_EQ(f->Text(), L"select id from orders;\r\nselect ID from order_items;\r\n");
    // The newest text stands first, and one used several times, such as "ID", is listed once.
    EXPECT_EQ(MemoFindHistory(), (std::vector<std::wstring>{L"select", L"delete", L"ID", L"from"}));
    EXPECT_EQ(MemoReplaceHistory(), std::vector<std::wstring>{L"SELECT"});
    EXPECT_EQ(::SendMessageW(ChildOf(dlg, L"combobox", nullptr), CB_GETCOUNT, 0, 0), 4) << "the list to pick from";
    CloseMemoSearchWindow();
}

// The find dialog's history and text last from one run to the next, whatever they hold.
TEST_F(TEditorFixture, TheFindHistoryIsKeptForTheNextRun) {
    const std::wstring ini = (dir / "Scrivlet.ini").wstring();
    main.reset();
    // The histories belong to the process, so what earlier tests searched for is removed before
    // this run's entries are checked.
    MemoFindHistory().clear();
    MemoReplaceHistory().clear();
    main = std::make_unique<TSyntEditMain>(ini);
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    Type(main->Frame(0), "select a|b from t");
    main->Frame(0)->SetModified(false);
    ::SendMessageW(main->Handle(), WM_COMMAND, cmReplaceId, 0);
    HWND dlg = MemoSearchWindow();
    ASSERT_TRUE(dlg);
    const std::vector<HWND> edits = ChildrenOf(dlg, L"edit", nullptr);
    ASSERT_EQ(edits.size(), 2u);
    ::SetWindowTextW(edits[0], L"a|b");
    ::SetWindowTextW(edits[1], L"C:\\x");
    ::SendMessageW(ChildOf(dlg, nullptr, L"&Prompt on replace"), BM_CLICK, 0, 0);
    ::SendMessageW(ChildOf(dlg, nullptr, L"Replace &All"), BM_CLICK, 0, 0);
    // Replace All has changed the text, so the modified state is cleared once more before the
    // close.
    main->Frame(0)->SetModified(false);
    ::SendMessageW(main->Handle(), WM_CLOSE, 0, 0);
    MSG msg;
    // Removes the WM_QUIT left by the close, so that the second window's messages can be pumped.
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
    main.reset();
    // The "|" inside the text is stored with a backslash before it, so it comes back as part of
    // one entry and doesn't split it in two.
    EXPECT_NE(BytesOf(ini).find("SyntFindDialog.EncHistory=a\\|b"), std::string::npos) << BytesOf(ini);

    // Emptied so that what the second window shows must have been read from the file.
    MemoFindHistory().clear();
    MemoReplaceHistory().clear();
    LastMemoSearch() = {};
    main = std::make_unique<TSyntEditMain>(ini);
    ASSERT_TRUE(main->Show({}, SW_SHOWNOACTIVATE));
    PumpQueued();
    EXPECT_EQ(MemoFindHistory(), std::vector<std::wstring>{L"a|b"});
    // The replacement has a backslash of its own, which must come back single in spite of the
    // escaping.
    EXPECT_EQ(MemoReplaceHistory(), std::vector<std::wstring>{L"C:\\x"});
    EXPECT_EQ(LastMemoSearch().text, L"a|b") << "F3 goes on with it";
    CloseMemoSearchWindow();
}

TEST(SingleInstance, ASecondInstanceHandsOverAndTheInactiveOneRefuses) {
    std::wstring got;
    TecSingleInstance first(L"QvTestInstance", siAllParams, [&](const std::wstring& s) {
        got = s;
        return true;
    });
    // False means that no running instance took the arguments over, so this one stays and is ready
    // to receive.
    ASSERT_FALSE(first.Loaded(true, {}));
    // Has no handler because it only sends; the text arrives in the handler of the first instance.
    TecSingleInstance second(L"QvTestInstance", siAllParams, nullptr);
    EXPECT_TRUE(second.HandOver({L"a.sql", L"C:\\b c.sql"}));
    // The arguments are quoted and joined with semicolons, so the blank in the second path doesn't
    // split it.
    EXPECT_EQ(got, L"\"a.sql\";\"C:\\b c.sql\"");
    EXPECT_EQ(SplitHandedOver(got), (std::vector<std::wstring>{L"a.sql", L"C:\\b c.sql"}));
    // Arguments far beyond an atom's 255 characters, and names outside the ANSI code page, arrive whole.
    std::vector<std::wstring> many;
    // Each path has at least 30 characters, so forty of them pass 1000 easily, even without quotes
    // and separators.
    for (int i = 0; i < 40; ++i) many.push_back(L"C:\\Projects\\Отчёт " + std::to_wstring(i) + L"\\script.sql");
    EXPECT_TRUE(second.HandOver(many));
    EXPECT_GT(got.size(), 1000u);
    EXPECT_EQ(SplitHandedOver(got), many);
    // A value that can't arrive by itself: an empty got afterwards shows that the handler was
    // called with an empty text and not left out.
    got = L"-";
    EXPECT_TRUE(second.HandOver({})) << "without arguments the text is empty, and still accepted";
    EXPECT_EQ(got, L"");
    first.SetActive(false);
    EXPECT_FALSE(second.HandOver({L"x"})) << "an inactive instance answers 0: the second one starts";
    TecSingleInstance refusing(L"QvTestRefuse", siAllParams, [](const std::wstring&) { return false; });
    ASSERT_FALSE(refusing.Loaded(true, {}));
    TecSingleInstance third(L"QvTestRefuse", siAllParams, nullptr);
    // The handler's false travels back to the sender, so a running instance can turn the arguments
    // down even though it was found and is active.
    EXPECT_FALSE(third.HandOver({L"x"}));
}

} // namespace
