// The Messages pane and the display's panes under Wine, docked at a stand-in editor: rows,
// icons and colours by pixel samples, the status bar, the menu, rows sent by message, and the
// display's cookie in the panes' close notifications.
#include <gtest/gtest.h>
#include <windows.h>

#include "db/tests/DbTestEnv.h"
#include "db/DbHelpers.h"
#include "db/PgNative.h"
#include "exec/worker/TableShow.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TextPreviewForm.h"
#include "exec/worker/win/SyntaxPan.h"
#include "exec/worker/win/TableShowWin.h"
#include "foundation/PtrRegistry.h"
#include "tools/pngshot/PngShot.h"
#include "foundation/prefs/CustomMenuPref.h"
#include "ui/PanMenu.h"
#include "ui/TabIcons.h"
#include "ui/TabsPan.h"
#include "ui/win/DockableDataPan.h"
#include "ui/win/DockPan.h"
#include "ui/win/DockablePan.h"
#include "ui/win/PanWnd.h"
#include "ui/vcl/win/StdCtrls.h"
#include "foundation/win/LogUnitWin.h"

namespace qv {

namespace {

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SIZE)
        if (HWND ed = ::GetDlgItem(w, 101)) ::MoveWindow(ed, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
    return ::DefWindowProcW(w, m, wp, lp);
}

struct THost {
    HWND frame = nullptr, editor = nullptr;
    THost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvMsgPaneTestHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        frame = ::CreateWindowExW(0, L"QvMsgPaneTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20, 760,
                                  560, nullptr, nullptr, wc.hInstance, nullptr);
        RECT c{};
        ::GetClientRect(frame, &c);
        editor = ::CreateWindowExW(0, L"EDIT", L"select 1\r\nselect 2", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                                   c.right, c.bottom, frame, reinterpret_cast<HMENU>(101), nullptr, nullptr);
        ::ShowWindow(frame, SW_SHOW);
        PumpUntil([this] { return ::IsWindowVisible(frame) != 0; });
    }
    ~THost() {
        CloseDockPans(editor, false);
        ::DestroyWindow(frame);
        PumpQueued();
    }
};

bool Near(COLORREF c, int r, int g, int b, int tol = 8) {
    return std::abs(int(GetRValue(c)) - r) <= tol && std::abs(int(GetGValue(c)) - g) <= tol &&
           std::abs(int(GetBValue(c)) - b) <= tol;
}

