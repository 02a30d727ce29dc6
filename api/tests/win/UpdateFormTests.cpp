// The "CheckForUpdates" export and its dialog against the test web server, with a window that
// stands for the resident server: the period rules of the periodic check and its balloons, the
// interactive check's outcomes, and the download, where a setup that is not the signed one never
// runs while the signed one starts and the server is asked to exit. The signing key is made here.
#include <gtest/gtest.h>
#include <sodium.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/win/UpdateForm.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/mail/tests/TestMailServer.h"
#include "foundation/mail/tests/TestWebServer.h"
#include "foundation/prefs/MyPrefFile.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

using testweb::TTestWebServer;

// What the resident server's window was told.
struct TServerWnd {
    // A message-only window: it is never visible and gets no broadcasts.
    HWND wnd = nullptr;
    // Each notice as its number and text, in the order of arrival.
    std::vector<std::pair<int, std::wstring>> notices;
    bool closed = false;
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // The pointer is stored only after CreateWindowExW returns, so messages sent during
        // creation find null here and take the default path.
        auto* self = reinterpret_cast<TServerWnd*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
        if (self && m == WM_SETTEXT) {
            // WM_SETTEXT normally leaves wParam unused; here it carries the number of the notice.
            // The text is copied, as the pointer is good only during the call.
            self->notices.emplace_back(int(wp), reinterpret_cast<const wchar_t*>(lp));
            return 1;
        }
        if (self && m == WM_CLOSE) {
            // The request is only noted. The window stays until the destructor, so the test can go
            // on sending to it and reading what it was told.
            self->closed = true;
            return 0;
        }
        return ::DefWindowProcW(w, m, wp, lp);
    }
    TServerWnd() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        // Each test registers this name again in the same process. The repeat fails and the first
        // registration stays in use.
        wc.lpszClassName = L"QvTestUpdateServer";
        wc.hInstance = ::GetModuleHandleW(nullptr);
        ::RegisterClassW(&wc);
        wnd = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~TServerWnd() { ::DestroyWindow(wnd); }
};

// Dispatches what is waiting and returns at once. Messages sent from other threads are also
// delivered here, as a thread receives those only while it looks at its queue.
void Pump() {
    MSG m{};
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

// Gives at most 4095 characters. A null window yields an empty string, because the zeroed buffer
// stays as it is.
std::wstring TextOf(HWND w) {
    wchar_t buf[4096] = {};
    ::SendMessageW(w, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf));
    return buf;
}

// The message box titled title, answered with button; its text.
std::wstring AnswerBox(const wchar_t* title, int button) {
    HWND box = nullptr;
    // Tries for about 20 seconds, 800 times 25 ms. This has to run on a helper thread, since the
    // thread that opened the box is held inside it.
    for (int i = 0; i < 800 && !box; ++i) {
        box = ::FindWindowW(L"#32770", title);
        if (!box) ::Sleep(25);
    }
    // A text no test expects, so a box that did not come fails the comparison instead of blocking
    // the join.
    if (!box) return L"<no box>";
    // The text of a message box is a static control with the id -1, which is 0xFFFF in 16 bits.
    const std::wstring text = TextOf(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, button, 0);
    // Waits up to 5 seconds for the box to go, so that a later search for the same title does not
    // find this one again.
    for (int i = 0; i < 200 && ::IsWindow(box); ++i) ::Sleep(25);
    return text;
}

void Shot(const wchar_t* file, HWND dlg) {
    ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Handles what the repaint left in the queue before the picture is taken.
    Pump();
    SaveWindowPng(file, dlg);
}

