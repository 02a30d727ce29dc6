// The plain editor's window under Wine: its start state, files kept in their encoding, find
// and replace, the embedded mode's closing with its parent, the immediate mode, the menu
// painter's measures, and the program started without its hook library.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "editors/plain/win/QVMenus.h"
#include "foundation/CommandTable.h"
#include "editors/plain/win/ScrivletHelper.h"
#include "editors/plain/win/formScrivlet.h"
#include "editors/plain/win/formSearchDialog.h"
#include "editors/tests/win/ProgramRun.h"
#include "foundation/win/MySysUtilsWin.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

std::filesystem::path Temp(const char* name) { return std::filesystem::temp_directory_path() / name; }

std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
void WriteBytes(const std::filesystem::path& p, const std::string& b) {
    std::ofstream f(p, std::ios::binary);
    f << b;
}

// A form with its GUI, answering every question through `answers` (the texts asked are kept).
struct Editor {
    std::unique_ptr<TfrmScrivlet> f = std::make_unique<TfrmScrivlet>(nullptr);
    std::vector<std::wstring> asked;
    int answer = mrNo;
    Editor() {
        f->Ask = [this](const std::wstring& text, TMsgDlgType, TMsgDlgButtons) {
            asked.push_back(text);
            return answer;
        };
        f->InitGUI();
        f->Show();
        PumpQueued();
    }
    std::wstring Text() const {
        std::wstring s(std::size_t(::SendMessageW(f->Memo(), WM_GETTEXTLENGTH, 0, 0)), L'\0');
        ::SendMessageW(f->Memo(), WM_GETTEXT, s.size() + 1, reinterpret_cast<LPARAM>(s.data()));
        return s;
    }
    void SetText(const wchar_t* t) const { ::SendMessageW(f->Memo(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t)); }
};

} // namespace

TEST(PlainEditor, StartsEmptyAndUntitled) {
    Editor e;
    EXPECT_EQ(e.f->Caption(), std::wstring(kEditorDisplayName) + L" - Untitled");
    EXPECT_EQ(e.f->StatusText(0), L"1:1");
    EXPECT_EQ(e.f->StatusText(1), L"");
    EXPECT_EQ(e.f->StatusText(2), L"INS");
    EXPECT_EQ(::SendMessageW(e.f->Memo(), EM_GETLINECOUNT, 0, 0), 1);
    wchar_t cls[64] = {};
    ::GetClassNameW(e.f->Memo(), cls, 64);
    EXPECT_STREQ(cls, L"TqvUnicodeEdit");
    EXPECT_TRUE(IsSubclassed(e.f->Memo())) << "the form's handler is on the guarded subclass chain";
    e.SetText(L"select 1\r\nfrom t");
    ::SendMessageW(e.f->Memo(), SCI_GOTOPOS, 12, 0);
    PumpQueued();
    EXPECT_EQ(e.f->StatusText(0), L"3:2");
    EXPECT_EQ(e.f->StatusText(1), L""); // setting the text is not an edit
    ::SendMessageW(e.f->Memo(), WM_CHAR, 'x', 0);
    PumpQueued();
    EXPECT_EQ(e.f->StatusText(0), L"4:2");
    EXPECT_EQ(e.f->StatusText(1), L"Modified");
    EXPECT_TRUE(SaveWindowPng(Temp("qv_plain_editor.png").wstring(), e.f->Handle()));
}

// Files are saved in the encoding they were read in: UTF-16 stays UTF-16, ANSI stays ANSI.
namespace {

// Stands in for the engine at the memo: answers the command state and keeps the commands sent.
LRESULT CALLBACK EngineAtMemo(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    auto* sent = reinterpret_cast<std::vector<WPARAM>*>(data);
    if (msg == 0x8119) return wp == cmdFormat ? 1 : wp == cmdCommentLines ? 9 : 4; // 9: on and checked
    if (msg == WM_COMMAND && wp >= cmdBase && wp <= cmdLast) {
        sent->push_back(wp);
        return 0;
    }
    return ::DefSubclassProc(w, msg, wp, lp);
}

} // namespace

