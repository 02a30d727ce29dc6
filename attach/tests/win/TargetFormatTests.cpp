// Formatting in attached editors: keyword case as the user types into an EDIT attached in this
// process, the format command through the target's command dispatch on the selection and on
// the whole text, and the hidden API target's file and text formatting.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "aids/SnipBody.h"
#include "attach/Markers.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/ApiTarget.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::wstring TextOf(HWND w) {
    std::wstring s(size_t(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    s.resize(size_t(::SendMessageW(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

void TypeInto(HWND w, const std::wstring& s) {
    for (wchar_t c : s) ::SendMessageW(w, WM_CHAR, c, 0x00390001);
}

class TargetFormat : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_target_format_" + std::to_string(::GetCurrentProcessId()));
    HWND main = nullptr, edit = nullptr;
    std::wstring style;

    void SetUp() override {
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            ADD_FAILURE() << "message box: " << EncodeUtf8(text);
            return 1;
        };
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / "Quorvane.qvs";
        ASSERT_TRUE(WriteTestOptions(file, L"attach_tests.exe"));
        {
            // The test target's style converts keywords to upper case and wraps at 60.
            TPrefsRoot root(file.wstring());
            ASSERT_TRUE(root.Load());
            auto* t = dynamic_cast<TTargetPref*>(root.targets->FindKid(kTestTarget));
            ASSERT_TRUE(t && t->rules);
            t->rules->kwConvert = toUpper;
            t->rules->maxLineLen = 60;
            style = t->rules->Caption();
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = file.wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        main = ::CreateWindowExW(0, L"STATIC", L"format host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 520, 360,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 500, 320,
                                 main, nullptr, nullptr, nullptr);
        ::SetFocus(edit);
        PumpQueued();
    }
    void TearDown() override {
        FreeAPITarget();
        if (::IsWindow(main)) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        PrefsFileOverride.clear();
        SysSeams().msgBox = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

} // namespace

TEST_F(TargetFormat, KeywordsTakeTheStyleCaseAsTheyAreTypedAndNothingElseMoves) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->pref->rules && t->pref->rules->data) << "the style has its format manager";
    TypeInto(edit, L"  select a.from, 'select ' from t -- where\r    where x = 1");
    EXPECT_EQ(EncodeUtf8(TextOf(edit)), "  SELECT a.from, 'select ' FROM t -- where\r\n    WHERE x = 1")
        << "names after a dot, strings and comments keep their case; the user's indentation stays";
}

// With the style's automatic indentation: Enter gives the new line the indentation of the one
// above (one step more inside a block), a block's END moves to its BEGIN's column when it is
// ended, and a line the user indented by hand keeps its indentation.
TEST_F(TargetFormat, TypingAidsIndentNewLinesAndMoveABlocksEndOut) {
    {
        TPrefsRoot root(PrefsFileOverride);
        ASSERT_TRUE(root.Load());
        auto* tp = dynamic_cast<TTargetPref*>(root.targets->FindKid(kTestTarget));
        ASSERT_TRUE(tp && tp->rules);
        tp->rules->autoIndent = true;
        ASSERT_TRUE(root.Save());
    }
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    TypeInto(edit, L"  begin\r");
    EXPECT_EQ(EncodeUtf8(TextOf(edit)), "  BEGIN\r\n      ") << "a block's first line goes one step in";
    TypeInto(edit, L"select a\r");
    EXPECT_EQ(EncodeUtf8(TextOf(edit)), "  BEGIN\r\n      SELECT a\r\n      ");
    TypeInto(edit, L"  from t;\rend;");
    EXPECT_EQ(EncodeUtf8(TextOf(edit)), "  BEGIN\r\n      SELECT a\r\n        FROM t;\r\n  END;")
        << "END moves out to its BEGIN; FROM stays where the user typed it";
}

TEST_F(TargetFormat, TheFormatCommandFormatsTheSelectionOrTheWholeText) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    const std::wstring head = L"-- keep me\r\n";
    const std::wstring text = head + L"select a, b from t where a = 1 and b = 2;\r\nselect 1";
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The selection: the first statement only.
    const DWORD s = DWORD(head.size()), e = DWORD(text.find(L";") + 1);
    ::SendMessageW(edit, EM_SETSEL, s, e);
    t->DoCmd(cmdFormat, 0);
    EXPECT_EQ(EncodeUtf8(TextOf(edit)),
              "-- keep me\r\nSELECT a,\r\n       b\r\n  FROM t\r\n WHERE a = 1\r\n   AND b = 2;\r\nselect 1");
    // Nothing selected: the whole text.
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    t->DoCmd(cmdFormat, 0);
    const std::wstring whole = TextOf(edit);
    EXPECT_EQ(EncodeUtf8(whole),
              "-- keep me\r\nSELECT a,\r\n       b\r\n  FROM t\r\n WHERE a = 1\r\n   AND b = 2;\r\n\r\nSELECT 1");
    t->DoCmd(cmdFormat, 0);
    EXPECT_EQ(TextOf(edit), whole) << "formatting again changes nothing";
    RECT er{};
    ::GetWindowRect(edit, &er);
    PumpUntil([&] { return ::GetUpdateRect(edit, nullptr, FALSE) == FALSE; });
    SaveScreenPng(L"target_formatted.png", er);
}

// The Comment Code commands reach the editor through the target's dispatch, as the menu, the hot
// keys and the editors' Code menus send them: lines commented with "-- ", a selection wrapped in
// "/* */", and both taken away again by Uncomment.
TEST_F(TargetFormat, CommentCommandsCommentAndUncommentTheSelectedLines) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    const std::wstring text = L"select a\r\nfrom t\r\nwhere b = 1";
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const DWORD whereAt = DWORD(text.find(L"where"));
    ::SendMessageW(edit, EM_SETSEL, 0, whereAt - 2);
    t->DoCmd(cmdCommentLines, 0);
    EXPECT_EQ(TextOf(edit), L"-- select a\r\n-- from t\r\nwhere b = 1") << "the two selected lines";
    ::SendMessageW(edit, EM_SETSEL, 0, DWORD(TextOf(edit).find(L"where")) - 2);
    t->DoCmd(cmdUncomment, 0);
    EXPECT_EQ(TextOf(edit), text);
    ::SendMessageW(edit, EM_SETSEL, whereAt, DWORD(text.size()));
    t->DoCmd(cmdCommentBlock, 0);
    EXPECT_EQ(TextOf(edit), L"select a\r\nfrom t\r\n/* where b = 1 */");
    ::SendMessageW(edit, EM_SETSEL, whereAt, DWORD(TextOf(edit).size()));
    t->DoCmd(cmdUncomment, 0);
    EXPECT_EQ(TextOf(edit), text);
    std::wstring log;
    LoadFileText((dir / "log.txt").wstring(), log);
    EXPECT_EQ(log.find(L"not available"), std::wstring::npos) << EncodeUtf8(log);
}

// An editor that gets the focus reports itself to the resident server, whose tray then acts on it.
TEST_F(TargetFormat, AFocusedEditorIsReportedToTheResidentServer) {
    static std::vector<WPARAM> reported;
    static WNDPROC oldProc = nullptr;
    reported.clear();
    HWND srv = ::CreateWindowExW(0, L"STATIC", L"TQuorvaneServer", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(srv, nullptr);
    oldProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        srv, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_APP_SETTARGET) reported.push_back(wp);
            return ::CallWindowProcW(oldProc, w, m, wp, lp);
        })));
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ::SetFocus(main);
    ::SetFocus(edit);
    PumpUntil([&] { return !reported.empty(); });
    ::DestroyWindow(srv);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), reinterpret_cast<WPARAM>(edit));
}

