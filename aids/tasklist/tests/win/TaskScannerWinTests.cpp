// The scanner's commands and channel in this process, and the whole round under Wine: the pane
// starts qvscan.exe, which scans a folder and reports back, and the pane shows what it found.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>

#include "../TaskFixture.h"
#include "aids/tasklist/TaskObjScan.h"
#include "aids/tasklist/win/TaskChannel.h"
#include "aids/tasklist/win/TaskListPan.h"
#include "aids/tasklist/win/TaskListScanner.h"
#include "explorer/tests/TreeServers.h"
#include "foundation/SysSeams.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/win/Win32Seams.h"
#include "foundation/MySysUtils.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/UserFile.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/prefs/ConnectPref.h"
#include "module/CmdHost.h"
#include "module/SavedConns.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vtv/win/VirtualTreeView.h"

namespace qv {

namespace {

// Counts the calls of the exit callback that SetUp installs, so a test sees when the scanner would
// end its program while the test process lives on.
int gExits = 0;

// The system's STATIC class gives a real window handle without registering a class. The window
// lacks WS_VISIBLE, so nothing appears on screen, and the caller destroys it.
HWND PlainWindow() {
    return ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// The store is opened afresh at each call, so a polling caller sees what the scanner thread saved
// last. A store with no "files" section gives an empty list, because a null pugixml node has no
// children.
std::vector<std::wstring> StorePaths(const std::wstring& dir) {
    std::vector<std::wstring> out;
    TTaskStore s(TTaskStore::tmRead, dir);
    for (pugi::xml_node e = s.Root().child("files").first_child(); e; e = e.next_sibling())
        out.push_back(AttrText(e, "path"));
    return out;
}

// With autoupdate off a registration alone starts no scan, so a test can choose the moment itself.
// With it on, registering a pane is enough to get the folder scanned.
void WriteSettings(const std::wstring& dir, const std::wstring& folder, bool autoupdate) {
    TTaskStore s(TTaskStore::tmWrite, dir);
    pugi::xml_node st = s.Section("settings");
    st.append_attribute("autoupdate") = autoupdate ? "1" : "0";
    pugi::xml_node f = st.append_child("files");
    f.append_attribute("subfolders") = "1";
    f.append_attribute("filter") = "*.sql";
    f.append_child("folder").text() = XmlUtf8(folder).c_str();
    s.Save();
}

} // namespace

// Drives the scanner by direct calls of TaskListCommand in this process. The scanning thread and
// the store are real, but no scanner window or request message is involved.
class TaskScannerCommands : public TTaskDirFixture {
protected:
    // The base fixture goes first because dir, which it provides, is handed to the scanner below.
    void SetUp() override {
        TTaskDirFixture::SetUp();
        InstallWin32Seams();
        gExits = 0;
        SetTaskScannerDir(dir);
        // Removing the last pane runs this callback. Counting here keeps the scanner's end from
        // reaching the test process.
        SetScannerExit([] { ++gExits; });
    }
    void TearDown() override {
        // The stop command comes before the callback and the folder are taken away, so no pass is
        // still running when they go.
        TaskListCommand(-2, 0);
        SetScannerExit(nullptr);
        SetTaskScannerDir(L"");
        TTaskDirFixture::TearDown();
    }
};

// Registrations form a list in order of arrival that keeps duplicates, and an unregister drops the
// entries of that window together. The exit callback runs whenever an unregister or an end request
// leaves the list empty, even if it was empty before.
TEST_F(TaskScannerCommands, RegistrationsAndTheirEnd) {
    WriteSettings(dir, Folder("src"), false);
    HWND a = PlainWindow(), b = PlainWindow();
    TaskListCommand(1, intptr_t(a));
    // Registering the same window again is deliberate: the list becomes {a, a, b}, which lets the
    // single unregister of a below show that both entries go at once.
    TaskListCommand(1, intptr_t(a));
    TaskListCommand(1, intptr_t(b));
    EXPECT_EQ(TaskListClients(), (std::vector<HWND>{a, a, b}));
    EXPECT_FALSE(TaskScannerRunning()); // automatic update off: no scan on the first pane
    TaskListCommand(2, intptr_t(a));    // both of a's registrations go
    EXPECT_EQ(TaskListClients(), std::vector<HWND>{b});
    EXPECT_EQ(gExits, 0);
    // b was the last entry, so this is the first command to leave the list empty, and the count
    // goes from 0 to 1.
    TaskListCommand(2, intptr_t(b));
    EXPECT_EQ(gExits, 1);
    TaskListCommand(2, intptr_t(a)); // never registered, nothing registered: the program ends
    EXPECT_EQ(gExits, 2);
    TaskListCommand(-3, 0); // the thread's own end request with no pane left
    EXPECT_EQ(gExits, 3);
    TaskListCommand(1, intptr_t(b));
    TaskListCommand(-3, 0); // with a pane registered it is ignored
    EXPECT_EQ(gExits, 3);
    TaskListCommand(2, intptr_t(b));
    ::DestroyWindow(a);
    ::DestroyWindow(b);
}

// The argument of command 0 chooses the work: 0 only watches the folders, 1 scans files at once.
// The test goes from watching to a requested scan, then to a scan the watch starts, and last to a
// clear.
TEST_F(TaskScannerCommands, ScanNowOrOnlyWatchThenRescanOnRequest) {
    const std::wstring src = Folder("src");
    const std::wstring a = Write("src/a.sql", "-- TODO: a");
    WriteSettings(dir, src, false);
    HWND pane = PlainWindow();
    TaskListCommand(1, intptr_t(pane));
    TaskListCommand(0, 0); // watch only
    ASSERT_TRUE(TaskScannerRunning());
    // That nothing happens cannot be polled for, so the test gives the thread a fixed time in
    // which a wrong scan would have filled the store.
    PumpMessages(600);
    EXPECT_TRUE(StorePaths(dir).empty());
    TaskListCommand(0, 1); // files now
    // The whole list is compared, so a second entry or another spelling of the path would keep the
    // wait going until it times out.
    EXPECT_TRUE(PumpUntil([&] { return StorePaths(dir) == std::vector<std::wstring>{a}; }, 10000));
    // a change in the watched folder wakes the thread without a request
    const std::wstring b = Write("src/b.sql", "-- BUG: b");
    // No command was sent since the first file was found, so the second path can only come from
    // the watch.
    EXPECT_TRUE(PumpUntil([&] { return StorePaths(dir).size() == 2; }, 10000));
    TaskListCommand(3, 0); // clear: the store is empty, the scanner stopped
    EXPECT_TRUE(StorePaths(dir).empty());
    EXPECT_FALSE(TaskScannerRunning());
    EXPECT_FALSE(std::filesystem::exists(root_ / "store" / "Quorvane.sfl"));
    // Clearing stops the scanner but keeps the pane registered. Without this line the window would
    // stay in the list that the next test compares.
    TaskListCommand(2, intptr_t(pane));
    ::DestroyWindow(pane);
}

// A pane that writes a second file the moment the scanner tells it it is reading the first:
// the pass has listed the folder by then, so only a watch armed before the pass can see it.
namespace {

// A hook for one use: WritingPaneProc empties it as it calls it, so later status messages do not
// write the file again.
std::function<void()> gOnScanningFile;
// The STATIC class's own procedure, saved when the pane is subclassed, which handles what
// WritingPaneProc does not.
WNDPROC gStaticProc = nullptr;
// WM_COPYDATA is sent, not posted, so the sender waits while the hook writes its file. That places
// the write inside the pass, after the folder was listed and before the pass goes on.
LRESULT CALLBACK WritingPaneProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (cds->dwData == WM_APP_TASKLISTSTATUS &&
            std::wstring_view(static_cast<const wchar_t*>(cds->lpData)).starts_with(L"Scanning file ") &&
            gOnScanningFile)
            std::exchange(gOnScanningFile, nullptr)();
        // TRUE tells the sender that the data was taken. Other WM_COPYDATA messages get the same
        // answer without being looked at.
        return TRUE;
    }
    return ::CallWindowProcW(gStaticProc, w, m, wp, lp);
}

} // namespace

