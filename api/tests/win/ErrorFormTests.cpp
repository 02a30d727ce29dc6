// The error dialog behind the "LogError" export, driven as a user would from a second thread,
// against the test web server (scripts/servers.sh): what it shows, what "Close" and "Don't ask
// me again" do to the mode, what a report posts, and the silent mode's one report per text.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "api/win/ErrorForm.h"
#include "foundation/Global.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/mail/tests/TestMailServer.h"
#include "foundation/mail/tests/TestWebServer.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

// These cases are about the dialog itself: it shows although the test run sets QV_UNATTENDED.
const bool kWindowsOn = (ErrorWindowsOff() = false, true);

using testweb::TTestWebServer;

HWND WaitFor(const wchar_t* cls, const wchar_t* title) {
    for (int i = 0; i < 400; ++i) {
        HWND w = ::FindWindowW(cls, title);
        if (w && ::IsWindowVisible(w)) return w;
        ::Sleep(25);
    }
    return nullptr;
}

std::wstring TextOf(HWND w) {
    wchar_t buf[8192] = {};
    ::SendMessageW(w, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(buf));
    return buf;
}

// The marker as a report's body carries it.
std::string Encoded(const std::string& marker) { return PercentEncodeA(marker); }

// The dialog painted as it is now, then saved (its thread paints while this one waits).
void Shot(const wchar_t* file, HWND dlg) {
    ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::Sleep(150);
    SaveWindowPng(file, dlg);
}

void Click(HWND dlg, int id) { ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The text of the message box titled title, which is then closed.
std::wstring AnswerBox(const wchar_t* title) {
    HWND box = WaitFor(L"#32770", title);
    if (!box) return L"<no box>";
    const std::wstring text = TextOf(::GetDlgItem(box, 0xFFFF));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 200 && ::IsWindow(box); ++i) ::Sleep(25);
    return text;
}

class ErrorDialog : public ::testing::Test {
protected:
    void SetUp() override {
        InstallWin32Seams();
        ErrorServiceSetting() = web.HostPort();
        ErrorServiceCaFile() = web.CaFile();
        wasMode = ErrHandling;
    }
    void TearDown() override {
        ErrorServiceSetting().clear();
        ErrorServiceCaFile().clear();
        ErrHandling = wasMode;
    }
    TTestWebServer web;
    TErrorHandling wasMode = ehNormal;
};

} // namespace