// The pane's own pixels, as it paints itself.
struct TShot {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    explicit TShot(HWND w) {
        RECT r{};
        ::GetClientRect(w, &r);
        HDC wdc = ::GetDC(w);
        dc = ::CreateCompatibleDC(wdc);
        bmp = ::CreateCompatibleBitmap(wdc, r.right, r.bottom);
        old = ::SelectObject(dc, bmp);
        ::ReleaseDC(w, wdc);
        ::PrintWindow(w, dc, PW_CLIENTONLY);
    }
    ~TShot() {
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
};

TExecMessage Msg(int line, const wchar_t* text, int kind) {
    TExecMessage m;
    m.errLine = line;
    m.errMsg = text;
    m.errType = kind;
    return m;
}

// The first bytes of a file (the tests' files are small).
std::string FileBytes(const std::wstring& file) {
    std::string bytes;
    if (FILE* f = _wfopen(file.c_str(), L"rb")) {
        char buf[256];
        bytes.assign(buf, fread(buf, 1, sizeof buf, f));
        fclose(f);
    }
    return bytes;
}

TEST(MessagesPaneWin, SyntaxCheckPaneShowsRowsWithIconsAndClosesWhenOnlyNotesAreLeft) {
    THost host;
    const TExecMsgArr msgs = {Msg(1, L"syntax error at or near \"form\"", 0), Msg(-105, L"a warning", 1),
                              Msg(3, L"first line\nsecond line", 2), Msg(4, L"to-do", 3)};
    EXPECT_TRUE(ShowSyntaxResults(host.editor, msgs, false));
    TSyntaxPan* p = FindSyntaxPan(host.editor, L"Syntax Check");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->MessageCount(), 3);
    EXPECT_EQ(p->GetMessageIcon(0), 0);
    // Line -105: shown as line 6, never highlighted.
    EXPECT_EQ(p->rows.Row(1)->txt_line, L"6");
    EXPECT_FALSE(p->rows.Row(1)->highlight);
    // A two-line message shows on one line (one line high) and in full as the hint.
    EXPECT_EQ(p->rows.Row(2)->DisplayText(), L"first line second line");
    EXPECT_EQ(p->rows.Row(2)->Height, p->rows.Row(0)->Height);
    EXPECT_EQ(p->rows.HintOf(p->rows.Row(2)), L"first line\nsecond line");
    PumpQueued();
    ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(p->Window()) != 0; }));
    ::RedrawWindow(p->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages(150);
    TShot shot(p->Window());
    const TPNSyntaxRow* err = p->rows.Row(0);
    const TPNSyntaxRow* warn = p->rows.Row(1);
    // The pane's colour beside the rows, the red error icon and the yellow warning icon.
    EXPECT_TRUE(Near(shot.At(p->PanelWidth() - 30, p->PanelHeight() - 30), 255, 251, 240))
        << std::hex << shot.At(300, 150);
    EXPECT_TRUE(Near(shot.At(err->left + 2 + 3, err->top + err->Height / 2), 200, 30, 30))
        << std::hex << shot.At(err->left + 10, err->top + err->Height / 2);
    EXPECT_TRUE(Near(shot.At(warn->left + 2 + 8, warn->top + warn->Height / 2 + 3), 230, 180, 20))
        << std::hex << shot.At(warn->left + 10, warn->top + warn->Height / 2 + 3);
    // Trailing notes alone: no messages, the pane goes.
    EXPECT_FALSE(ShowSyntaxResults(host.editor, {Msg(2, L"to-do", 3)}, false));
    EXPECT_EQ(FindSyntaxPan(host.editor, L"Syntax Check"), nullptr);
    // onlyIfOpen keeps a closed pane closed.
    EXPECT_TRUE(ShowSyntaxResults(host.editor, msgs, true));
    EXPECT_EQ(FindSyntaxPan(host.editor, L"Syntax Check"), nullptr);
}

TEST(MessagesPaneWin, MenuCopiesAndSavesOnlyWhatIsThere) {
    THost host;
    EXPECT_TRUE(ShowSyntaxResults(host.editor, {Msg(0, L"only", 2)}, false));
    TSyntaxPan* p = FindSyntaxPan(host.editor, L"Syntax Check");
    ASSERT_NE(p, nullptr);
    p->Clear();
    p->nPopup = nullptr;
    p->PopupOnShow();
    ASSERT_TRUE(p->popup);
    EXPECT_FALSE(p->popup->FindItem(TSyntaxPan::miCopyAll)->enabled);
    EXPECT_FALSE(p->popup->FindItem(TSyntaxPan::miSaveAs)->enabled);
    p->AddRow(1, L"one", 0);
    p->AddRow(2, L"two", 2);
    p->nPopup = p->rows.Row(0);
    p->PopupOnShow();
    EXPECT_TRUE(p->popup->FindItem(TSyntaxPan::miCopyAll)->enabled);
    EXPECT_TRUE(p->popup->FindItem(TSyntaxPan::miSearchWeb)->enabled);
    p->PopupOnClick(TSyntaxPan::miCopyAll);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    HANDLE h = ::GetClipboardData(CF_UNICODETEXT);
    std::wstring clip = h ? static_cast<const wchar_t*>(::GlobalLock(h)) : L"";
    if (h) ::GlobalUnlock(h);
    ::CloseClipboard();
    EXPECT_EQ(clip, L"one\r\ntwo");
    // SaveData appends the messages, one per line, to an existing file.
    const std::wstring file = DecodeUtf8(testing::TempDir()) + L"qv_msgs.txt";
    ::DeleteFileW(file.c_str());
    EXPECT_TRUE(p->SaveData(file, 1));
    EXPECT_TRUE(p->SaveData(file, 0));
    EXPECT_FALSE(p->SaveData(file, 2));
    std::string bytes;
    if (FILE* f = _wfopen(file.c_str(), L"rb")) {
        char buf[256];
        bytes.assign(buf, fread(buf, 1, sizeof buf, f));
        fclose(f);
    }
    EXPECT_EQ(bytes, "one\r\ntwo\r\none\r\ntwo\r\n");
    // Multiline Text toggles and is checked.
    p->PopupOnClick(TSyntaxPan::miMultiLine);
    p->PopupOnShow();
    EXPECT_TRUE(p->popup->FindItem(TSyntaxPan::miMultiLine)->checked);
}