// A watch that was armed only after the pass would miss b.sql, which is written in the middle of
// it, and the store would stay at one path until something else changed.
TEST_F(TaskScannerCommands, AFileWrittenWhileAPassRunsIsFoundByTheNext) {
    const std::wstring src = Folder("src");
    const std::wstring a = Write("src/a.sql", "-- TODO: a");
    WriteSettings(dir, src, false);
    HWND pane = PlainWindow();
    // The pane is subclassed before it registers, so the first status message already meets the
    // hook.
    gStaticProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(pane, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WritingPaneProc)));
    std::wstring b;
    // The hook holds b by reference, so it must be emptied before b leaves scope. That is done at
    // the end of the test.
    gOnScanningFile = [&] { b = Write("src/b.sql", "-- BUG: b"); };
    TaskListCommand(1, intptr_t(pane));
    TaskListCommand(0, 1);
    // Only one scan was requested. The second path therefore needs a further pass, which the
    // change in the folder has to start.
    EXPECT_TRUE(PumpUntil([&] { return StorePaths(dir).size() == 2; }, 10000));
    // A filled b proves that the hook ran and that b.sql was written during a pass, not left over
    // from elsewhere.
    EXPECT_FALSE(b.empty());
    // Unregistering the last pane stops the thread, so no status message can reach the hook while
    // it is being reset.
    TaskListCommand(2, intptr_t(pane));
    gOnScanningFile = nullptr;
    ::DestroyWindow(pane);
}

// Each refusal differs from an accepted request in one point, so the reason text shows which check
// refused it: the key, the pane's property, the sender window or the loaded engine.
TEST(TaskChannel, AcceptsOnlyKeyedRequestsFromTrustedSendersAndRegistersOnlyPanes) {
    InstallWin32Seams();
    ASSERT_TRUE(PublishScannerKey());
    // A process's module list contains its own executable. Naming that executable as an engine
    // module lets this process's windows pass the engine check without loading the real library.
    TrustModuleAsEngine(std::filesystem::path(ModuleFileName(nullptr)).filename().wstring());
    // The three windows differ only in that pane gets the task-list property below. sender and
    // plain do not carry it.
    HWND sender = PlainWindow(), plain = PlainWindow(), pane = PlainWindow();
    ::SetPropW(pane, kTaskListPanProp, HANDLE(1));
    uint64_t key = 0;
    ASSERT_TRUE(ReadScannerKey(key));
    // Builds a request by hand and gives it straight to the checking function, so no message is
    // sent. The text in why counts only when the result is false, since success leaves the earlier
    // text in place.
    auto request = [&](int64_t cmd, HWND arg, uint64_t k, HWND from, std::wstring& why) {
        TScanRequest r;
        // Written out because the channel keeps its constant private to its own source file. The
        // two values must stay equal, or the first request here is refused.
        r.magic = 0x51565354;
        r.size = sizeof r;
        r.key = k;
        r.command = cmd;
        r.argument = int64_t(intptr_t(arg));
        r.sender = uint64_t(uintptr_t(from));
        COPYDATASTRUCT cds{WM_APP_UPDATETASKLIST, sizeof r, &r};
        TScanRequest got;
        return AcceptScannerRequest(cds, got, why);
    };
    std::wstring why;
    EXPECT_TRUE(request(0, nullptr, key, sender, why)) << why;
    // Command 1 has two windows checked, the sender and the pane in the argument. Both belong to
    // this process, and only the argument needs the property.
    EXPECT_TRUE(request(1, pane, key, sender, why)) << why;
    // key + 1 differs from key for every value, even when the addition wraps to zero.
    EXPECT_FALSE(request(0, nullptr, key + 1, sender, why));
    EXPECT_EQ(why, L"the request does not carry the session's key");
    EXPECT_FALSE(request(1, plain, key, sender, why));
    EXPECT_EQ(why, L"only task-list panes can be registered");
    // A null sender fails the window check after the key was accepted.
    EXPECT_FALSE(request(0, nullptr, key, nullptr, why));
    // An empty name withdraws the extra module. The same request that passed above must now fail,
    // though its key and user are unchanged.
    TrustModuleAsEngine(L"");
    EXPECT_FALSE(request(0, nullptr, key, sender, why)); // this program has not loaded the engine
    EXPECT_EQ(why, L"the window's process has not loaded the engine");
    for (HWND w : {sender, plain, pane}) ::DestroyWindow(w);
}