TEST(PlainEditor, ToolBarHasPicturesAndFollowsTheEnginesCommandState) {
    Editor e;
    HWND tb = e.f->ToolBar();
    ASSERT_TRUE(tb);
    auto button = [&](int id) {
        TBBUTTONINFOW bi{};
        bi.cbSize = sizeof(bi);
        bi.dwMask = TBIF_IMAGE | TBIF_STATE;
        return ::SendMessageW(tb, TB_GETBUTTONINFOW, WPARAM(id), reinterpret_cast<LPARAM>(&bi)) >= 0
                   ? std::make_pair(bi.iImage, int(bi.fsState))
                   : std::make_pair(-2, 0);
    };
    EXPECT_GT(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0), 40);
    EXPECT_GE(button(cmdFormat).first, 0) << "the engine's commands have their pictures";
    EXPECT_GE(button(cmdExecute).first, 0);
    EXPECT_FALSE(button(cmdFormat).second & TBSTATE_ENABLED) << "no engine: its buttons are off";
    RECT mr{}, tr{};
    ::GetWindowRect(e.f->Memo(), &mr);
    ::GetWindowRect(tb, &tr);
    EXPECT_EQ(mr.top, tr.bottom) << "the memo starts below the tool bar";

    std::vector<WPARAM> sent;
    ::SetWindowSubclass(e.f->Memo(), EngineAtMemo, 77, reinterpret_cast<DWORD_PTR>(&sent));
    e.f->RefreshToolBar();
    EXPECT_TRUE(button(cmdFormat).second & TBSTATE_ENABLED);
    EXPECT_TRUE(button(cmdCommentLines).second & TBSTATE_CHECKED);
    EXPECT_FALSE(button(cmdExecute).second & TBSTATE_ENABLED) << "4 is disabled";
    ::SendMessageW(e.f->Handle(), WM_COMMAND, cmdFormat, reinterpret_cast<LPARAM>(tb));
    EXPECT_EQ(sent, (std::vector<WPARAM>{cmdFormat}));

    // The editing buttons act on the memo and follow its selection.
    e.SetText(L"select 1");
    ::SendMessageW(e.f->Memo(), SCI_SETSEL, 0, 6);
    e.f->RefreshToolBar();
    EXPECT_TRUE(button(104).second & TBSTATE_ENABLED); // Cut
    ::SendMessageW(e.f->Handle(), WM_COMMAND, 104, reinterpret_cast<LPARAM>(tb));
    EXPECT_EQ(e.Text(), L" 1");
    e.f->RefreshToolBar();
    EXPECT_FALSE(button(104).second & TBSTATE_ENABLED);
    PumpQueued();
    const auto png = std::filesystem::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() /
                     "build" / "editors_plain_toolbar.png";
    EXPECT_TRUE(SaveWindowPng(png.wstring(), e.f->Handle()));
    ::RemoveWindowSubclass(e.f->Memo(), EngineAtMemo, 77);
}

TEST(PlainEditor, SavesInTheFilesOwnEncoding) {
    struct TCase {
        const char* name;
        std::string bytes;
        std::string prefixAfter;
    } cases[] = {
        {"qv_plain_utf16.sql",
         std::string("\xFF\xFE"
                     "a\0\x0D\x54",
                     6),
         std::string("\xFF\xFE"
                     "a\0\x0D\x54"
                     "x\0",
                     8)},
        {"qv_plain_utf8.sql", "a\xE5\x90\x8D", "a\xE5\x90\x8Dx"},
        {"qv_plain_ansi.sql", "a", "ax"},
    };
    for (const TCase& c : cases) {
        Editor e;
        const auto p = Temp(c.name);
        WriteBytes(p, c.bytes);
        e.f->OpenFile(p.wstring());
        EXPECT_EQ(e.f->Filename(), p.wstring());
        EXPECT_EQ(e.f->StatusText(3), L"Ready");
        ::SendMessageW(e.f->Memo(), SCI_DOCUMENTEND, 0, 0);
        ::SendMessageW(e.f->Memo(), WM_CHAR, 'x', 0);
        ASSERT_TRUE(e.f->Save());
        EXPECT_EQ(ReadBytes(p), c.prefixAfter) << c.name;
        EXPECT_EQ(e.f->StatusText(1), L"");
        std::filesystem::remove(p);
    }
}