TEST(MessagesPaneWin, RowsByMessageNeedALiveTextCookie) {
    THost host;
    EXPECT_TRUE(ShowSyntaxResults(host.editor, {Msg(0, L"first", 2)}, false));
    TSyntaxPan* p = FindSyntaxPan(host.editor, L"Syntax Check");
    ASSERT_NE(p, nullptr);
    std::wstring text = L"by message";
    const uint64_t rejected = RejectedPtrCount();
    // A raw address is no cookie: nothing is read through it.
    EXPECT_EQ(::SendMessageW(p->Window(), wmSyntaxPanAddRow, reinterpret_cast<WPARAM>(&text), 2), 0);
    EXPECT_EQ(p->MessageCount(), 1);
    EXPECT_EQ(RejectedPtrCount(), rejected + 1);
    const TCookie c = IssueCookie(&text, TPtrKind::Text);
    EXPECT_EQ(::SendMessageW(p->Window(), wmSyntaxPanAddRow, WPARAM(c), 1), 1);
    DropCookie(c);
    ASSERT_EQ(p->MessageCount(), 2);
    EXPECT_EQ(p->GetMessage(1), L"by message");
    EXPECT_EQ(p->GetMessageIcon(1), 1);
    // A dropped cookie is dead.
    EXPECT_EQ(::SendMessageW(p->Window(), wmSyntaxPanAddRow, WPARAM(c), 1), 0);
}

TEST(MessagesPaneWin, DisplayFillsItsPanesAndItsNotificationsEndWithIt) {
    THost host;
    InstallExecDisplayWin();
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    TCookie cookie = 0;
    {
        // The display runs on this (the window) thread; the reporting window is the editor, which
        // ignores the worker protocol: the queue is shown at the end.
        auto ts = TTableShow::ShowBegin(nullptr, true, host.editor, true);
        cookie = ts->cookie;
        EXPECT_TRUE(ts->Show(m, L"select 1 as a, 'x' as b union all select 2, null", L"Result 1", L"", 0, 0));
        ts->AddMsg(50, L"Processing line 2 of 4, 50% complete", 2 | (1 << 16));
        EXPECT_FALSE(ts->Show(m, L"select nope", L"", L"", 0, 1));
        ts->ShowResults(false, false);
        TSyntaxPan* p = FindSyntaxPan(host.editor, L"Messages");
        ASSERT_NE(p, nullptr);
        // The pane names the display by its cookie, never by its address.
        EXPECT_EQ(p->notifyOnClose.wnd, reinterpret_cast<std::uintptr_t>(host.editor));
        EXPECT_EQ(p->notifyOnClose.lpar, std::intptr_t(cookie));
        int progress = 0;
        std::wstring status;
        ASSERT_TRUE(p->GetStatus(progress, status));
        EXPECT_EQ(progress, 50);
        EXPECT_EQ(status, L"Processing line 2 of 4, 50% complete");
        ASSERT_NE(ts->firstTab, nullptr);
        auto* tab = dynamic_cast<TTablePan*>(GetPan(ts->firstTab));
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab->Table(), nullptr);
        EXPECT_EQ(tab->Table()->RowsCnt(), 2);
        EXPECT_EQ(tab->Caption(), L"Result 1");
        EXPECT_EQ(tab->FTabHint, L"Result set for\nselect 1 as a, 'x' as b union all select 2, null");
        ts->ShowEnd(true);
        EXPECT_TRUE(p->IsErrors());
        EXPECT_EQ(p->GetMessage(p->MessageCount() - 1).rfind(L"The command(s) completed with errors (", 0), 0u);
        // Ended: the Messages pane no longer notifies anyone about this display.
        EXPECT_EQ(p->notifyOnClose.wnd, 0u);
    }
    EXPECT_EQ(CookieObject(cookie, TPtrKind::ExecDisplay), nullptr);
    TableShowHostFactory() = nullptr;
}