// The scanner program as the product runs it: started by the pane, talking to it across
// processes. The test process loads the engine, as every host with a pane has.
class TaskListRound : public ::testing::Test {
protected:
    // edit is a child of main and is the window that panes are shown for. main gives the panes a
    // visible top-level window that can take the foreground.
    HWND main = nullptr, edit = nullptr;
    HMODULE engine = nullptr;
    std::filesystem::path src;
    std::wstring dir;

    // RecordingEdit is a plain callback with no fixture object at hand, so the procedure it
    // forwards to is kept in a static that SetUp fills for each test.
    static WNDPROC& EditProc() {
        static WNDPROC p = nullptr;
        return p;
    }
    // The go-to messages the editor received, in order, as line and column. It outlives a single
    // test, so SetUp empties it.
    static std::vector<std::pair<WPARAM, LPARAM>>& Gotos() {
        static std::vector<std::pair<WPARAM, LPARAM>> g;
        return g;
    }
    // The message is recorded and then still handed to the edit control, whose behaviour stays as
    // it was.
    static LRESULT CALLBACK RecordingEdit(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_APP_GOTOTASK) Gotos().emplace_back(wp, lp);
        return ::CallWindowProcW(EditProc(), w, m, wp, lp);
    }

    // The order matters: the engine is loaded, then its version gives the store folder, then old
    // files are removed, and only then do the windows appear that a pane can be shown for.
    void SetUp() override {
        InstallWin32Seams();
        engine = ::LoadLibraryW(QV_ENGINE_DLL);
        ASSERT_NE(engine, nullptr);
        // The scanner's store is the engine's per-user folder: its version names it.
        DWORD h = 0;
        const DWORD n = ::GetFileVersionInfoSizeW(QV_ENGINE_DLL, &h);
        std::vector<BYTE> info(n);
        // A size of zero means there is no version resource. The check stops the test there,
        // before the empty buffer is read.
        ASSERT_TRUE(n && ::GetFileVersionInfoW(QV_ENGINE_DLL, 0, n, info.data()));
        VS_FIXEDFILEINFO* ffi = nullptr;
        UINT len = 0;
        // ffi points into info and owns nothing, so info has to stay alive until the version
        // numbers have been read.
        ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&ffi), &len));
        wchar_t appData[MAX_PATH];
        ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
        dir = std::wstring(appData) + L"\\Quorvane\\" + std::to_wstring(HIWORD(ffi->dwFileVersionMS)) + L"." +
              std::to_wstring(LOWORD(ffi->dwFileVersionMS)) + L"\\";
        std::filesystem::create_directories(dir);
        // The store and both indexes from an earlier run are removed. Old entries would otherwise
        // count towards the object numbers the tests wait for.
        for (const wchar_t* f : {kTaskStoreFile, kFileIndexFile, kObjIndexFile}) std::filesystem::remove(dir + f);
        src = std::filesystem::temp_directory_path() / "qvtask-round";
        std::filesystem::remove_all(src);
        std::filesystem::create_directories(src);
        main = ::CreateWindowExW(0, L"STATIC", L"task host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                                 760, 560, nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 740, 500, main, nullptr,
                                 nullptr, nullptr);
        EditProc() = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(edit, GWLP_WNDPROC, LONG_PTR(&RecordingEdit)));
        Gotos().clear();
        // The callback holds this fixture, so TearDown takes it away before the fixture is
        // destroyed.
        DockTargetWindows() = [this] { return std::vector<HWND>{edit}; };
    }
    // The panes close while their windows still exist, so they can unregister. The wait for the
    // scanner's window to vanish then keeps this run's program from meeting the next test.
    void TearDown() override {
        ClosePanes(IsPaneOf<TTaskListPan>, edit, L"");
        PumpQueued();
        // the last pane gone, the scanner program ends
        EXPECT_TRUE(PumpUntil([] { return !::FindWindowW(kScannerClass, kScannerTitle); }, 15000));
        DockTargetWindows() = nullptr;
        // main is null when SetUp stopped at an early check. Destroying it also destroys its child
        // edit.
        if (main) ::DestroyWindow(main);
        std::error_code ec;
        // The error code form does not throw, so a file that is still held open does not turn the
        // cleanup into a failure.
        std::filesystem::remove_all(src, ec);
    }
    // Binary mode keeps the line ends as the test wrote them. Text mode on Windows would turn
    // "\r\n" into "\r\r\n". The full path is returned for comparison with what the scanner
    // reports.
    std::wstring WriteSrc(const std::filesystem::path& rel, const std::string& text) {
        std::filesystem::create_directories((src / rel).parent_path());
        std::ofstream(src / rel, std::ios::binary) << text;
        return (src / rel).wstring();
    }
};