// A file that cannot be read leaves an empty, untitled editor (Save asks for a name instead of
// overwriting the file) and says why.
TEST(PlainEditor, AFailedOpenLeavesTheEditorUntitled) {
    Editor e;
    const auto p = Temp("qv_plain_missing_dir") / "x.sql";
    e.f->OpenFile(p.wstring());
    EXPECT_EQ(e.f->StatusText(3), L"Error");
    ASSERT_EQ(e.asked.size(), 1u);
    EXPECT_EQ(e.asked[0], L"Cannot open file " + p.wstring());
    EXPECT_EQ(e.f->Filename(), L"Untitled");
    EXPECT_EQ(e.Text(), L"");
    bool askedName = false;
    e.f->AskSaveName = [&] {
        askedName = true;
        return std::wstring();
    };
    ::SendMessageW(e.f->Memo(), WM_CHAR, 'x', 0);
    EXPECT_FALSE(e.f->Save());
    EXPECT_TRUE(askedName);
}

TEST(PlainEditor, FindAndReplaceThroughTheDialog) {
    Editor e;
    e.SetText(L"select a from t; select b from t; select c");
    TfrmSearchDialog& d = *e.f->SearchDialog();
    // Search only: Replace all is off; an empty find text disables OK.
    e.f->ShowSearch = [&](TfrmSearchDialog& dlg) {
        EXPECT_FALSE(dlg.AllButton->Enabled());
        dlg.FindTextComboBox->SetCaption(L"");
        dlg.FindTextChanged();
        EXPECT_FALSE(dlg.OKButton->Enabled());
        dlg.FindTextComboBox->SetCaption(L"from");
        dlg.FindTextChanged();
        dlg.RememberFindText();
        return int(mrOk);
    };
    e.f->FindOrReplace(false);
    DWORD s = 0, en = 0;
    ::SendMessageW(e.f->Memo(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&en));
    EXPECT_EQ(s, 9u);
    EXPECT_EQ(en, 13u);
    // F3 searches on from the caret.
    e.f->FindNext();
    ::SendMessageW(e.f->Memo(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&en));
    EXPECT_EQ(s, 26u);
    // Replace: the first match, then F3 replaces the next one.
    ::SendMessageW(e.f->Memo(), EM_SETSEL, 0, 0);
    e.f->ShowSearch = [&](TfrmSearchDialog& dlg) {
        dlg.FindTextComboBox->SetCaption(L"select");
        dlg.NewTextComboBox->SetCaption(L"SELECT");
        dlg.FindTextChanged();
        EXPECT_TRUE(dlg.AllButton->Enabled());
        return int(mrOk);
    };
    e.f->FindOrReplace(true);
    EXPECT_EQ(e.Text(), L"SELECT a from t; select b from t; select c");
    e.f->FindNext();
    EXPECT_EQ(e.Text(), L"SELECT a from t; SELECT b from t; select c");
    // Replace all, regular expressions disable the plain-text options.
    e.f->ShowSearch = [&](TfrmSearchDialog& dlg) {
        dlg.FindTextComboBox->SetCaption(L"\\bt\\b");
        dlg.NewTextComboBox->SetCaption(L"tab");
        dlg.RECheckBox->SetChecked(true);
        dlg.OptionsChanged();
        EXPECT_FALSE(dlg.WholeWordCheckBox->Enabled());
        EXPECT_FALSE(dlg.BackwardRadioButton->Enabled());
        dlg.FindTextChanged();
        return int(mrYesToAll);
    };
    e.f->FindOrReplace(true);
    EXPECT_EQ(e.Text(), L"SELECT a from tab; SELECT b from tab; select c");
    // Nothing found: the box with the find text, and nothing changes.
    e.f->ShowSearch = [&](TfrmSearchDialog& dlg) {
        dlg.FindTextComboBox->SetCaption(L"nowhere");
        return int(mrOk);
    };
    e.asked.clear();
    e.f->FindOrReplace(true);
    ASSERT_EQ(e.asked.size(), 1u);
    EXPECT_EQ(e.asked[0], L"No further occurence of 'nowhere' found.");
    EXPECT_EQ(e.Text(), L"SELECT a from tab; SELECT b from tab; select c");
    EXPECT_EQ(d.FindTextComboBox->Items()->Get(0), L"from");
    // With a selection the dialog proposes it, scoped to it.
    ::SendMessageW(e.f->Memo(), EM_SETSEL, 9, 13);
    e.f->ShowSearch = [&](TfrmSearchDialog& dlg) {
        EXPECT_EQ(dlg.FindTextComboBox->GetText(), L"from");
        EXPECT_TRUE(dlg.SelectedRadioButton->Checked());
        return int(mrCancel);
    };
    e.f->FindOrReplace(false);
}