// Sent, not posted: it returns only when the handler is done, with any message box or download
// inside it. A test that expects a box therefore starts its answering thread before the click.
void Click(HWND dlg, int id) { ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

std::string Sha256Hex(const std::string& data) {
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    // Two digits for each of the 32 bytes and the terminator that sodium_bin2hex adds, 65
    // characters in all.
    char hex[2 * sizeof h + 1];
    sodium_bin2hex(hex, sizeof hex, h, sizeof h);
    return hex;
}

std::string ReadFile(const std::filesystem::path& p) { return TTestWebServer::Read(p); }

// Gives each test its own trusted key, installed version, temporary folder and options file, and
// puts the shared settings back afterwards. The helpers below serve files, sign version files and
// read back what was stored.
class UpdateDialog : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWin32Seams();
        ASSERT_TRUE(web.Ready());
        ASSERT_GE(sodium_init(), 0);
        // A new pair for each test: the public half becomes the one trusted key, the secret half
        // signs in ServeVersion.
        crypto_sign_keypair(pk.data(), sk);
        keys = TrustedUpdateKeys();
        TrustedUpdateKeys() = {pk};
        UpdateSettings().caFile = web.CaFile();
        // The version that offers are compared with: 9.2.0 is newer, 9.1.200 is the same.
        UpdateSettings().installed = {9, 1, 200};
        std::filesystem::create_directories(web.Dir() / "files");
        dir = std::filesystem::temp_directory_path() / testmail::Marker("qv-upd");
        std::filesystem::create_directories(dir / "tmp");
        // Downloads go to this test's own temporary folder; the setup stand-in writes its mark here.
        ::GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
        ::SetEnvironmentVariableW(L"TMP", (dir / "tmp").wstring().c_str());
        ::SetEnvironmentVariableW(L"QV_SETUP_MARK", (dir / "mark.txt").wstring().c_str());
        options = dir / "Quorvane.qvs";
        // Points the preferences at the file that Options writes and Option reads back.
        PrefsFileOverride = options.wstring();
    }
    void TearDown() override {
        // The worker has to end before the settings it may still be reading are put back and its
        // folder is removed.
        EXPECT_TRUE(WaitForUpdateThread(30000));
        // A failed assertion can leave the dialog open, and the next test must start without one.
        if (HWND w = UpdateFormWnd()) ::DestroyWindow(w);
        TrustedUpdateKeys() = keys;
        UpdateSettings() = TUpdateSettings();
        PrefsFileOverride.clear();
        ::SetEnvironmentVariableW(L"TMP", oldTmp[0] ? oldTmp : nullptr);
        ::SetEnvironmentVariableW(L"QV_SETUP_MARK", nullptr);
        // With an error code the removals do not throw, so a file that is missing or still held
        // does not break the clean-up.
        std::error_code ec;
        for (const auto& f : served) std::filesystem::remove(web.Dir() / "files" / f, ec);
        std::filesystem::remove_all(dir, ec);
        sodium_memzero(sk, sizeof sk);
    }
    // Replaces the whole file, so nothing of an earlier call remains. The caller ends each entry
    // with \r\n.
    void Options(const std::string& entries) {
        std::ofstream(options, std::ios::binary) << "[options]\r\nversion=90200\r\n" << entries;
    }
    // Loads the file afresh and so sees what was really saved. A missing key gives -1, which no
    // test expects.
    int32_t Option(const char* key) {
        TMyPrefList l;
        l.LoadFromFile(options.wstring());
        return TMyPrefList::Of(l.GetList(L"[options]")).GetInt(key, -1);
    }
    // Serving a name again replaces the content behind the same address, which lets a test swap
    // one setup for another.
    std::string Serve(const std::string& name, const std::string& data) {
        std::ofstream(web.Dir() / "files" / name, std::ios::binary) << data;
        served.push_back(name);
        return EncodeUtf8(web.Url(L"/files/" + DecodeUtf8(name)));
    }
    // Serves a version file signed by this test's key for setup (served at setupName).
    void ServeVersion(const std::string& version, const std::string& setupName, const std::string& setup) {
        const std::string url = EncodeUtf8(web.Url(L"/files/" + DecodeUtf8(setupName)));
        // Size and hash come from the setup argument, not from what is served at setupName, so a
        // test can sign one file and serve another. For the 14 bytes of "MZ not started" the third
        // line is 14.
        const std::string text =
            version + "\n" + url + "\n" + std::to_string(setup.size()) + "\nsha256 " + Sha256Hex(setup) + "\n";
        unsigned char sig[crypto_sign_BYTES];
        // The signature covers the text exactly, line ends included. Its own line is added
        // afterwards and is not part of what was signed.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(), sk);
        char hex[2 * crypto_sign_BYTES + 1];
        sodium_bin2hex(hex, sizeof hex, sig, sizeof sig);
        UpdateSettings().versionUrl = DecodeUtf8(Serve(name + "-version.txt", text + "signature " + hex + "\n"));
    }
    // Counts folders as well as files at every depth, so 0 means that a download left nothing at
    // all behind.
    size_t LeftInTmp() const {
        size_t n = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(dir / "tmp"); it != std::filesystem::end(it); ++it)
            ++n;
        return n;
    }
    // Packs the arguments as the export takes them; the 1 in the call is the highest index, not
    // the count. Stage 0 is the periodic check, 1 the interactive one and 2 the click on a
    // balloon.
    int Run(HWND server, int stage) {
        const INT_PTR items[2] = {reinterpret_cast<INT_PTR>(server), stage};
        return CheckForUpdatesRun(items, 1);
    }
    TTestWebServer web;
    TUpdateKey pk{};
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    std::vector<TUpdateKey> keys;
    std::vector<std::string> served;
    std::filesystem::path dir, options;
    const std::string name = testmail::Marker("upd");
    wchar_t oldTmp[MAX_PATH] = {};
};