TEST_F(TaskListRound, ThePaneStartsTheScannerAndShowsWhatItFound) {
    ASSERT_FALSE(::FindWindowW(kScannerClass, kScannerTitle)) << "a scanner of another run is still there";
    // Paths long enough that "Scanning file " and one of them exceed what a global atom holds.
    std::filesystem::path deep = "zz";
    while ((src / deep).wstring().size() < 200) deep /= std::string(30, 'd');
    // Three of the four lines carry a task and "select 1;" does not, so this file must yield three
    // items, with HACK as the second.
    const std::wstring a = WriteSrc(deep / "a.sql",
                                    "select 1;\r\n-- TODO: index the orders table\r\n/* HACK: a temporary fix */\r\n"
                                    "-- [BOOKMARK:3] the totals\r\n");
    // The filler brings the path to 245 characters: the folder, one separator, 240 minus the
    // folder's length, and 4 for ".sql". The 14 characters of "Scanning file " make it 259, over
    // the limit of 255. The folder must stay below 240 for this to work, since the subtraction is
    // unsigned.
    const std::wstring longFile =
        WriteSrc(deep / (std::string(240 - (src / deep).string().size(), 'f') + ".sql"), "-- BUG: deep\r\n");
    ASSERT_GT((L"Scanning file " + longFile).size(), 255u);
    // With autoupdate on, registering the pane starts the scan. The test itself sends no scan
    // command.
    WriteSettings(dir, src.wstring(), true);

    std::vector<std::wstring> opened;
    TTaskListHost host;
    host.scannerProgram = QV_SCAN_EXE;
    host.storeDir = dir;
    host.isAttachedEditor = [this](HWND w) { return w == edit; };
    // Returning true reports the file as opened, after which the pane may send the editor to the
    // line.
    host.openFile = [&](const std::wstring& p) {
        opened.push_back(p);
        return true;
    };
    TTaskListPan* pan = ShowTaskListPan(edit, host);
    ASSERT_NE(pan, nullptr);
    EXPECT_TRUE(pan->Registered());
    // Two files with tasks make two objects. The wait is long because a separate program has to
    // start, scan and save first.
    ASSERT_TRUE(PumpUntil([&] { return pan->Objects().size() == 2; }, 20000));
    // The order of the two files in the list is not fixed, so the object is chosen by its path.
    const TtlObject& first = pan->Objects()[0].path == a ? pan->Objects()[0] : pan->Objects()[1];
    ASSERT_EQ(first.items.size(), 3u);
    // The space before the closing comment mark belongs to the item's text.
    EXPECT_EQ(TaskItemText(first.items[1], 0), L"HACK: a temporary fix ");
    // the last status text came whole, past the atom's limit
    const std::wstring last = pan->StatusText();
    EXPECT_TRUE(last == L"Scanning file " + longFile || last == L"Scanning file " + a) << last;
    EXPECT_GT(last.size(), 255u);

    // The window was created at 20, 20, so a pointer at 0, 0 lies outside it and leaves no hover
    // effect in the picture.
    MovePointerTo({0, 0});
    PumpMessages(700);
    EXPECT_TRUE(SaveWindowPng(L"tasklist-pane.png", main));
    // the bookmark's blue flag is painted in the tree
    HWND tree = pan->Tree()->Handle();
    RECT rc;
    ::GetClientRect(tree, &rc);
    HDC dc = ::GetDC(tree);
    // Counts pixels of exactly the flag's colour in the 80 leftmost columns. Asking for more than
    // 40 takes an area of colour, not a few stray dots.
    int blue = 0;
    for (int y = 0; y < rc.bottom; y += 1)
        for (int x = 0; x < 80; ++x)
            if (::GetPixel(dc, x, y) == RGB(0x40, 0x80, 0xE0)) ++blue;
    ::ReleaseDC(tree, dc);
    EXPECT_GT(blue, 40);

    // opening the HACK item opens its file and sends the editor to its line once it has the focus
    TVirtualTree& m = pan->Tree()->Model();
    m.ClearSelection();
    m.Select(m.Child(m.Child(nullptr, pan->Objects()[0].path == a ? 0 : 1), 1));
    pan->OpenTaskItem();
    EXPECT_EQ(opened, std::vector<std::wstring>{a});
    ::SetForegroundWindow(main);
    ::SetFocus(edit);
    EXPECT_TRUE(PumpUntil([&] { return !Gotos().empty(); }, 5000));
    ASSERT_EQ(Gotos().size(), 1u);
    EXPECT_EQ(Gotos()[0], std::make_pair(WPARAM(2), LPARAM(3))); // line 3 (0-based 2), column 3
    EXPECT_EQ(pan->GotoTarget(), edit);
}

// The focus is first on an edit control that the host does not accept. The go-to must stay pending
// through that time and then reach the accepted editor once, unchanged.
TEST_F(TaskListRound, TheGoToWaitsForAnAttachedEditorAndNeverGoesElsewhere) {
    WriteSettings(dir, src.wstring(), false);
    HWND other =
        ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, main, nullptr, nullptr, nullptr);
    TTaskListHost host;
    host.scannerProgram = QV_SCAN_EXE;
    host.storeDir = dir;
    host.isAttachedEditor = [this](HWND w) { return w == edit; };
    TTaskListPan* pan = ShowTaskListPan(edit, host);
    ASSERT_NE(pan, nullptr);
    ::SetForegroundWindow(main);
    ::SetFocus(other);
    ::PostMessageW(pan->Window(), WM_APP_GOTOTASK, 4, 2);
    // Gives the pane time to look at the focus and wrongly choose the other window.
    PumpMessages(800);
    EXPECT_EQ(pan->GotoTarget(), nullptr); // a window that is no attached editor gets nothing
    ::SetFocus(edit);
    // Nothing is posted again here: moving the focus is enough to release the waiting go-to.
    EXPECT_TRUE(PumpUntil([&] { return pan->GotoTarget() == edit; }, 5000));
    ASSERT_EQ(Gotos().size(), 1u);
    EXPECT_EQ(Gotos()[0], std::make_pair(WPARAM(4), LPARAM(2)));
}

