#include <gtest/gtest.h>

#include "foundation/CommandTable.h"
#include "foundation/MySysUtilsEx.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "editors/CloseRules.h"
#include "editors/DocFile.h"
#include "editors/EditorRules.h"
#include "editors/EditorSettings.h"
#include "foundation/TextCodec.h"

using namespace qv;

// The switch is matched in either case, and quotes are stripped only if the text begins with one.
// In the plans, a connection holds for the files after it, "-r" becomes a step of its own, and
// "qv:trace=5" and "-x" yield no step.
TEST(EditorCommandLine, TitleSwitchAndPlan) {
    std::wstring t;
    EXPECT_TRUE(TitleSwitch(L"-TN:\"My Title\"", t));
    EXPECT_EQ(t, L"My Title");
    EXPECT_TRUE(TitleSwitch(L"-tn:Plain\"", t));
    EXPECT_EQ(t, L"Plain\"") << "a text that does not begin with a quote is taken whole";
    EXPECT_FALSE(TitleSwitch(L"-c:x", t));

    using A = TCmdAction;
    // A connection before two files applies to both; between them, to the second only.
    EXPECT_EQ(PlanCommandLine({L"-c:Demo", L"a.sql", L"b.sql"}),
              (std::vector<A>{{A::caOpen, L"a.sql", L"Demo"}, {A::caOpen, L"b.sql", L"Demo"}}));
    EXPECT_EQ(PlanCommandLine({L"a.sql", L"-C:Demo", L"b.sql"}),
              (std::vector<A>{{A::caOpen, L"a.sql", L""}, {A::caOpen, L"b.sql", L"Demo"}}));
    // "-r" after a file leaves that file editable: the step comes after it.
    EXPECT_EQ(PlanCommandLine({L"a.sql", L"-R", L"qv:trace=5", L"-x", L"b.sql"}),
              (std::vector<A>{{A::caOpen, L"a.sql", L""}, {A::caReadOnly, L"", L""}, {A::caOpen, L"b.sql", L""}}));
}

// With siAllParams each parameter is quoted and joined by semicolons, and SplitHandedOver takes
// that form apart again. The quotes are what let a path such as C:\x;y.sql pass as one parameter.
TEST(EditorCommandLine, SecondInstanceHandOver) {
    EXPECT_EQ(InstanceParamText({L"a", L"b"}, siAllParams), L"\"a\";\"b\"");
    EXPECT_EQ(InstanceParamText({L"a", L"b"}, siFirstParam), L"a");
    EXPECT_EQ(InstanceParamText({}, siAllParams), L"");
    EXPECT_EQ(InstanceParamText({L"a"}, siNone), L"");
    EXPECT_EQ(SplitHandedOver(L"\"C:\\x;y.sql\";\"-c:Demo\";\"b.sql\""),
              (std::vector<std::wstring>{L"C:\\x;y.sql", L"-c:Demo", L"b.sql"}));
    EXPECT_TRUE(SplitHandedOver(L"").empty());
}

TEST(EditorDocuments, NamesAndTitles) {
    EXPECT_EQ(NewDocumentName({}), L"SQLQuery1.sql");
    // Numbers 1 and 3 are taken, so the gap at 2 is used. "sqlquery1.SQL" counts as taken although
    // its case differs.
    EXPECT_EQ(NewDocumentName({L"sqlquery1.SQL", L"SQLQuery3.sql"}), L"SQLQuery2.sql");
    EXPECT_TRUE(IsNewDocumentName(L"SQLQuery1.sql"));
    EXPECT_FALSE(IsNewDocumentName(L"C:\\w\\a.sql"));

    EXPECT_EQ(DocTitle(L"SQLQuery1.sql", TConnInfo(), false).title, L"SQLQuery1.sql - Not connected");
    EXPECT_EQ(DocTitle(L"", TConnInfo(), false).title, L"Untitled - Not connected");
    // The last argument marks the document as modified, which puts the asterisk in the title. The
    // title has the bare file name, while the hint has the full path.
    const TDocTitle t = DocTitle(L"C:\\w\\a.sql", TConnInfo::Parse(L"connected=1;server=srv;username=bob"), true);
    EXPECT_EQ(t.title, L"*a.sql - srv - bob");
    EXPECT_EQ(t.hint, L"C:\\w\\a.sql\r\nServer: srv\r\nUser: bob");
}