std::string StandInSetup() { return ReadFile(QV_SETUP_STANDIN_EXE); }

} // namespace

TEST_F(UpdateDialog, OnlyTheSignedSetupRunsThenTheServerIsAskedToExit) {
    const std::string setup = StandInSetup();
    ASSERT_GT(setup.size(), 1000u);
    std::string tampered = setup;
    // One flipped bit leaves the size as signed, so only the hash can tell the two files apart.
    tampered[tampered.size() / 2] ^= 0x20;
    const std::string setupName = name + "-setup.exe";
    // The changed bytes lie at the signed address, while the version file describes the genuine
    // ones.
    Serve(setupName, tampered);
    ServeVersion("9.2.0", setupName, setup);
    Options("updtPeriod=7\r\nupdtLast=0\r\n");
    TServerWnd server;

    EXPECT_EQ(Run(server.wnd, 1), 0);
    HWND dlg = UpdateFormWnd();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(TextOf(dlg), L" Quorvane - Update");
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, idUpdInfo)), L"New version is ready for download and install.");
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, idUpdNotes)), L"Release notes for Quorvane v. 9.2");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, idUpdNotes)));
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, idUpdCheck)), L"Install");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg, idUpdProxy)));
    EXPECT_EQ(Option("updtLast"), int32_t(TodayDate())) << "an interactive check restarts the period";
    EXPECT_EQ(Run(server.wnd, 1), 0) << "a second call while the dialog shows does nothing";
    EXPECT_EQ(UpdateFormWnd(), dlg);
    Shot(L"update_dialog_newer.png", dlg);

    // A setup that is not the signed one: named, deleted, never started; the dialog stays.
    std::wstring box;
    std::thread user([&] { box = AnswerBox(L"Quorvane - Error", IDOK); });
    Click(dlg, idUpdCheck);
    user.join();
    EXPECT_NE(box.find(L"SHA-256"), std::wstring::npos) << EncodeUtf8(box);
    EXPECT_NE(box.find(L"quorvane_setup_"), std::wstring::npos) << EncodeUtf8(box);
    EXPECT_EQ(LeftInTmp(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "mark.txt"));
    ASSERT_EQ(UpdateFormWnd(), dlg);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, idUpdCheck)));
    // A close request that was only posted would still wait in the queue, and the check below
    // would pass without having seen it.
    Pump();
    EXPECT_FALSE(server.closed);

    // The signed one: started with the setup's switches, the dialog closes, the server exits.
    Serve(setupName, setup);
    Click(dlg, idUpdCheck);
    EXPECT_EQ(UpdateFormWnd(), nullptr);
    // The setup is a process of its own and writes its mark some time after the dialog has closed;
    // this waits up to 30 seconds.
    for (int i = 0; i < 1200 && !std::filesystem::exists(dir / "mark.txt"); ++i) ::Sleep(25);
    const std::string mark = ReadFile(dir / "mark.txt");
    EXPECT_NE(mark.find("quorvane_setup_"), std::string::npos) << mark;
    EXPECT_NE(mark.find("/SILENT"), std::string::npos) << mark;
    Pump();
    EXPECT_TRUE(server.closed);
}

TEST_F(UpdateDialog, TheInstalledVersionIsCurrentOrTheCheckFailsAndCanBeTriedAgain) {
    const std::string setup = "MZ not started";
    Serve(name + "-s.exe", setup);
    ServeVersion("9.1.200", name + "-s.exe", setup);
    // A period of 0 switches off the periodic check, yet the interactive one below still runs.
    Options("updtPeriod=0\r\n");
    TServerWnd server;
    std::wstring box;
    std::thread user([&] { box = AnswerBox(L"Quorvane - Information", IDOK); });
    Run(server.wnd, 1);
    user.join();
    EXPECT_EQ(box, L"No updates found for the installed version.");
    EXPECT_EQ(UpdateFormWnd(), nullptr);

    // A server that cannot be trusted is named in a box; the dialog stays for another try.
    UpdateSettings().versionUrl = web.Url(L"/files/" + DecodeUtf8(name) + L"-s.exe", testweb::wpSelfSigned);
    std::thread user2([&] { box = AnswerBox(L"Quorvane - Error", IDOK); });
    Run(server.wnd, 1);
    user2.join();
    EXPECT_NE(box.find(L"Unable to check for updates. Destination site is unreachable."), std::wstring::npos)
        << EncodeUtf8(box);
    ASSERT_TRUE(UpdateFormWnd());
    ::DestroyWindow(UpdateFormWnd());
    // A version file nobody signed: nothing of it is believed.
    UpdateSettings().versionUrl = DecodeUtf8(Serve(name + "-unsigned.txt", "9.9.9\nhttps://localhost/x.exe\n5\n"));
    // No thread stands by to answer a box, so this failure has to show in the dialog itself.
    Run(server.wnd, 1);
    HWND dlg = UpdateFormWnd();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, idUpdInfo)), L"Checking for updates... failed.");
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, idUpdCheck)), L"Check");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, idUpdCheck)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dlg, idUpdCancel)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, idUpdNotes)));
    RECT collapsed{}, expanded{};
    ::GetClientRect(dlg, &collapsed);
    // Unfolds the proxy fields: the client area grows from 150 to 230 and the caption turns
    // around.
    Click(dlg, idUpdProxy);
    ::GetClientRect(dlg, &expanded);
    EXPECT_EQ(collapsed.bottom, 150);
    EXPECT_EQ(expanded.bottom, 230);
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, idUpdProxy)), L"Proxy <<");
    ::SetWindowTextW(::GetDlgItem(dlg, idUpdProxySrv), L"proxy.example.org");
    ::SetWindowTextW(::GetDlgItem(dlg, idUpdProxyPort), L"3128");
    Shot(L"update_dialog_failed.png", dlg);
    // Cancel closes a dialog that is not busy.
    Click(dlg, idUpdCancel);
    EXPECT_EQ(UpdateFormWnd(), nullptr);
}