// The scanner thread's database pass over PostgreSQL in this process fills the store the real
// scanner program then serves; the pane shows the objects with their tasks and opens one
// through its connection.
TEST_F(TaskListRound, ThePaneShowsTheTasksFoundInDatabaseObjects) {
    ASSERT_FALSE(::FindWindowW(kScannerClass, kScannerTitle)) << "a scanner of another run is still there";
    TTreeServer pg;
    // The first statement drops what an interrupted run may have left. Two of the three routines
    // contain tasks and plain() has none, so two objects are expected, not three.
    ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_tlpane"),
                        {L"DROP SCHEMA IF EXISTS zq_tlpane CASCADE", L"CREATE SCHEMA zq_tlpane",
                         L"CREATE FUNCTION zq_tlpane.order_total(a int) RETURNS int LANGUAGE plpgsql AS $$\nBEGIN\n"
                         L"  -- TODO: round to cents\n  RETURN a * 2;\nEND $$",
                         L"CREATE PROCEDURE zq_tlpane.close_day() LANGUAGE plpgsql AS $$\nBEGIN\n"
                         L"  /* BUG: runs twice at midnight */\n  -- [BOOKMARK:4] the end of the day\n  NULL;\nEND $$",
                         L"CREATE FUNCTION zq_tlpane.plain() RETURNS int LANGUAGE sql AS 'select 1'"}));
    const std::wstring db = pg.am->dbm->dbConn.dbName;
    {
        // The scope ends this store object before the scanner opens the same file.
        TTaskStore s(TTaskStore::tmWrite, dir);
        pugi::xml_node st = s.Section("settings");
        st.append_attribute("autoupdate") = "0";
        pugi::xml_node o = st.append_child("objects");
        o.append_attribute("delay") = "0";
        // The scan is limited to one schema, named as server, database and schema, each in quotes.
        // "pg" is the connection name that the callback below answers to.
        o.append_child("object").text() = XmlUtf8(L"\"pg\".\"" + db + L"\".\"zq_tlpane\"").c_str();
        s.Save();
    }
    SetTaskScannerDir(dir);
    // Only "pg" is resolved, and other names get null. The callback refers to pg, so it is
    // withdrawn before that connection is closed.
    SetTaskScannerConnections(
        [&](const std::wstring& n) { return n == L"pg" ? AssistTaskCatalogue(*pg.am) : nullptr; });
    // Removing the last pane below calls the exit callback. An empty one keeps this process
    // running.
    SetScannerExit([] {});
    HWND client = PlainWindow();
    TaskListCommand(1, intptr_t(client));
    TaskListCommand(0, 2); // objects now
    // Opens the store again at each call and counts the entries under "objects", whatever their
    // content.
    auto objects = [&] {
        TTaskStore s(TTaskStore::tmRead, dir);
        return int(std::distance(s.Root().child("objects").begin(), s.Root().child("objects").end()));
    };
    // The result is kept instead of being asserted here, because a failed assertion returns at
    // once and would leave the thread running and the callbacks set. It is checked after they are
    // withdrawn.
    const bool found = PumpUntil([&] { return objects() == 2; }, 20000);
    TaskListCommand(2, intptr_t(client)); // stops the thread
    ::DestroyWindow(client);
    SetScannerExit(nullptr);
    SetTaskScannerConnections(nullptr);
    SetTaskScannerDir(L"");
    ASSERT_TRUE(found);
    EXPECT_TRUE(std::filesystem::exists(dir + kObjIndexFile)) << "the object index is kept for the next pass";

    std::vector<std::wstring> opened;
    TTaskListHost host;
    host.scannerProgram = QV_SCAN_EXE;
    host.storeDir = dir;
    host.isAttachedEditor = [this](HWND w) { return w == edit; };
    // An empty string means the object was opened. Other text would be the reason why not.
    host.openObject = [&](const TtlObject& o) {
        opened.push_back(o.server + L" " + o.path);
        return std::wstring();
    };
    TTaskListPan* pan = ShowTaskListPan(edit, host);
    ASSERT_NE(pan, nullptr);
    // Automatic update is off, so the pane shows what the pass above stored. No second database
    // scan is needed.
    ASSERT_TRUE(PumpUntil([&] { return pan->Objects().size() == 2; }, 20000));
    const TtlObject* proc = nullptr;
    for (const TtlObject& o : pan->Objects())
        if (o.path.find(L"close_day") != std::wstring::npos) proc = &o;
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->server, L"pg");
    EXPECT_EQ(proc->oType, int(otProc));
    ASSERT_EQ(proc->items.size(), 2u);
    // Finding the text at position 0 tests only how the item begins, so whatever follows the words
    // is left open.
    EXPECT_EQ(TaskItemText(proc->items[0], 0).rfind(L"BUG: runs twice at midnight", 0), 0u);

    MovePointerTo({0, 0});
    TVirtualTree& m = pan->Tree()->Model();
    m.FullExpand();
    PumpMessages(700);
    EXPECT_TRUE(SaveWindowPng(L"tasklist-pane-objects.png", main));
    // The list has two entries, so comparing the address of the first one tells the index of the
    // procedure, which is also its place in the tree.
    const int procIdx = &pan->Objects()[0] == proc ? 0 : 1;
    m.ClearSelection();
    m.Select(m.Child(m.Child(nullptr, unsigned(procIdx)), 0));
    pan->OpenTaskItem();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find(L"pg "), std::wstring::npos);
    EXPECT_NE(opened[0].find(L"\"zq_tlpane\".\"close_day\""), std::wstring::npos) << EncodeUtf8(opened[0]);
    (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_tlpane CASCADE");
    pg.Close();
}

} // namespace qv

