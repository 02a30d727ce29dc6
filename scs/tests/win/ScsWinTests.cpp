// Source control under Wine: the Windows services installed, tools/unixclient put where the
// engines' tool discovery looks (and as the other Unix programs the tests run), so every test of
// the folder runs the Windows build against Debian's svn and git; the synchronisation window,
// tool discovery and the Perforce client picker.
#include <windows.h>
#include <commctrl.h>

#include <thread>

#include "foundation/MySysUtils.h"
#include "scs/ScsPlatform.h"
#include "scs/ScsProject.h"
#include "scs/tests/ScsTestKit.h"
#include "scs/win/P4ClientsForm.h"
#include "scs/win/ScsWin.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

using namespace scstest;

namespace {

std::wstring Copy(const std::wstring& to) {
    ForceDirs(ExtractFileDir(to));
    ::CopyFileW(WinPath(QV_UNIXCLIENT).c_str(), to.c_str(), FALSE);
    return to;
}

class TScsWinEnv final : public ::testing::Environment {
public:
    void SetUp() override {
        InstallScsWin();
        const std::wstring pf86 = ScsPlatform().programFilesX86();
        Copy(pf86 + L"Subversion\\bin\\svn.exe");
        Copy(pf86 + L"Git\\cmd\\git.exe");
        wchar_t tmp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, tmp);
        const std::wstring bin = std::wstring(tmp) + L"qvscs-bin\\";
        for (const wchar_t* n : {L"svn", L"git", L"svnadmin", L"svnserve", L"sh", L"kill", L"pg_dump"})
            Copy(bin + n + L".exe");
        ToolDir() = bin;
        // The server's own table DDL comes from Debian's pg_dump, as a Windows pg_dump of the
        // server's version would give it.
        SetPgDumpLister([bin] { return std::vector<TPgDumpEntry>{{bin + L"pg_dump.exe", StrToVer(L"15")}}; });
    }
};
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new TScsWinEnv);

} // namespace

TEST(ScsWin, ToolDiscoveryFindsTheClientsWhereTheyAreInstalled) {
    TSCSPrefs prefs(nullptr);
    const std::wstring pf86 = ScsPlatform().programFilesX86();
    EXPECT_EQ(FindSCSTool(scsSVN, prefs), pf86 + L"Subversion\\bin\\svn.exe");
    EXPECT_EQ(FindSCSTool(scsGIT, prefs), pf86 + L"Git\\cmd\\git.exe");
    // A setting of "svn.exe" is searched like an empty one; another path is taken as it is.
    prefs.svnPath = L"SVN.EXE";
    EXPECT_EQ(FindSCSTool(scsSVN, prefs), pf86 + L"Subversion\\bin\\svn.exe");
    prefs.p4Path = L"C:\\nowhere\\p4.exe";
    try {
        FindSCSTool(scsP4, prefs);
        ADD_FAILURE() << "a missing client was accepted";
    } catch (const std::exception& e) {
        EXPECT_EQ(W(e.what()), ToolNotFoundText(scsP4));
    }
}

TEST(ScsWin, WorkersRunTheirWindowCallsOnTheWindowsThread) {
    const DWORD ui = ::GetCurrentThreadId();
    DWORD ranOn = 0;
    bool done = false;
    std::thread worker([&] {
        ScsPlatform().runOnUiThread([&] { ranOn = ::GetCurrentThreadId(); });
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done; }));
    worker.join();
    EXPECT_EQ(ranOn, ui);
    EXPECT_TRUE(ScsPlatform().isUiThread());
}

TEST(ScsWin, ThePickerShowsTheClientsAndAnswersTheChoice) {
    const std::vector<Tp4ClientInfo> clients{{L"build_ws", L"2024/01/02 10:11:12", L"Created by qv. "},
                                             {L"main_ws", L"2024/03/04 05:06:07", L"The release workspace "}};
    std::wstring chosen = L"unset";
    int rows = -1;
    bool okWhileNone = true;
    std::wstring header;
    const int shot = ModalShot(
        L"scs_p4_clients.png",
        [] {
            TfmSCSP4Clients* f = OpenP4ClientsDialog();
            return f ? f->Handle() : HWND(nullptr);
        },
        [&](HWND) {
            TfmSCSP4Clients* f = OpenP4ClientsDialog();
            rows = f->lvClients->ItemCount();
            wchar_t text[64] = {};
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT;
            col.pszText = text;
            col.cchTextMax = 64;
            ::SendMessageW(f->lvClients->Handle(), LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
            header = text;
            f->lvClients->SetItemIndex(-1);
            okWhileNone = ::IsWindowEnabled(f->btnOK->Handle());
            f->lvClients->SetItemIndex(1);
        },
        [](HWND) {
            TfmSCSP4Clients* f = OpenP4ClientsDialog();
            ::PostMessageW(f->btnOK->Handle(), BM_CLICK, 0, 0);
        },
        [&] { chosen = TfmSCSP4Clients::Execute(clients); });
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(header, L"Date Accessed");
    EXPECT_FALSE(okWhileNone);
    EXPECT_EQ(chosen, L"main_ws");
}

} // namespace qv