TEST_F(TargetFormat, ASnippetNamingTheStyleIsWrittenFormatted) {
    {
        TPrefsRoot root(PrefsFileOverride);
        ASSERT_TRUE(root.Load());
        auto* tp = dynamic_cast<TTargetPref*>(root.targets->FindKid(kTestTarget));
        ASSERT_TRUE(tp && tp->snips);
        tp->snips->_keyChar = skSpace;
        auto* s = static_cast<TSnipPref*>(tp->snips->AddKid());
        s->FCaption = L"qvsel";
        s->body = L"select a, b from t where a = 1";
        s->fmtStyle = style;
        ASSERT_TRUE(root.Save());
    }
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    TypeInto(edit, L"qvsel ");
    EXPECT_EQ(EncodeUtf8(TextOf(edit)), "SELECT a,\r\n       b\r\n  FROM t\r\n WHERE a = 1")
        << "laid out by the target's style, without its header";
}

TEST_F(TargetFormat, TheApiTargetFormatsFilesAndTexts) {
    InitAPITarget(PrefsFileOverride);
    std::wstring upper = style;
    for (wchar_t& c : upper) c = wchar_t(::towupper(c));
    const fs::path file = dir / "script.sql";
    std::ofstream(file, std::ios::binary) << "select a from t;\r\n";
    EXPECT_EQ(FormatSQLFile(upper.c_str(), file.wstring().c_str()), 1) << "the profile name is matched exactly";
    EXPECT_EQ(FormatSQLFile(style.c_str(), (dir / "none.sql").wstring().c_str()), 2);
    EXPECT_FALSE(fs::exists(dir / "none.sql"));
    EXPECT_EQ(FormatSQLFile(style.c_str(), file.wstring().c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "SELECT a\r\n  FROM t;\r\n");
    // A read-only file is not replaced: 3, and the file keeps its text.
    const fs::path locked = dir / "locked.sql";
    std::ofstream(locked, std::ios::binary) << "select 1";
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(FormatSQLFile(style.c_str(), locked.wstring().c_str()), 3);
    EXPECT_EQ(fs::file_size(locked), 8u);
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);

    std::wstring sql = L"select a from t";
    FormatSQLText(sql, dbSqlite, L"  ");
    EXPECT_EQ(EncodeUtf8(sql), "  SELECT a\r\n    FROM t") << "through the hidden memo, each line prefixed";
}

} // namespace qv

namespace qv {

TEST_F(TargetFormat, BookmarksAreClearedOnlyWhenTheUserAgrees) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    const std::wstring text = L"select a from t";
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    t->DoCmd(cmdAddBookmark, '3');
    ASSERT_TRUE(t->Bookmarks(false) && t->Bookmarks(false)->Count() == 1);
    static int answer = 0;
    static std::wstring asked;
    SysSeams().msgBox = [](const std::wstring& q, const std::wstring&, unsigned) {
        asked = q;
        return answer;
    };
    answer = mb::IdNo;
    t->DoCmd(cmdFormat, 0);
    EXPECT_EQ(asked, L"Code formatting will remove currently set bookmarks. Continue?");
    EXPECT_EQ(TextOf(edit), text) << "No: nothing changes";
    EXPECT_EQ(t->Bookmarks(false)->Count(), 1);
    answer = mb::IdYes;
    t->DoCmd(cmdFormat, 0);
    EXPECT_EQ(EncodeUtf8(TextOf(edit)), "SELECT a\r\n  FROM t");
    EXPECT_TRUE(!t->Bookmarks(false) || t->Bookmarks(false)->Count() == 0);
}

} // namespace qv