namespace qv {

namespace {

// A scanner window of this process that records the commands it is sent.
struct TRecordingScanner {
    HWND wnd = nullptr;
    // Static because the window procedure has no object to reach. The constructor empties it, so
    // each recorder starts with nothing.
    static std::vector<std::pair<int64_t, int64_t>>& Got() {
        static std::vector<std::pair<int64_t, int64_t>> g;
        return g;
    }
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_COPYDATA) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            // The identifier and the size are checked before the data is read as a request. Other
            // data is still answered with TRUE but not recorded.
            if (cds->dwData == WM_APP_UPDATETASKLIST && cds->cbData == sizeof(TScanRequest)) {
                const auto* r = static_cast<const TScanRequest*>(cds->lpData);
                Got().emplace_back(r->command, r->argument);
            }
            return TRUE;
        }
        return ::DefWindowProcW(w, m, wp, lp);
    }
    // The key is published first, since a sender that finds no key gives up before sending. The
    // window then takes the scanner's class and title, by which it is found, and last the
    // recording procedure.
    TRecordingScanner() {
        Got().clear();
        EXPECT_TRUE(PublishScannerKey());
        wnd = ::CreateWindowExW(0, kScannerClass, kScannerTitle, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr);
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
    }
    // The recorder is local to the test body, so the window is gone before TearDown waits for a
    // window of that class and title to vanish.
    ~TRecordingScanner() { ::DestroyWindow(wnd); }
};

// Holds the scanner's pass mutex on a thread of its own, as a running pass does.
struct TBusyScanner {
    // Both events are declared before the thread, and members are initialised in that order, so
    // the thread finds them ready. They are manual-reset events: once set they stay set.
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr),
           held = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A mutex belongs to the thread that took it and must be released there, and a wait by that
    // same thread would succeed at once. Held on another thread, it looks taken to the pane, which
    // runs on the test's thread.
    std::thread t{[this] {
        HANDLE m = ::CreateMutexW(nullptr, TRUE, kScannerBusyMutex);
        ::SetEvent(held);
        ::WaitForSingleObject(release, INFINITE);
        ::ReleaseMutex(m);
        ::CloseHandle(m);
    }};
    // Construction returns once the thread has reported the mutex, so the pane does not look too
    // early. The wait ends after 5 seconds at the latest.
    TBusyScanner() { ::WaitForSingleObject(held, 5000); }
    // May be called again: after the join the thread is no longer joinable, so the destructor's
    // call returns at once.
    void End() {
        if (!t.joinable()) return;
        ::SetEvent(release);
        t.join();
    }
    ~TBusyScanner() {
        // The thread must have ended before the events it waits on are closed.
        End();
        ::CloseHandle(release);
        ::CloseHandle(held);
    }
};

// Coordinates are relative to the window's client area. The messages are sent, so the click has
// been handled when this returns.
void ClickAt(HWND w, int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    ::SendMessageW(w, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(w, WM_LBUTTONUP, 0, at);
}

} // namespace

// The pane finds a recording window in place of the real scanner, so each request can be compared
// by its numbers. The second half holds the pass mutex and watches the button and the menu react.
TEST_F(TaskListRound, TheCommandsReachTheScannerAndUpdateBlinksWhileAPassRuns) {
    TRecordingScanner scanner;
    std::vector<std::pair<int64_t, int64_t>>& got = TRecordingScanner::Got();
    int options = 0;
    TTaskListHost host;
    // No program can be started from this path, so registering succeeds only because the pane uses
    // the scanner window that already exists.
    host.scannerProgram = L"Z:\\nowhere\\qvscan.exe";
    host.storeDir = dir;
    host.showOptions = [&] { ++options; };
    TTaskListPan* pan = ShowTaskListPan(edit, host);
    ASSERT_NE(pan, nullptr);
    EXPECT_TRUE(pan->Registered());
    EXPECT_FALSE(pan->StatusShown());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(int64_t(1), int64_t(intptr_t(pan->Window()))));

    // Each pane command with the request it must send. An argument of 3 joins 1 for files and 2
    // for objects. Refresh is the clear command with that argument, so clearing and scanning
    // travel in one request.
    const struct {
        int cmd;
        int64_t command, argument;
    } cases[] = {{cmdTaskListUpdate, 0, 3},
                 {cmdTaskListStop, -2, 0},
                 {cmdTaskListClear, 3, 0},
                 {cmdTaskListRefresh, 3, 3},
                 {cmdTaskListOptions, -2, 0}};
    for (const auto& c : cases) {
        got.clear();
        pan->DoCmd(c.cmd);
        // Exactly one request per command: a second one would, for instance, start the scan twice.
        ASSERT_EQ(got.size(), 1u) << c.cmd;
        EXPECT_EQ(got[0], std::make_pair(c.command, c.argument)) << c.cmd;
    }
    EXPECT_EQ(options, 1); // the options dialog after the scanner was stopped

    // The header's painted Update button asks for a scan of both kinds.
    ::SetWindowPos(main, nullptr, 0, 0, 760, 560, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages(200);
    TbtnRefresh* b = pan->UpdateButton();
    ASSERT_GT(b->Width, 0);
    EXPECT_LT(b->Bottom(), 22); // in the header row above the tree
    got.clear();
    // The button is painted by the pane and has no window of its own, so the click goes to the
    // pane at the button's middle.
    ClickAt(pan->Window(), b->left + b->Width / 2, b->top + b->Height / 2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(int64_t(0), int64_t(3)));
    MovePointerTo({0, 0});

    // While a pass runs the button blinks and only "Stop Update" is offered; after it, "Update".
    auto lit = [&] {
        // Reads a pixel just inside the button's corner from the screen, so it tests what was
        // painted and not only the flag anym.
        HDC dc = ::GetDC(pan->Window());
        const COLORREF c = ::GetPixel(dc, b->left + 2, b->top + 2);
        ::ReleaseDC(pan->Window(), dc);
        return c == RGB(0x70, 0xB0, 0xE0);
    };
    EXPECT_FALSE(lit());
    {
        TBusyScanner busy;
        const auto st = pan->MenuState();
        EXPECT_FALSE(st.update);
        EXPECT_TRUE(st.stop);
        EXPECT_FALSE(st.open); // no item selected
        bool seenLit = false, seenDark = false;
        // anym switches while the button blinks. The wait ends only after both states were seen
        // and at a dark moment, so the next wait has to meet a new lit phase.
        EXPECT_TRUE(PumpUntil(
            [&] {
                (b->anym ? seenLit : seenDark) = true;
                if (b->anym && lit()) seenLit = true;
                return seenLit && seenDark && !b->anym;
            },
            5000));
        EXPECT_TRUE(PumpUntil([&] { return b->anym && lit(); }, 2000)) << "the lit button is painted";
        EXPECT_TRUE(SaveWindowPng(L"tasklist-pane-busy.png", main));
        // Ended here and not by the destructor, because the blinking must be seen to stop while
        // the pane is still open.
        busy.End();
        EXPECT_TRUE(PumpUntil([&] { return !b->anym; }, 2000));
    }
    PumpMessages(100);
    EXPECT_FALSE(lit());
    const auto st = pan->MenuState();
    EXPECT_TRUE(st.update);
    EXPECT_FALSE(st.stop);
    got.clear();
    ClosePanes(IsPaneOf<TTaskListPan>, edit, L"");
    ASSERT_EQ(got.size(), 1u); // the pane unregisters as it goes
    EXPECT_EQ(got[0].first, 2);
}