TEST_F(UpdateDialog, ThePeriodicCheckKeepsItsPeriodTellsTheServerAndADownloadCanBeCancelled) {
    TServerWnd server;
    const int32_t today = int32_t(TodayDate());
    struct TCase {
        const char* name;
        std::string options;
        int32_t updtLast; // afterwards
    };
    // With a period of 7, a check 6 days ago is not yet due and its day stays as it was. One 7
    // days ago, used further down, is due.
    const TCase cases[] = {
        {"switched off", "updtPeriod=0\r\nupdtLast=100\r\n", 100},
        {"the first run only records the day", "updtPeriod=7\r\nupdtLast=0\r\n", today},
        {"not due yet", "updtPeriod=7\r\nupdtLast=" + std::to_string(today - 6) + "\r\n", today - 6},
    };
    for (const TCase& c : cases) {
        Options(c.options);
        Run(server.wnd, 0);
        // A wait of 0 only asks, and true means that no worker is running.
        EXPECT_TRUE(WaitForUpdateThread(0)) << c.name << ": no check runs";
        EXPECT_EQ(Option("updtLast"), c.updtLast) << c.name;
        EXPECT_EQ(UpdateFormWnd(), nullptr) << c.name;
    }
    // 4 << 20 is 4194304 bytes, enough to keep the download going while the request to close is
    // handled.
    std::string setup(4 << 20, 'q');
    Serve(name + "-big.exe", setup);
    ServeVersion("9.2.0", name + "-big.exe", setup);
    Options("updtPeriod=7\r\nupdtLast=" + std::to_string(today - 7) + "\r\n");
    Run(server.wnd, 0);
    // The day is already stored when Run returns, though the check itself may still be going on in
    // its thread.
    EXPECT_EQ(Option("updtLast"), today);
    EXPECT_EQ(UpdateFormWnd(), nullptr) << "the periodic check shows no dialog";
    // The wait has to pump: the notices come from the worker, and this thread's window gets them
    // only while messages are handled.
    for (int i = 0; i < 1200 && !WaitForUpdateThread(0); ++i) {
        Pump();
        ::Sleep(25);
    }
    Pump();
    ASSERT_EQ(server.notices.size(), 2u);
    EXPECT_EQ(server.notices[0], std::make_pair(2, std::wstring(L"Checking for updates...")));
    EXPECT_EQ(server.notices[1], std::make_pair(3, std::wstring(L"Quorvane version 9.2.0 is available.")));

    // The balloon's click: the dialog on what the periodic check found.
    Run(server.wnd, 2);
    HWND dlg = UpdateFormWnd();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(TextOf(::GetDlgItem(dlg, idUpdCheck)), L"Install");
    // Closing during the download asks; Yes cancels it, deletes the partial file, frees the dialog.
    ::PostMessageW(dlg, WM_CLOSE, 0, 0);
    std::wstring box;
    // The close request was posted before the click and lies in the queue until the download
    // handles messages, so the question comes up in the middle of it.
    std::thread user([&] { box = AnswerBox(L"Quorvane - Confirm", IDYES); });
    Click(dlg, idUpdCheck);
    user.join();
    EXPECT_EQ(box, L"Are you sure you want to cancel?");
    EXPECT_EQ(UpdateFormWnd(), nullptr);
    EXPECT_EQ(LeftInTmp(), 0u);
    Pump();
    EXPECT_FALSE(server.closed);
    EXPECT_FALSE(std::filesystem::exists(dir / "mark.txt"));
}

} // namespace qv