// The parent of an embedded editor closes while the text is modified: the editor asks about
// the changes before it closes.
TEST(PlainEditor, EmbeddedEditorClosesWithItsParent) {
    Editor e;
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                                    nullptr, nullptr, nullptr);
    e.f->Embed(parent);
    EXPECT_EQ(::GetParent(e.f->Handle()), parent);
    RECT r{};
    ::GetWindowRect(e.f->Handle(), &r);
    POINT inside{80, 80};
    ::ClientToScreen(parent, &inside);
    EXPECT_EQ(r.left, inside.x);
    e.f->CheckParent();
    EXPECT_FALSE(e.f->FAppClosing);
    ::SendMessageW(e.f->Memo(), WM_CHAR, 'x', 0);
    // The parent goes (here without taking the editor's window with it, as another process's
    // window does not while its own thread is gone).
    ::SetParent(e.f->Handle(), nullptr);
    ::DestroyWindow(parent);
    e.answer = mrNo;
    e.f->CheckParent();
    EXPECT_TRUE(e.f->FAppClosing);
    ASSERT_EQ(e.asked.size(), 1u);
    EXPECT_EQ(e.asked[0], L"Save changes to Untitled?");
    EXPECT_FALSE(::IsWindowVisible(e.f->Handle()));
}

// The immediate mode: the memo is attached under the launch's target name, gets the command,
// and the start ends once no other window of the process shows (after the first wait).
TEST(PlainEditor, ImmediateModeSendsTheCommandAndEnds) {
    static HWND attached = nullptr;
    static std::wstring name;
    static WPARAM command = 0;
    TAttachWindowProc attach = [](HWND w, const wchar_t* n) CALLBACK -> void {
        attached = w;
        name = n;
        ::SetWindowSubclass(
            w,
            [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) CALLBACK -> LRESULT {
                if (m == WM_COMMAND) command = wp;
                return ::DefSubclassProc(h, m, wp, lp);
            },
            7, 0);
    };
    TQVHelper helper;
    const auto t0 = ::GetTickCount();
    EXPECT_FALSE(helper.Start(ParsePlainLaunch({}, L"mode=Immediate\r\ncommand=60922\r\ntargetname=Tool"), attach));
    EXPECT_GE(::GetTickCount() - t0, 4500u);
    EXPECT_EQ(attached, helper.Form()->Memo());
    EXPECT_EQ(name, L"Tool (Standard)");
    EXPECT_EQ(command, WPARAM(60922));
    EXPECT_FALSE(::IsWindowVisible(helper.Form()->Handle()));
    // Without the hook library the program ends before any window shows.
    TQVHelper none;
    EXPECT_FALSE(none.Start(ParsePlainLaunch({}, L""), nullptr));
    EXPECT_FALSE(::IsWindowVisible(none.Form()->Handle()));
}