// A task list cut by a crash, opened by the pane with its scanner running: the user is told once
// which file it is and where its copy went, and the file is byte for byte as it was when the
// pane and the scanner are gone.
TEST_F(TaskListRound, ADamagedTaskListIsToldOnceAndLeftAsItWas) {
    WriteSrc("a.sql", "-- TODO: kept\r\n");
    WriteSettings(dir, src.wstring(), false);
    const std::wstring file = dir + kTaskStoreFile, bad = file + L".bad";
    std::string bytes;
    ASSERT_TRUE(LoadFileBytes(file, bytes));
    // The first half of a valid file stands for an interrupted write: the XML breaks off before
    // its elements are closed.
    const std::string damaged = bytes.substr(0, bytes.size() / 2);
    ASSERT_TRUE(WriteUserFile(file, damaged).empty());
    std::error_code ec;
    // A copy left from an earlier run would satisfy the check at the end, so it is removed first.
    std::filesystem::remove(bad, ec);
    // Static so that the lambda below can use it without a capture. It is emptied because its
    // content would survive a repeated run.
    static std::vector<std::wstring> shown;
    shown.clear();
    const TPrefsMsgProc saved = SetPrefsMsgProc([](TPrefsMsgKind k, const std::wstring& t) {
        if (k == pmShowWarning) shown.push_back(t);
    });
    TTaskListHost host;
    host.scannerProgram = QV_SCAN_EXE;
    host.storeDir = dir;
    TTaskListPan* pan = ShowTaskListPan(edit, host);
    ASSERT_NE(pan, nullptr);
    EXPECT_TRUE(pan->Registered());
    PumpMessages(3000); // the poll timer reads the file again
    // Put back before the first assertion, since a failed one returns and would leave the test's
    // procedure installed.
    SetPrefsMsgProc(saved);
    ASSERT_EQ(shown.size(), 1u) << "told once";
    EXPECT_NE(shown[0].find(file + L" is damaged"), std::wstring::npos) << EncodeUtf8(shown[0]);
    EXPECT_NE(shown[0].find(bad), std::wstring::npos);
    EXPECT_TRUE(pan->Objects().empty());
    // Closed here and not left to TearDown, because the bytes are compared only after both the
    // pane and the scanner program can no longer write.
    ClosePanes(IsPaneOf<TTaskListPan>, edit, L"");
    PumpQueued();
    EXPECT_TRUE(PumpUntil([] { return !::FindWindowW(kScannerClass, kScannerTitle); }, 15000));
    std::string now, kept;
    ASSERT_TRUE(LoadFileBytes(file, now));
    ASSERT_TRUE(LoadFileBytes(bad, kept));
    EXPECT_TRUE(now == damaged) << "the file is as it was: " << now;
    EXPECT_TRUE(kept == damaged) << "the copy beside it";
}

// No scanner window exists and the program path leads nowhere, so the pane stays unregistered. The
// message names only the program file, without its folder.
TEST_F(TaskListRound, WithoutTheScannerProgramThePaneSaysSoAndCommandsDoNothing) {
    TTaskListHost host;
    host.scannerProgram = L"Z:\\nowhere\\qvscan.exe";
    host.storeDir = dir;
    TTaskListPan* pan = ShowTaskListPan(edit, host);
    ASSERT_NE(pan, nullptr);
    EXPECT_FALSE(pan->Registered());
    EXPECT_TRUE(pan->StatusShown());
    EXPECT_EQ(pan->StatusText(), L"Task list scanner \"qvscan.exe\" not found.");
    // The result tells whether the command is one for the scanner, not whether it was carried out:
    // opening an item gives false, while Update gives true even though no scanner can be reached.
    EXPECT_FALSE(TaskListDoCmd(cmdTaskOpen, pan->Window(), host)); // not a scanner command
    EXPECT_TRUE(TaskListDoCmd(cmdTaskListUpdate, pan->Window(), host));
    PumpMessages(600); // the poll timer keeps the text while nothing is registered
    EXPECT_TRUE(pan->StatusShown());
}

TEST_F(TaskListRound, ClosingAPinnedPaneClosesTheOtherEditorsPanes) {
    HWND edit2 = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 300, 200, main, nullptr,
                                   nullptr, nullptr);
    DockTargetWindows() = [&] { return std::vector<HWND>{edit, edit2}; };
    // The pinned state lives in the test and both panes reach it through the host's callbacks, so
    // pinning one pane pins the other too.
    bool pinned = false;
    TTaskListHost host;
    host.scannerProgram = L"Z:\\nowhere\\qvscan.exe";
    host.storeDir = dir;
    host.isPinned = [&] { return pinned; };
    host.setPinned = [&](bool on) { pinned = on; };
    TTaskListPan* a = ShowTaskListPan(edit, host);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(ShowTaskListPan(edit2, host), nullptr);
    ClosePanes(IsPaneOf<TTaskListPan>, edit, L""); // unpinned: the other stays
    EXPECT_EQ(GetTaskListPan(edit), nullptr);
    EXPECT_NE(GetTaskListPan(edit2), nullptr);
    // The first pane was closed above, so the old pointer is dead and a new pane is shown before
    // the pin command.
    a = ShowTaskListPan(edit, host);
    ASSERT_NE(a, nullptr);
    a->DoCmd(cmdTaskPin);
    EXPECT_TRUE(pinned);
    EXPECT_TRUE(a->isPinned());
    // The call is the same as before and still names only edit. The pinned state alone makes the
    // pane of edit2 close as well.
    ClosePanes(IsPaneOf<TTaskListPan>, edit, L"");
    EXPECT_EQ(GetTaskListPan(edit2), nullptr);
    ::DestroyWindow(edit2);
}

} // namespace qv