// The form grows with the time: 90 seconds give minutes and seconds, 3 * 3600 + 300 gives
// 03:05:00, and 49 hours are 2 * 24 + 1, so "2 days 01:00:00".
TEST(EditorDocuments, ExecTime) {
    const std::pair<long long, const wchar_t*> cases[] = {{0, L""},
                                                          {5, L"5 sec"},
                                                          {90, L"01:30"},
                                                          {3 * 3600 + 300, L"03:05:00"},
                                                          {86400, L"00:00:00"},
                                                          {26 * 3600, L"1 day 02:00:00"},
                                                          {49 * 3600, L"2 days 01:00:00"}};
    for (const auto& [s, want] : cases) EXPECT_EQ(ExecTimeText(s), want) << s;
}

TEST(EditorStatus, ConnectionLabels) {
    auto bright = [](std::int32_t c) { return c == 0xFFFFFF ? 255 : 0; };
    TStatusConn st = StatusFromConnInfo(
        TConnInfo::Parse(L"connected=1;dbtype=9;server=srv;database=noDb;username=u;sessionid=7;hilicolour=1"), bright);
    EXPECT_EQ(st.server, L"srv") << "without server_sb the server is shown";
    EXPECT_EQ(st.database, L"");
    EXPECT_EQ(st.user, L"u (7)");
    EXPECT_EQ(st.dbType, 9);
    EXPECT_TRUE(st.whiteText) << "a dark colour gets white text";
    st = StatusFromConnInfo(TConnInfo::Parse(L"connected=1;server_sb=Shown;server=srv;hilicolour=16777215"), bright);
    EXPECT_EQ(st.server, L"Shown");
    EXPECT_FALSE(st.whiteText);
    // The server is given but connected is 0, so the label stays empty: the connected flag
    // decides, not the presence of a name.
    st = StatusFromConnInfo(TConnInfo::Parse(L"connected=0;dbtype=2;server=srv"), bright);
    EXPECT_FALSE(st.connected);
    EXPECT_EQ(st.server, L"");
    EXPECT_EQ(StatusFromConnInfo(TConnInfo(), bright).dbType, -1);
}