TEST_F(ErrorDialog, TrayModeWithoutTheServerShowsWhatWillBeSentAndCloseCanSilenceLaterErrors) {
    if (!web.Ready()) return;
    const std::string marker = testmail::Marker("errclose");
    const std::wstring text = L"Connect failed: Server=db;Pwd=s3cret;Uid=u " + DecodeUtf8(marker);
    TErrorHandling mode = ehSysTray; // no resident server runs here: the dialog shows instead
    const wchar_t* items[5] = {text.c_str(), L"me@example.org", reinterpret_cast<const wchar_t*>(&mode), L"", L""};
    std::wstring shownMsg, shownEmail, raw, link;
    bool dontAskHidden = false;
    std::thread user([&] {
        HWND dlg = WaitFor(kErrorFormClass, nullptr);
        if (!dlg) return;
        shownMsg = TextOf(::GetDlgItem(dlg, idErrMsg));
        shownEmail = TextOf(::GetDlgItem(dlg, idErrEmail));
        dontAskHidden = !::IsWindowVisible(::GetDlgItem(dlg, idErrDontAsk));
        ::SendMessageW(::GetDlgItem(dlg, idErrSteps), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(L"opened the editor, pressed F5"));
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(idErrRawLink, STN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dlg, idErrRawLink)));
        raw = ::IsWindowVisible(::GetDlgItem(dlg, idErrRaw)) ? TextOf(::GetDlgItem(dlg, idErrRaw)) : L"<hidden>";
        link = TextOf(::GetDlgItem(dlg, idErrRawLink));
        Shot(L"error_dialog_sent.png", dlg);
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(idErrRawLink, STN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dlg, idErrRawLink)));
        Shot(L"error_dialog.png", dlg);
        // "Don't ask me again" is made hidden; its handling holds when it is checked.
        ::SendMessageW(::GetDlgItem(dlg, idErrDontAsk), BM_SETCHECK, BST_CHECKED, 0);
        Click(dlg, idErrClose);
    });
    const int result = LogErrorRun(items, 4);
    user.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(shownMsg.find(L"Connect failed: Server=db;Pwd=********;Uid=u"), std::wstring::npos)
        << "the dialog shows the error, its secret masked";
    EXPECT_EQ(shownEmail, L"me@example.org");
    EXPECT_TRUE(dontAskHidden);
    EXPECT_EQ(raw.rfind(L"https://" + web.HostPort() + L"/support/errorservice.php\r\nout=txt\r\n", 0), 0u)
        << EncodeUtf8(raw);
    EXPECT_NE(raw.find(L"\r\ntrgexe=api_tests.exe\r\n"), std::wstring::npos) << "five elements: this program's name";
    EXPECT_NE(raw.find(L"\r\nemail=me@example.org\r\ndontask=0\r\nsteps=opened the editor, pressed F5\r\n"),
              std::wstring::npos)
        << EncodeUtf8(raw);
    EXPECT_NE(raw.find(L"errtxt=Connect failed: Server=db;Pwd=********;Uid=u"), std::wstring::npos) << EncodeUtf8(raw);
    EXPECT_EQ(raw.find(L"s3cret"), std::wstring::npos) << "no secret is shown as sent";
    EXPECT_EQ(link, L"Click here to hide what will be sent.");
    EXPECT_EQ(mode, ehIgnore) << "Close with the box checked stops later dialogs";
    EXPECT_TRUE(web.Posted(Encoded(marker)).empty()) << "Close sends nothing";
    EXPECT_EQ(ErrorFormWnd(), nullptr) << "the dialog is gone";

    EXPECT_EQ(LogErrorRun(items, 4), 0) << "ignored now: no dialog";
    EXPECT_EQ(ErrorFormWnd(), nullptr);
}