TEST(MessagesPaneWin, ARefreshPaneIsRefilledOnlyWhileItLives) {
    THost host;
    InstallExecDisplayWin();
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    ts->editorWnd = host.editor;
    EXPECT_TRUE(ts->Show(m, L"select 1 as a", L"One", L"", 0, 0));
    auto* first = dynamic_cast<TTablePan*>(GetPan(ts->firstTab));
    ASSERT_NE(first, nullptr);
    // Refilled in place: the same pane shows the new rows.
    EXPECT_TRUE(ts->Show(m, L"select 1 as a union all select 2", L"One", L"", 0, 0, 0, first));
    EXPECT_EQ(first->Table()->RowsCnt(), 2);
    // Closed: a refresh that names it makes a new tab instead of writing into the freed pane.
    void* gone = first;
    ClosePanes(IsPaneOf<TTablePan>, host.editor, L"One");
    PumpQueued();
    ts->firstTab = nullptr;
    EXPECT_TRUE(ts->Show(m, L"select 3 as a", L"Again", L"", 0, 0, 0, gone));
    auto* again = dynamic_cast<TTablePan*>(GetPan(ts->firstTab));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Caption(), L"Again");
    ts->ShowEnd(false);
    TableShowHostFactory() = nullptr;
}

// A hidden Messages pane is freed soon after (never inside the call that hid it), and a display
// that writes again afterwards makes a new pane instead of reaching the freed one.
TEST(MessagesPaneWin, AHiddenPaneIsFreedAndTheDisplayMakesANewOne) {
    THost host;
    InstallExecDisplayWin();
    auto ts = TTableShow::ShowBegin(nullptr, false, nullptr, true);
    ts->editorWnd = host.editor;
    ts->AddMsg(0, L"first", 2);
    ts->ShowResults(false, false);
    TSyntaxPan* p = FindSyntaxPan(host.editor, L"Messages");
    ASSERT_NE(p, nullptr);
    const HWND w = p->Window();
    p->Show(false);
    EXPECT_TRUE(::IsWindow(w)) << "freed inside the call that hid it";
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(w); }, 3000)) << "the hidden pane was not freed";
    EXPECT_EQ(FindSyntaxPan(host.editor, L"Messages"), nullptr);
    ts->AddMsg(1, L"second", 2);
    ts->ShowResults(false, false);
    TSyntaxPan* again = FindSyntaxPan(host.editor, L"Messages");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->MessageCount(), 1);
    EXPECT_EQ(again->GetMessage(0), L"second");
    ts->ShowEnd(false);
    ts.reset();
    TableShowHostFactory() = nullptr;
}

// Whether the 16 x 16 icon box at the start of a pane's tab, as the tab strip paints it, holds a
// pixel of this colour (the picture's own colours: no other part of a tab has them).
bool TabIconHas(TDockablePan& pane, int r, int g, int b) {
    TPanTab* tab = pane.GetTab();
    if (!tab || !tab->pan) return false;
    TShot shot(PanWindow(tab->pan));
    for (int y = tab->top; y < tab->top + 20; ++y)
        for (int x = tab->left + 3; x < tab->left + 19; ++x)
            if (Near(shot.At(x, y), r, g, b, 6)) return true;
    return false;
}