// The program beside a data folder whose libraries are not of its version (here none at all,
// so neither is its hook library) fails the installation check: the user is told which file,
// and the program ends before any window of its own. Its file version is the one the check
// compares.
TEST(PlainEditorProgram, AFailedInstallationCheckEndsItBeforeAnyWindow) {
    namespace fs = std::filesystem;
    const fs::path built(QV_SCRIVLET_STD);
    EXPECT_TRUE(fs::exists(built.parent_path() / "data")) << "the program sits beside the data folder";
    std::uint32_t low = 0;
    EXPECT_NE(GetFileVer(built.c_str(), low), 0u) << "the program has a version resource";
    const fs::path dir = Temp(("qv_plaincheck_" + std::to_string(::GetCurrentProcessId())).c_str());
    fs::create_directories(dir / "data");
    fs::copy_file(built, dir / built.filename(), fs::copy_options::overwrite_existing);
    {
        test::TProgram p;
        ASSERT_TRUE(p.Start(dir / built.filename()));
        HWND box = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] { return (box = test::TopWindowOf(p.pi.dwProcessId, nullptr, L"Quorvane - Error")) != nullptr; },
            30000));
        const std::wstring text = test::ChildTexts(box);
        EXPECT_NE(text.find(L"Quorvane self-integrity check failed!"), std::wstring::npos) << text;
        EXPECT_NE(text.find(L"Wrong version of"), std::wstring::npos);
        EXPECT_NE(text.find((dir / "data").wstring()), std::wstring::npos) << "the program's own data folder";
        EXPECT_EQ(
            test::TopWindowOf(p.pi.dwProcessId, nullptr, (std::wstring(kEditorDisplayName) + L" - Untitled").c_str()),
            nullptr);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(p.WaitExit(15000), 1u);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(PlainMenuPainter, MeasuresShortCutsAndSeparators) {
    TMainMenu menu(nullptr);
    auto* top = new TMenuItem(&menu);
    top->FCaption = L"&Edit";
    menu.Items()->Add(top);
    auto* plain = new TMenuItem(&menu);
    plain->FCaption = L"&Find";
    auto* withKey = new TMenuItem(&menu);
    withKey->FCaption = L"&Find";
    withKey->FShortCut = scCtrl | 'F';
    top->Add(plain);
    top->Add(withKey);
    TCustomMenuPainter p;
    EXPECT_EQ(p.SeparatorHeight, 8);
    HWND w = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MEASUREITEMSTRUCT a{ODT_MENU}, b{ODT_MENU}, sep{ODT_MENU};
    a.itemData = reinterpret_cast<ULONG_PTR>(plain);
    b.itemData = reinterpret_cast<ULONG_PTR>(withKey);
    p.Init(&menu, nullptr);
    ASSERT_TRUE(p.MeasureItem(w, a));
    ASSERT_TRUE(p.MeasureItem(w, b));
    ASSERT_TRUE(p.MeasureItem(w, sep));
    HDC dc = ::GetDC(w);
    NONCLIENTMETRICSW ncm{sizeof(ncm)};
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    HFONT font = ::CreateFontIndirectW(&ncm.lfMenuFont);
    HGDIOBJ old = ::SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    const std::wstring sc = ShortCutToText(withKey->FShortCut);
    ::DrawTextW(dc, sc.c_str(), -1, &r, DT_CALCRECT | DT_EXTERNALLEADING | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(w, dc);
    EXPECT_EQ(int(b.itemWidth - a.itemWidth), r.right + 2 * p.MarginX);
    EXPECT_EQ(sep.itemHeight, 8u);
    ::DestroyWindow(w);
}

} // namespace qv