namespace qv {

namespace {

// A list with a single connection at index 0. Other indexes give null, and the session is borrowed
// from the test's server.
struct TOneSavedConn final : ISavedConns {
    TConnectPref pref{nullptr};
    TDbSession* session = nullptr;
    int Count() override { return 1; }
    TConnectPref* Pref(int i) override { return i == 0 ? &pref : nullptr; }
    TDbSession* Session(int i) override { return i == 0 ? session : nullptr; }
    int Find(const std::wstring& caption) override { return EqualText(caption, pref.Caption()) ? 0 : -1; }
    // Every context is taken to be the one saved connection, so an editor connected to the test
    // server counts as being on "pg".
    int FindByContext(TDbType, const std::wstring&, const std::wstring&) override { return 0; }
};

// An editor with a null session is one that is not connected. Documents are recorded even when
// canOpen makes the host refuse them.
struct TDocTarget final : TCmdHost {
    TDbSession* session = nullptr;
    bool canOpen = true;
    std::vector<TOpenDoc> opened;
    TDbSession* Session() override { return session; }
    bool OpenDocument(const TOpenDoc& d) override {
        opened.push_back(d);
        return canOpen;
    }
};

} // namespace

// A stored object's code is read through its saved connection or the editor's own, and each way
// it cannot be read says why.
TEST(TaskListOpen, AnObjectsCodeOpensThroughItsConnectionOrSaysWhyNot) {
    // The path to the code is tried from two sides, the saved connection named by the object and
    // the editor's own session. The failures then separate not connected, deleted here and located
    // elsewhere.
    TTreeServer pg;
    ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_tlopen"),
                        {L"DROP SCHEMA IF EXISTS zq_tlopen CASCADE", L"CREATE SCHEMA zq_tlopen",
                         L"CREATE VIEW zq_tlopen.open_orders AS SELECT 1 AS order_id"}));
    const std::wstring db = pg.am->dbm->dbConn.dbName;
    auto object = [&](const std::wstring& server, const std::wstring& name) {
        TtlObject o;
        o.oType = int(otView);
        // The quoted four-part name goes through the product's own conversion, which splits off
        // the server into o.server and returns the path to show.
        o.path =
            TaskObjectDisplayPath(L"\"" + server + L"\".\"" + db + L"\".\"zq_tlopen\".\"" + name + L"\"", o.server);
        return o;
    };
    TOneSavedConn saved;
    saved.pref.FCaption = L"pg";
    saved.session = &pg.am->session;

    // through the saved connection the object names, the editor unconnected
    TDocTarget t;
    // t has no session, so the code can only have come through the saved connection.
    EXPECT_EQ(OpenTaskObject(t, object(L"pg", L"open_orders"), &saved), L"");
    ASSERT_EQ(t.opened.size(), 1u);
    EXPECT_NE(t.opened[0].text.find(L"open_orders"), std::wstring::npos) << EncodeUtf8(t.opened[0].text);
    EXPECT_NE(t.opened[0].text.find(L"order_id"), std::wstring::npos);
    EXPECT_EQ(t.opened[0].fileName, TaskObjectFileName(object(L"pg", L"open_orders").path));
    // A quote mark is not allowed in a Windows file name, so the quotes of the object's path must
    // not survive.
    EXPECT_EQ(t.opened[0].fileName.find(L'"'), std::wstring::npos);
    EXPECT_TRUE(EqualText(t.opened[0].db, db));

    // no saved connection of that name: the editor's own connection has it
    TDocTarget own;
    own.session = &pg.am->session;
    // There is no saved list at all, and the object names an unknown server. The editor's session
    // is asked anyway and has the view.
    EXPECT_EQ(OpenTaskObject(own, object(L"elsewhere", L"open_orders"), nullptr), L"");
    EXPECT_EQ(own.opened.size(), 1u);

    const std::wstring missingHere =
        L"The selected database object could not be found on the current server. It "
        L"might have been deleted or the connection \"pg\" could be changed.";
    const std::wstring otherServer =
        L"The selected database object cannot be opened because it is located on a different server and requires a "
        L"different connection. Please reconnect the editor to \"elsewhere\" and then try again.";
    TDocTarget none;
    // "elsewhere" is not a saved connection and this editor has no session, so there is nothing
    // left to ask.
    EXPECT_EQ(OpenTaskObject(none, object(L"elsewhere", L"open_orders"), &saved),
              L"Editor is not connected to database.");
    // gone from the editor's server, which is the saved "pg"
    EXPECT_EQ(OpenTaskObject(own, object(L"pg", L"gone_view"), &saved), missingHere);
    // The view is missing just as above, but the object names a server other than the editor's, so
    // the advice is to reconnect.
    EXPECT_EQ(OpenTaskObject(own, object(L"elsewhere", L"gone_view"), &saved), otherServer);
    // Still the one document from the successful call: a failed lookup never reaches OpenDocument.
    EXPECT_EQ(own.opened.size(), 1u);
    // a host that cannot open the document is no success
    own.canOpen = false;
    // The view exists and is read, so only the host's refusal can make the result non-empty.
    EXPECT_NE(OpenTaskObject(own, object(L"pg", L"open_orders"), &saved), L"");
    (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS zq_tlopen CASCADE");
    pg.Close();
}

} // namespace qv