TEST(MessagesPaneWin, ResultAndMessagesTabsShowTheirIcons) {
    THost host;
    InstallExecDisplayWin();
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    ts->editorWnd = host.editor;
    EXPECT_TRUE(ts->Show(m, L"select 1 as a", L"Of a table", L"", 0, 0, int(otTable)));
    auto* table = dynamic_cast<TTablePan*>(GetPan(ts->firstTab));
    ts->firstTab = nullptr;
    EXPECT_TRUE(ts->Show(m, L"select 2 as b", L"Of a query", L"", 0, 0, int(otView)));
    auto* view = dynamic_cast<TTablePan*>(GetPan(ts->firstTab));
    ASSERT_TRUE(table && view);
    EXPECT_EQ(table->FIcon, GetRsrcBmp(ResultTabIcon(tiTabTable), clBlack));
    EXPECT_EQ(view->FIcon, GetRsrcBmp(ResultTabIcon(tiTabView), clBlack));
    ts->ShowEnd(true);
    TSyntaxPan* p = FindSyntaxPan(host.editor, L"Messages");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FIcon, GetRsrcBmp(ResultTabIcon(tiTabWarn), clBlack)) << "no errors: the warning sign";
    // The pictures on screen: the blue header of the table, the green one of the query, the
    // yellow sign of the Messages pane.
    table->Activate();
    PumpMessages(150);
    EXPECT_TRUE(TabIconHas(*table, 0x2B, 0x57, 0x9A));
    EXPECT_FALSE(TabIconHas(*table, 0x2E, 0x8B, 0x57));
    view->Activate();
    PumpMessages(150);
    EXPECT_TRUE(TabIconHas(*view, 0x2E, 0x8B, 0x57));
    EXPECT_TRUE(TabIconHas(*p, 0xFF, 0xD0, 0x30));
    ts.reset();

    // A run with an error ends with the error sign on its Messages pane.
    auto failing = TTableShow::ShowBegin(nullptr, false, nullptr, true);
    failing->editorWnd = host.editor;
    EXPECT_FALSE(failing->Show(m, L"select nope", L"", L"", 0, 0));
    failing->ShowEnd(true);
    p = FindSyntaxPan(host.editor, L"Messages");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FIcon, GetRsrcBmp(ResultTabIcon(tiTabError), clBlack));
    PumpMessages(150);
    EXPECT_TRUE(TabIconHas(*p, 0xE0, 0x30, 0x30));
    EXPECT_FALSE(TabIconHas(*p, 0xFF, 0xD0, 0x30));
    failing.reset();
    TableShowHostFactory() = nullptr;
}

TEST(MessagesPaneWin, TheMenuOffersTheUsersCommandsForMessagesPanesAndRunsThem) {
    THost host;
    TCustomCommands cmds;
    const std::wstring file = DecodeUtf8(testing::TempDir()) + L"qv_custom_msgs.txt";
    ::DeleteFileW(file.c_str());
    cmds.SetAsString(
        L"To viewer\t0\t4\t1\t\tviewer.exe -f %1 -c %2\r\nGrid only\t0\t1\t3\t\tx.exe\r\nSave them\t1\t0\t1\t" + file +
        L"\t");
    CustomCommandsSource() = [&] { return &cmds; };
    CustomCmdConnStr() = [](HWND, std::wstring& s) {
        s = L"Server=127.0.0.1;Db=qv";
        return true;
    };
    std::vector<std::wstring> started;
    std::wstring startedFileText;
    CustomCmdStarter() = [&](HWND, const std::wstring& program, const std::wstring& args) {
        started.push_back(program + L" " + args);
        const size_t q = args.find(L'"'), q2 = args.find(L'"', q + 1);
        startedFileText = DecodeUtf8(FileBytes(args.substr(q + 1, q2 - q - 1)));
        return true;
    };
    EXPECT_TRUE(ShowSyntaxResults(host.editor, {Msg(0, L"one", 2), Msg(1, L"two", 0)}, false));
    TSyntaxPan* p = FindSyntaxPan(host.editor, L"Syntax Check");
    ASSERT_NE(p, nullptr);
    p->nPopup = nullptr;
    p->PopupOnShow();
    // Web search, the commands for all panes and for Messages panes, a separator, Multiline.
    std::vector<std::wstring> captions;
    for (const auto& it : p->popup->top) captions.push_back(it->caption);
    EXPECT_EQ(captions, (std::vector<std::wstring>{L"Copy Line to Clipboard", L"Copy All to Clipboard", L"Save As...",
                                                   L"-", L"Search Web for Help With This Error...", L"-", L"To viewer",
                                                   L"Save them", L"-", L"Multiline Text"}));
    p->PopupOnClick(kCustomCmdMenuBase + 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].rfind(L"viewer.exe -f \"", 0), 0u) << EncodeUtf8(started[0]);
    EXPECT_NE(started[0].find(L" -c \"Server=127.0.0.1;Db=qv\""), std::wstring::npos) << EncodeUtf8(started[0]);
    EXPECT_EQ(startedFileText, L"one\r\ntwo\r\n");
    p->PopupOnClick(kCustomCmdMenuBase + 2);
    EXPECT_EQ(FileBytes(file), "one\r\ntwo\r\n");
    ::DeleteFileW(file.c_str());
    CustomCommandsSource() = nullptr;
    CustomCmdConnStr() = nullptr;
    CustomCmdStarter() = [](HWND o, const std::wstring& prg, const std::wstring& a) { return ShellExec(o, prg, a); };
}