TEST_F(ErrorDialog, SubmitPostsTheReportOverHttpsAndRefusesAClearAddress) {
    if (!web.Ready()) return;
    const std::string marker = testmail::Marker("errsubmit");
    const std::wstring text = L"Abfrage fehlgeschlagen \u00e4\u65e5 password='x1y2' " + DecodeUtf8(marker);
    TErrorHandling mode = ehNormal;
    const wchar_t* items[7] = {
        text.c_str(), L"j\u00f6rg@example.org", reinterpret_cast<const wchar_t*>(&mode), L"", L"", L"Host.exe",
        L"9.8.7.6"};
    ErrorServiceSetting() = L"http://" + web.HostPort();
    std::wstring refused, thanks;
    std::thread user([&] {
        HWND dlg = WaitFor(kErrorFormClass, nullptr);
        if (!dlg) return;
        ::SendMessageW(::GetDlgItem(dlg, idErrSteps), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ran it twice"));
        Click(dlg, idErrReport);
        refused = AnswerBox(L"Quorvane - Error");
        // The dialog waits in its loop now: the setting is the secure one for the next try.
        ErrorServiceSetting() = web.HostPort();
        ::SendMessageW(::GetDlgItem(dlg, idErrDontAsk), BM_SETCHECK, BST_CHECKED, 0);
        Click(dlg, idErrReport);
        thanks = AnswerBox(L"Quorvane - Information");
    });
    const int result = LogErrorRun(items, 6);
    user.join();
    EXPECT_NE(refused.find(L"unable to submit error report"), std::wstring::npos) << EncodeUtf8(refused);
    EXPECT_NE(refused.find(L"is not a secure (https://) address"), std::wstring::npos) << EncodeUtf8(refused);
    EXPECT_EQ(thanks.rfind(L"Thank you: report ", 0), 0u) << EncodeUtf8(thanks);
    EXPECT_EQ(result, IDOK);
    const auto posted = web.Posted(Encoded(marker));
    ASSERT_EQ(posted.size(), 1u) << "one report, and only over HTTPS";
    const std::string& body = posted[0].body;
    EXPECT_NE(body.find("&trgexe=Host%2Eexe&trgvsn=9%2E8%2E7%2E6&email=j%C3%B6rg%40example%2Eorg&dontask=1&"
                        "steps=ran%20it%20twice&errtxt=Abfrage%20fehlgeschlagen%20%C3%A4%E6%97%A5%20password%3D%27%2A"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("x1y2"), std::string::npos);
    EXPECT_EQ(mode, ehSilent) << "a sent report with the box checked: later errors are reported silently";
}

TEST_F(ErrorDialog, SilentModeSendsEachTextOnceWithoutAWindow) {
    if (!web.Ready()) return;
    const std::string marker = testmail::Marker("errsilent");
    const std::wstring one = L"first " + DecodeUtf8(marker), two = L"second " + DecodeUtf8(marker);
    TErrorHandling mode = ehSilent;
    const wchar_t* a[5] = {one.c_str(), L"", reinterpret_cast<const wchar_t*>(&mode), L"", L""};
    const wchar_t* b[5] = {two.c_str(), L"", reinterpret_cast<const wchar_t*>(&mode), L"", L""};
    EXPECT_EQ(LogErrorRun(a, 4), 0);
    EXPECT_EQ(LogErrorRun(a, 4), 0);
    EXPECT_EQ(LogErrorRun(b, 4), 0);
    EXPECT_EQ(ErrorFormWnd(), nullptr) << "no window";
    EXPECT_EQ(::FindWindowW(kErrorFormClass, nullptr), nullptr);
    const auto posted = web.Posted(Encoded(marker));
    ASSERT_EQ(posted.size(), 2u) << "the same text once";
    for (const auto& p : posted)
        EXPECT_NE(p.body.find("&steps=QV%20silent%20error%20report%2E&"), std::string::npos) << p.body;
    EXPECT_EQ(mode, ehSilent);
    EXPECT_EQ(ErrHandling, wasMode) << "the process's mode is back";
}

TEST_F(ErrorDialog, AnUnattendedJobNeverWaitsForTheDialog) {
    const std::wstring text = L"job error";
    TErrorHandling mode = ehNormal;
    const wchar_t* items[5] = {text.c_str(), L"", reinterpret_cast<const wchar_t*>(&mode), L"", L""};
    std::atomic<bool> finished{false}, appeared{false};
    // Were it to show, this closes it so the case fails instead of hanging.
    std::thread watch([&] {
        for (int i = 0; i < 200 && !finished; ++i) {
            if (HWND dlg = ::FindWindowW(kErrorFormClass, nullptr); dlg && ::IsWindowVisible(dlg)) {
                appeared = true;
                Click(dlg, idErrClose);
                return;
            }
            ::Sleep(25);
        }
    });
    CmdLineMode = true;
    EXPECT_EQ(LogErrorRun(items, 4), 0);
    CmdLineMode = false;
    finished = true;
    watch.join();
    EXPECT_FALSE(appeared.load());
    EXPECT_EQ(mode, ehNormal);
}

// The dialog made hidden (as a host's first target makes it) shows itself when it is sent its
// own message, and answers 1; Close ends it and frees it.
TEST_F(ErrorDialog, ItsOwnMessageShowsTheHiddenDialog) {
    ErrorFormData() = {};
    ErrorFormData().text = L"shown by its message";
    CreateErrorForm();
    const HWND dlg = ErrorFormWnd();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(::IsWindowVisible(dlg));
    std::wstring shown;
    std::thread user([&] {
        HWND d = WaitFor(kErrorFormClass, nullptr);
        if (!d) return;
        shown = TextOf(::GetDlgItem(d, idErrMsg));
        Click(d, idErrClose);
    });
    EXPECT_EQ(::SendMessageW(dlg, WM_APP_SHOWSELF, 0, 0), 1);
    user.join();
    EXPECT_NE(shown.find(L"shown by its message"), std::wstring::npos) << EncodeUtf8(shown);
    EXPECT_EQ(ErrorFormWnd(), nullptr) << "closed and freed";
}

} // namespace qv