// A command's state comes from the target's answer r and from what the document is running. The
// table first varies r with nothing running, then keeps r at 1 and varies the command and the
// execution state.
TEST(EditorCommands, ButtonStates) {
    struct Case {
        std::intptr_t r;
        uint32_t cmd;
        TExecState st;
        TCmdState want;
    };
    // With r at 1 the running work can still overrule the target: cmdConnect is off during an
    // execution, and cmdCancelExecution is on while executing but off once the cancel is under
    // way. A syntax check blocks cmdCheckSyntax but not cmdRefreshCache.
    const Case cases[] = {
        {9, cmdFormat, estNone, {true, true}},
        {4, cmdFormat, estNone, {false, false}},
        {0, cmdFormat, estNone, {false, false}},
        {1, cmdConnect, estExecute, {false, false}},
        {1, cmdRefreshCache, estSynCheck, {true, false}},
        {1, cmdCancelExecution, estExecute, {true, false}},
        {1, cmdCancelExecution, estCancel, {false, false}},
        {1, cmdCancelExecution, estNone, {false, false}},
        {1, cmdCheckSyntax, estSynCheck, {false, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(TargetCommandState(c.r, c.cmd, c.st), c.want) << c.r << " " << c.cmd;
    // Here 0 means available, whereas TargetCommandState turns 0 into a command that is off. The
    // value 2 switches the command off, and 8 sets the second flag as well.
    EXPECT_EQ(AppCommandState(0), (TCmdState{true, false}));
    EXPECT_EQ(AppCommandState(2), (TCmdState{false, false}));
    EXPECT_EQ(AppCommandState(8), (TCmdState{true, true}));
}

namespace {

// Documents as a table: a save may fail (the file read-only, the dialog cancelled).
struct TDocs final : TCloseHost {
    // The tests fill this by position: {true, true} is a modified document whose save fails, and
    // {false, false, estExecute} is an unmodified one that is running.
    struct Doc {
        bool modified;
        bool saveFails = false;
        TExecState st = estNone;
        bool closed = false, cancelled = false;
    };
    std::vector<Doc> docs;
    // One queue serves both questions, about cancelling an execution and about saving, in the
    // order they are asked. It must hold an answer for each question the rule will ask, as the
    // index is not checked.
    std::vector<TAskAnswer> answers;
    // Both the number of questions so far and the index of the next answer, so a test that reuses
    // the object sets it back to 0.
    int asked = 0;
    bool refuse = false;
    int Count() override { return static_cast<int>(docs.size()); }
    bool Modified(int i) override { return docs[size_t(i)].modified; }
    TExecState ExecState(int i) override { return docs[size_t(i)].st; }
    TAskAnswer AskCancelExec(int) override { return answers[size_t(asked++)]; }
    void CancelExec(int i) override { docs[size_t(i)].cancelled = true; }
    bool DocManagerRefuses() override { return refuse; }
    TAskAnswer AskSave(int, bool) override { return answers[size_t(asked++)]; }
    // A failed save is not reported. The caller can notice it only because Modified still returns
    // true afterwards.
    void Save(int i) override {
        if (!docs[size_t(i)].saveFails) docs[size_t(i)].modified = false;
    }
    // A document that is still modified does not become closed, so a test can tell a close after a
    // save from one without.
    void Close(int i) override { docs[size_t(i)].closed = !docs[size_t(i)].modified; }
};

} // namespace

// Each block runs EditorCloseQuery on a fresh set of documents. In the first, documents 0 and 1
// are both answered aaYes, but the save of 1 fails, so the query returns false after two questions
// and the third answer is left unused.
TEST(EditorClose, StillModifiedAfterSaveRefusesTheClose) {
    TDocs d;
    d.docs = {{true}, {true, true}, {true}};
    d.answers = {aaYes, aaYes, aaYes};
    EXPECT_FALSE(EditorCloseQuery(d)) << "the second document could not be saved";
    EXPECT_EQ(d.asked, 2) << "the close stops at the document that stayed modified";

    // aaYesToAll is asked for once, at document 0. Document 1 is unmodified and needs nothing, and
    // document 2 is saved without a question.
    TDocs ok;
    ok.docs = {{true}, {false}, {true}};
    ok.answers = {aaYesToAll};
    EXPECT_TRUE(EditorCloseQuery(ok));
    EXPECT_EQ(ok.asked, 1);
    EXPECT_FALSE(ok.docs[2].modified);

    // aaNoToAll lets the close go on although both documents stay modified; one answer covers them
    // both.
    TDocs noAll;
    noAll.docs = {{true}, {true}};
    noAll.answers = {aaNoToAll};
    EXPECT_TRUE(EditorCloseQuery(noAll));

    TDocs running;
    running.docs = {{false, false, estExecute}, {false, false, estSynCheck}};
    running.answers = {aaCancel};
    EXPECT_FALSE(EditorCloseQuery(running));
    EXPECT_TRUE(running.docs[1].cancelled == false) << "the close was refused before the next document";
    // The second run starts with the answers from the beginning. One aaYes is queued, yet both
    // documents end up cancelled, so the second gets no question of its own.
    running.asked = 0;
    running.answers = {aaYes};
    EXPECT_TRUE(EditorCloseQuery(running));
    EXPECT_TRUE(running.docs[0].cancelled && running.docs[1].cancelled);

    // Nothing is modified or running here, so the refusal can come only from the document manager.
    TDocs mgr;
    mgr.docs = {{false}};
    mgr.refuse = true;
    EXPECT_FALSE(EditorCloseQuery(mgr));
}

// CloseAllDocuments also closes what it has dealt with, unlike EditorCloseQuery. With aaYesToAll
// one question is enough to save and close three documents.
TEST(EditorClose, CloseAll) {
    TDocs d;
    d.docs = {{true}, {true}, {true}};
    d.answers = {aaYesToAll};
    EXPECT_TRUE(CloseAllDocuments(d));
    EXPECT_EQ(d.asked, 1);
    for (auto& doc : d.docs) EXPECT_TRUE(doc.closed);

    // After aaCancel the call returns false. TDocs does not mark a modified document as closed, so
    // for the one answered aaNo the test looks at its modified flag: it must not have been saved.
    TDocs c;
    c.docs = {{true}, {true}, {true}};
    c.answers = {aaNo, aaCancel};
    EXPECT_FALSE(CloseAllDocuments(c));
    EXPECT_FALSE(c.docs[0].closed);
    EXPECT_FALSE(c.docs[1].closed);
    EXPECT_EQ(c.docs[2].modified, true) << "the last one, answered No, closes unsaved by its window";
}

// Each case is read by two routes, to wide text and to UTF-8, and written back to the very same
// bytes. In memory the breaks are CR LF throughout, so the format field has to carry what the file
// used.
TEST(EditorFiles, EncodingsAndLineFormatsRoundTrip) {
    struct Case {
        std::string bytes;
        TTextCoding coding;
        TLineFormat format;
        std::wstring text;
    };
    // Without a byte order mark, valid UTF-8 beyond ASCII gives tcUtf8, while pure ASCII or an
    // invalid sequence gives tcAnsi. Text with no break has the format lfDefault. The UTF-16
    // samples pass their length, as they hold zero bytes: 8 is the mark plus three units of two
    // bytes. The first of them is split after \xFE because a following "a" would be read as part
    // of the hex escape.
    const Case cases[] = {
        {"\xEF\xBB\xBFselect '\xC3\xA4'\nx", tcUtf8, lfUnix, L"select '\u00E4'\r\nx"},
        {"select '\xC3\xA4'\r\nx", tcUtf8, lfWindows, L"select '\u00E4'\r\nx"},
        {std::string("\xFF\xFE"
                     "a\0\r\0b\0",
                     8),
         tcUnicode, lfMac, L"a\r\nb"},
        {std::string("\xFE\xFF\0a\0\n", 6), tcSwappedUnicode, lfUnix, L"a\r\n"},
        {"plain\r\n", tcAnsi, lfWindows, L"plain\r\n"},
        {"caf\xE9", tcAnsi, lfDefault, L"caf\u00E9"},
        {"\r\n\xE2\x82\xAC\r\n", tcUtf8, lfWindows, L"\r\n\u20AC\r\n"},
        {"a\r", tcAnsi, lfMac, L"a\r\n"},
    };
    for (const Case& c : cases) {
        const TDocText d = DecodeDocBytes(c.bytes);
        EXPECT_EQ(d.coding, c.coding) << c.bytes;
        EXPECT_EQ(d.format, c.format) << c.bytes;
        EXPECT_EQ(d.text, c.text) << c.bytes;
        // Starts as true, so the check below also proves that EncodeDocText resets it.
        bool lossy = true;
        EXPECT_EQ(EncodeDocText(d, lossy), c.bytes) << "written back as it was read";
        EXPECT_FALSE(lossy);
        // The memo's UTF-8 form: the same decision, the same text.
        std::string utf8;
        TDocText u = DecodeDocBytesUtf8(c.bytes, utf8);
        EXPECT_EQ(u.coding, c.coding) << c.bytes;
        EXPECT_EQ(u.format, c.format) << c.bytes;
        EXPECT_EQ(u.bom, d.bom) << c.bytes;
        EXPECT_TRUE(u.text.empty());
        EXPECT_EQ(utf8, EncodeUtf8(c.text)) << c.bytes;
        // The UTF-8 route leaves the wide text empty. Filling it in from the UTF-8 shows that the
        // coding, format and mark it returned are enough to restore the file.
        u.text = DecodeUtf8(utf8);
        EXPECT_EQ(EncodeDocText(u, lossy), c.bytes) << "written back as it was read";
    }
    // Breaks of every kind mixed, next to each other and at both ends: each becomes one CR LF,
    // and the first one tells the format.
    std::string utf8;
    EXPECT_EQ(DecodeDocBytesUtf8("\ra\nb\r\n\rc\n\n\r\r\nd\n", utf8).format, lfMac);
    // After the "c" come LF, LF, CR and CR LF, which make four breaks: a CR pairs only with an LF
    // right after it, so the CR before CR LF stands alone.
    EXPECT_EQ(utf8, "\r\na\r\nb\r\n\r\nc\r\n\r\n\r\n\r\nd\r\n");
    // LF followed by CR is two breaks, not a pair, hence the empty line between x and y.
    EXPECT_EQ(DecodeDocBytes("x\n\ry\r").text, L"x\r\n\r\ny\r\n");
}

// A large file is checked and converted in parts on several threads: the parts end after an LF,
// so breaks of every kind, UTF-8 sequences and an invalid byte anywhere come out as in the
// whole-text conversion.
TEST(EditorFiles, LargeFilesConvertAsTheWholeTextDoes) {
    std::string big;
    const char* const pieces[] = {"select 1\r\n", "x\n", "\r", "M\xC3\xBCller ", "\r\r\n", "\xF0\x9F\x98\x80\n", "abc"};
    // The 7 * i part drops out of the remainder, so the index is i / 3 modulo 7: each piece comes
    // three times in a row and the pattern starts again at i = 21. The text grows to at least 17
    // MiB, with breaks and multi-byte characters spread all through it.
    for (std::size_t i = 0; big.size() < (17u << 20); ++i) big += pieces[(i * 7 + i / 3) % 7];
    // The "ascii" case is one line of 17 MiB, with no LF to end a part at until the very end. In
    // the last case \xC3 is followed by "(", which is not valid UTF-8, so a single bad byte near
    // the end must turn the whole file into tcAnsi.
    struct TCase {
        const char* name;
        std::string bytes;
        TTextCoding coding;
    } cases[] = {
        {"mixed", big, tcUtf8},
        {"ascii", std::string(17u << 20, 'a') + "\nb\r\n", tcAnsi},
        {"bom", "\xEF\xBB\xBF" + big, tcUtf8},
        {"invalid near the end", big + "\n\xC3(\n", tcAnsi},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string utf8;
        // The room asked for the text while it is made: its size, on the caller's thread (the memo's).
        std::size_t told = 0;
        std::thread::id on;
        const TDocText u = DecodeDocBytesUtf8(c.bytes, utf8, 0, [&](std::size_t n) {
            told = n;
            on = std::this_thread::get_id();
        });
        // The size announced has to be the final one, after lone CR and LF have grown to CR LF,
        // since the caller makes room by it.
        EXPECT_EQ(told, utf8.size());
        EXPECT_EQ(on, std::this_thread::get_id());
        const TDocText d = DecodeDocBytes(c.bytes);
        EXPECT_EQ(u.coding, c.coding);
        EXPECT_EQ(u.coding, d.coding);
        EXPECT_EQ(u.format, d.format);
        EXPECT_EQ(u.bom, d.bom);
        // Compared inside EXPECT_TRUE, so a failure does not print two texts of 17 MiB.
        EXPECT_TRUE(utf8 == EncodeUtf8(d.text)) << "the texts differ";
    }
}

// U+0416 has no byte in the ANSI form used here, so the save must refuse before it touches the
// file and name UTF-8 in its message. The same text then saves as tcUnicode, which shows that the
// coding was the only obstacle.
TEST(EditorFiles, AnsiThatCannotHoldTheTextIsNotWritten) {
    const auto file = std::filesystem::temp_directory_path() / "qv_editor_ansi.sql";
    { std::ofstream(file, std::ios::binary) << "old"; }
    TDocText d;
    d.coding = tcAnsi;
    d.text = L"select N'\u0416'";
    std::wstring error;
    EXPECT_FALSE(SaveDocFile(file.wstring(), d, error));
    EXPECT_NE(error.find(L"UTF-8"), std::wstring::npos);
    TDocText back;
    ASSERT_TRUE(LoadDocFile(file.wstring(), back, error));
    EXPECT_EQ(back.text, L"old") << "the file stays as it was";
    d.coding = tcUnicode;
    EXPECT_TRUE(SaveDocFile(file.wstring(), d, error));
    ASSERT_TRUE(LoadDocFile(file.wstring(), back, error));
    EXPECT_EQ(back.text, d.text);
    EXPECT_EQ(back.coding, tcUnicode);
    std::filesystem::remove(file);
    // The file has just been removed, so this checks that loading a missing file returns false.
    EXPECT_FALSE(LoadDocFile(file.wstring(), back, error));
}

// A save the disk refuses is a failure that names the file, and what was there stays.
TEST(EditorFiles, ASaveWhoseWriteFailsSaysSoAndKeepsTheFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "qv_editor_fail";
    // Clears what an interrupted earlier run may have left, so the test starts from an empty
    // folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path locked = dir / "locked.sql";
    { std::ofstream(locked, std::ios::binary) << "old"; }
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    TDocText d;
    d.coding = tcUtf8;
    d.text = L"select 1";
    // Two ways for a write to fail: a file that exists but is read-only, and a new file in a
    // folder that does not exist.
    for (const fs::path& target : {locked, dir / "no-such-folder" / "new.sql"}) {
        SCOPED_TRACE(target.string());
        // Declared inside the loop, so the second target cannot pass on the message left by the
        // first.
        std::wstring error;
        EXPECT_FALSE(SaveDocFile(target.wstring(), d, error));
        EXPECT_NE(error.find(L"Cannot save file " + target.wstring()), std::wstring::npos) << EncodeUtf8(error);
    }
    std::ifstream in(locked, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    // The stream is closed and the write permission given back before the folder is removed,
    // because Windows does not delete a file that is open this way or read-only.
    in.close();
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    fs::remove_all(dir);
}

// The line without an equals sign is passed over and the keys around it are still read. A missing
// key gives the caller's default, here 7 for Top.
TEST(EditorSettingsFile, KeysMruAndScreen) {
    TEditorSettings s;
    s.Parse("[Scrivlet]\r\nMDIView=1\r\nbroken line\r\nMRU=C:\\a.sql|C:\\b.sql\r\n");
    EXPECT_EQ(s.GetInt(L"MDIView", 0), 1);
    EXPECT_EQ(s.GetInt(L"Top", 7), 7);
    EXPECT_EQ(s.GetList(L"MRU"), (std::vector<std::wstring>{L"C:\\a.sql", L"C:\\b.sql"}));
    // If the break were written as it is, the second half would be read back as a MDIView key with
    // the value 0; the 1 below shows that it is not.
    s.Set(L"Language", L"a\r\nMDIView=0");
    TEditorSettings back;
    back.Parse(s.Text());
    EXPECT_EQ(back.GetInt(L"MDIView", 0), 1) << "a line break in a value makes no key";

    // Search texts keep every character through the file; a second line would be a second key.
    const std::vector<std::wstring> texts{L"a|b", L"C:\\tmp\\", L"\\|", L"x = 1", L"two\r\nlines", L""};
    s.SetTexts(L"SyntFindDialog.EncHistory", texts);
    back.Parse(s.Text());
    // Four of the six texts return: the one with a line break and the empty one are left out. The
    // bar also separates the entries, so "a|b", a trailing backslash and a backslash before a bar
    // each test that the separator is told apart from the text.
    EXPECT_EQ(back.GetTexts(L"SyntFindDialog.EncHistory"),
              (std::vector<std::wstring>{L"a|b", L"C:\\tmp\\", L"\\|", L"x = 1"}));
    EXPECT_EQ(back.GetTexts(L"Missing"), std::vector<std::wstring>{});

    std::vector<std::wstring> mru;
    // The newest name goes to the front and the list stops at ten, so after f0 to f11 it holds f11
    // down to f2. Adding F3 then replaces f3, as case is ignored, and the size stays at 10.
    for (int i = 0; i < 12; ++i) mru = AddToMru(mru, L"f" + std::to_wstring(i));
    mru = AddToMru(mru, L"F3");
    EXPECT_EQ(mru.size(), 10u);
    EXPECT_EQ(mru[0], L"F3");
    EXPECT_EQ(std::count_if(mru.begin(), mru.end(), [](auto& m) { return m == L"f3"; }), 0);

    // The box is moved left until it fits: 2560 - 800 = 1760. The second box is larger than the
    // screen, so it is cut to 1280 by 1024 and put at 0, 0.
    EXPECT_EQ(KeepOnScreen({3000, 10, 800, 600}, 1280, 1024, 2560), (TWindowBox{1760, 10, 800, 600}));
    EXPECT_EQ(KeepOnScreen({-5, -5, 2000, 2000}, 1280, 1024, 1280), (TWindowBox{0, 0, 1280, 1024}));
}

// A codec of two code pages: 1251 holds Cyrillic only (bytes 0xC0.. for U+0410..), every other
// page Latin-1.
namespace {
// In page 1251 the byte 0xCF becomes 0x410 + 0x0F = U+041F. The loop variable is unsigned because
// a plain char may be negative from 0x80 on, and the comparison with 0xC0 would then fail.
std::wstring TwoPageDecode(const std::string& b, int cp) {
    std::wstring w;
    for (unsigned char c : b) w += cp == 1251 && c >= 0xC0 ? wchar_t(0x410 + (c - 0xC0)) : wchar_t(c);
    return w;
}
// The reverse of TwoPageDecode: U+0410 to U+044F are 64 letters and fill the bytes 0xC0 to 0xFF.
// The lossy flag is set but never cleared here, so the caller must start it as false.
std::string TwoPageEncode(const std::wstring& t, int cp, bool& lossy) {
    std::string s;
    for (wchar_t c : t) {
        if (c < 0x80)
            s += char(c);
        else if (cp == 1251 && c >= 0x410 && c < 0x450)
            s += char(0xC0 + (c - 0x410));
        else if (cp != 1251 && c < 0x100)
            s += char(c);
        else {
            lossy = true;
            s += '?';
        }
    }
    return s;
}
} // namespace

TEST(EditorFiles, ACodePageReadsAndWritesItsOwnCharactersAndRefusesOthers) {
    // The calls below depend on this codec, and the empty one set at the end takes it away again
    // for the tests that follow.
    SetAnsiCodec({TwoPageDecode, TwoPageEncode});
    const auto file = std::filesystem::temp_directory_path() / "qv_editor_cp.sql";
    { std::ofstream(file, std::ios::binary) << "-- \xCF\xF0\xE8"; }
    TDocText d;
    std::wstring error;
    ASSERT_TRUE(LoadDocFile(file.wstring(), d, error, 1251));
    EXPECT_EQ(d.text, L"-- \u041F\u0440\u0438") << "read in the chosen page, not the system's";
    EXPECT_EQ(d.codePage, 1251);
    EXPECT_TRUE(SaveDocFile(file.wstring(), d, error)) << error;

    // A character the page has no byte for: nothing written, the file as it was.
    TDocText bad = d;
    // U+00E9 lies outside the range that TwoPageEncode maps for 1251, so it is marked as lossy
    // although another page would have a byte for it.
    bad.text += L" caf\u00E9";
    EXPECT_FALSE(SaveDocFile(file.wstring(), bad, error));
    EXPECT_NE(error.find(L"code page 1251"), std::wstring::npos) << error;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "-- \xCF\xF0\xE8");
    in.close();
    // The same text in UTF-8 is kept whole.
    bad.coding = tcUtf8;
    EXPECT_TRUE(SaveDocFile(file.wstring(), bad, error));
    TDocText back;
    // Page 1251 is asked for again, yet the text comes back whole: bytes that are valid UTF-8 are
    // read as such, and the page does not override that.
    ASSERT_TRUE(LoadDocFile(file.wstring(), back, error, 1251));
    EXPECT_EQ(back.text, bad.text);
    std::filesystem::remove(file);
    SetAnsiCodec({});
}

TEST(EditorSettingsFile, TheEditorOptionsRoundTripAndBadValuesKeepTheDefaults) {
    TMemoSettings s;
    s.options = Opt(soGroupRedo) | Opt(soFixedLineHeight) | Opt(soUnindentKeepAlign);
    s.wordWrap = true;
    s.tabMode = tmSmartTab;
    s.blockIndent = 2;
    s.tabList = L"2";
    s.ruler = true;
    s.gutter = false;
    s.rightMarginShown = true;
    s.rightMargin = 100;
    s.rightMarginColor = 0x112233;
    s.color = 0xF0F0E0;
    s.font = L"Lucida Console";
    s.fontSize = 12;
    // The comma belongs to the font name and must come back as part of it, with the size 7 still
    // read separately.
    s.lineNumberFont = L"Arial, Narrow";
    s.lineNumberFontSize = 7;
    s.numbering = lnEach5;
    s.lineNumbers = false;
    TEditorSettings file;
    StoreMemoSettings(s, file);
    TEditorSettings back;
    back.Parse(file.Text());
    EXPECT_EQ(LoadMemoSettings(back), s);
    // The names are written in a fixed order, not the one in which the options were combined
    // above.
    EXPECT_EQ(back.Get(L"Options"), L"[soGroupRedo,soUnindentKeepAlign,soFixedLineHeight]");

    TEditorSettings broken;
    // Each bad value falls back by itself and does not spoil the others. Font has a name but no
    // size, so the name is dropped as well and both keep their defaults.
    broken.Parse("Options=[soNoSuch, soDragText]\nFont=Courier\nBlockIndent=0\nTabMode=9\nColor=-1\n");
    const TMemoSettings def;
    const TMemoSettings got = LoadMemoSettings(broken, def);
    EXPECT_EQ(got.options, Opt(soDragText)) << "an unknown name is skipped, the rest read";
    EXPECT_EQ(got.font, def.font);
    EXPECT_EQ(got.fontSize, def.fontSize);
    EXPECT_EQ(got.blockIndent, def.blockIndent);
    EXPECT_EQ(got.tabMode, def.tabMode);
    EXPECT_EQ(got.color, def.color);
}

// A number may be followed by a percent sign, but text before it rules it out. "5" does not apply
// at all, while 999999 applies as 100. The percentage is compared only where the text applies.
TEST(EditorCommands, ZoomBoxText) {
    const struct {
        const wchar_t* text;
        bool applies;
        int percent;
    } cases[] = {{L"75", true, 75}, {L"150 %", true, 150}, {L"5", false, 0},
                 {L"", false, 0},   {L"x75", false, 0},    {L"999999", true, 100}};
    for (const auto& c : cases) {
        int p = -1;
        EXPECT_EQ(ZoomFromText(c.text, p), c.applies) << c.text;
        if (c.applies) EXPECT_EQ(p, c.percent) << c.text;
    }
    EXPECT_EQ(ZoomText(75), L"75 %");
    EXPECT_EQ(ZoomPoints(100, 10), 0);
    // The result is the number of points to add to the base size: 200 % of 10 is 20, so 10 more,
    // and 50 % is 5, so 5 fewer. For 400 % the way there adds 30, and (10 + 30) / 10 leads back to
    // 400.
    EXPECT_EQ(ZoomPoints(200, 10), 10);
    EXPECT_EQ(ZoomPoints(50, 10), -5);
    EXPECT_EQ(ZoomPoints(5, 10), -10) << "no smaller than the memo allows";
    EXPECT_EQ(ZoomPercent(ZoomPoints(400, 10), 10), 400);
}

// Field names match in any case, and text that is not a known, closed field is kept as it stands.
// In "50 # of #title#" the first sign opens no field, and its search must not swallow the second
// one, which starts #title#.
TEST(EditorPrinting, HeaderAndFooterFields) {
    TPrintContext ctx;
    ctx.hasDocument = true;
    ctx.title = L"orders.sql";
    ctx.fileName = L"C:\\work\\sql\\orders.sql";
    ctx.conn = TConnInfo::Parse(L"server=db1;database=shop;username=ann");
    ctx.date = L"18.12.2026";
    ctx.time = L"04:10";
    ctx.page = 3;
    ctx.pages = 7;
    const struct {
        const wchar_t* text;
        const wchar_t* want;
    } cases[] = {
        {L"#FileName# in #FILEDIR#", L"orders.sql in C:\\work\\sql"},
        {L"#dbinfo#", L"db1.shop - ann"},
        {L"#SERVER#/#DBNAME#/#USERNAME#", L"db1/shop/ann"},
        {L"Page #page# of #pages#", L"Page 3 of 7"},
        {L"#datetime#", L"18.12.2026 04:10"},
        {L"50 # of #title#", L"50 # of orders.sql"},
        {L"#unknown#", L"#unknown#"},
        {L"#page", L"#page"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandPrintFields(c.text, ctx), c.want) << c.text;

    // Without a user the " - " goes too, so no separator is left hanging. With an empty connection
    // the field reads "Not connected".
    ctx.conn = TConnInfo::Parse(L"server=db1;database=shop");
    EXPECT_EQ(ExpandPrintFields(L"#DBINFO#", ctx), L"db1.shop");
    ctx.conn = TConnInfo();
    EXPECT_EQ(ExpandPrintFields(L"#DBINFO#", ctx), L"Not connected");
    // The title, file name and connection are still filled in, so the empty result comes from
    // hasDocument alone.
    ctx.hasDocument = false;
    EXPECT_EQ(ExpandPrintFields(L"[#FILENAME#|#DBINFO#]", ctx), L"[|]") << "no document: the fields stay empty";

    ctx.hasDocument = true;
    const std::vector<std::wstring> header = DefaultPrintHeader(), footer = DefaultPrintFooter();
    ASSERT_EQ(header.size(), 2u);
    const TPrintLine h = LayPrintLine(header[0], ctx);
    // Joining the two parts checks in one step that both are empty.
    EXPECT_EQ(h.left + h.centre, L"");
    EXPECT_EQ(h.right, L"orders.sql");
    const TPrintLine f = LayPrintLine(footer[1], ctx);
    EXPECT_EQ(f.left, L"18.12.2026 04:10");
    EXPECT_EQ(f.right, L"Page 3");
}

// The header holds a backslash, a tab and an empty second line, and the footer has one line, so
// the number of lines must come back along with their characters. The margin 1.25 has an exact
// binary form, so plain equality holds for it.
TEST(EditorSettingsFile, ThePageSetUpRoundTrips) {
    TPrintSetup p;
    EXPECT_EQ(p.header, DefaultPrintHeader());
    p.marginLeft = 1.25;
    p.landscape = true;
    p.header = {L"a\\b\t#title#", L""};
    p.footer = {L"x"};
    p.font = L"Lucida Console";
    p.fontPixels = 11;
    TEditorSettings s;
    StorePrintSetup(p, s);
    TEditorSettings back;
    back.Parse(s.Text());
    TPrintSetup q;
    LoadPrintSetup(back, q);
    EXPECT_EQ(q, p);
    TPrintSetup fresh;
    LoadPrintSetup(TEditorSettings{}, fresh);
    EXPECT_EQ(fresh, TPrintSetup{}) << "no keys: the defaults";
}

// The characters after the common ones follow the quoting of names: square brackets for SQL Server
// and both Sybase kinds, the backtick for MySQL, and nothing more for PostgreSQL and Oracle.
TEST(EditorWords, QuotedNamesOfTheKindAreWords) {
    struct Case {
        TDbType t;
        const char* extra;
    } cases[] = {
        {dbSqlServer, "\"#$%@[]"}, {dbSybASE, "\"#$%@[]"}, {dbSybASA, "\"#$%@[]"},
        {dbMySql, "\"#$%@`"},      {dbPostgre, "\"#$%@"},  {dbOracle, "\"#$%@"},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorWordExtras(c.t), c.extra) << int(c.t);
}

// An engine command's caption becomes its button's hint: the doubled ampersand shown once, the
// key after it.
TEST(EditorCommands, EngineHintsShowTheCaptionAndTheKey) {
    // The first doubled ampersand becomes a single one and the second stays doubled. A key of 0
    // adds no brackets after the caption.
    EXPECT_EQ(EngineHintText(L"Code Search && Replace && More", 0), L"Code Search & Replace && More");
    EXPECT_EQ(EngineHintText(L"Format Code", 0), L"Format Code");
    const int ctrlF = 0x0200 | 'F'; // the control flag in the high byte
    EXPECT_EQ(EngineHintText(L"Find", ctrlF), L"Find (" + HotKeyToText(std::uint16_t(ctrlF)) + L")");
    // Without this the check above would also pass with an empty key text, as "Find ()".
    EXPECT_NE(HotKeyToText(std::uint16_t(ctrlF)), L"");
}