// The rows of a COPY ... FROM STDIN are typed into the editable text preview, captioned with the
// statement; what the user saves goes to the server.
// Each tick while the preview waits: the rows once, then Save, again on a later tick should
// the form not have closed; the test kills the timer once the run returns.
void CALLBACK TypeCopyRows(HWND, UINT, UINT_PTR, DWORD) {
    TfmTextPrv* f = OpenTextPreview();
    if (!f || !f->Modal()) return;
    if (f->MemoText().empty()) ::SendMessageW(f->Memo, EM_REPLACESEL, 0, LPARAM(L"1\tone\n2\ttwo\n"));
    f->btnSave->Click();
}

TEST(MessagesPaneWin, CopyFromStdinTakesTheRowsTypedIntoTheTextPreview) {
    THost host;
    InstallExecDisplayWin();
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    // A statement kept waiting (a lock another session holds) ends with an error, not a hang.
    ASSERT_TRUE(m.ExecNonQuery(L"set statement_timeout = '60s'"));
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_copyin; create table qv_copyin(id int, t text)"));
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true);
    ts->editorWnd = host.editor;
    const UINT_PTR t = ::SetTimer(nullptr, 0, 50, TypeCopyRows);
    ts->Show(m, L"copy qv_copyin from stdin", L"", L"", 0, 0);
    ::KillTimer(nullptr, t);
    ts->ShowEnd(false);
    ts.reset();
    bool ok = false;
    EXPECT_EQ(ExecQueryText(m, L"select string_agg(id || ':' || t, ',' order by id) from qv_copyin", &ok),
              L"1:one,2:two");
    EXPECT_TRUE(ok) << EncodeUtf8(m.lastError);
    (void)m.ExecNonQuery(L"drop table qv_copyin");
    TableShowHostFactory() = nullptr;
}

TEST(MessagesPaneWin, TablePaneOnAParentShowsTheFirstRows) {
    THost host;
    TPGNative m{dbPostgre};
    ASSERT_TRUE(m.Connect(PgConnInfo())) << EncodeUtf8(m.lastError);
    ASSERT_TRUE(m.ExecNonQuery(L"drop table if exists qv_top"));
    ASSERT_TRUE(
        m.ExecNonQuery(L"create table qv_top as select g as id, 'row ' || g as name from generate_series(1, 150) g"));
    TTablePan* p = ShowTopRows(m, L"qv_top", host.frame);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->Table(), nullptr);
    EXPECT_EQ(p->Table()->RowsCnt(), 100);
    EXPECT_EQ(p->Table()->ColsCnt(), 2);
    PumpQueued();
    ::RedrawWindow(p->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    TShot shot(p->Window());
    // The header row takes the grid's fixed colour, a data cell white.
    EXPECT_TRUE(Near(shot.At(p->PanelWidth() - 20 < 60 ? 40 : 60, 3), 216, 223, 216)) << std::hex << shot.At(60, 3);
    EXPECT_TRUE(Near(shot.At(60, p->charSize.y + 4 + 6 + 4), 255, 255, 255, 30));
    TPanWnd::Free(p);
    (void)m.ExecNonQuery(L"drop table qv_top");
}

} // namespace

} // namespace qv
