// The repository connection dialog under Wine: filled from the preselected project, relabelled
// and unmasked for Git, "Connect" only with what the engine needs, and the chosen setting handed
// back and saved; its picture is saved and sampled.
#include <windows.h>

#include <commctrl.h>

#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/MyShellApi.h"
#include "scs/ScsUtils.h"
#include "scs/tests/ScsTestKit.h"
#include "scs/win/ScsConnectForm.h"
#include "scs/win/ScsIconCombo.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

using namespace scstest;

// The four lambdas given to ModalShot divide the work: the first finds the dialog's window, the
// second reads it as filled, the third changes it and clicks, and the last runs the modal call.
// The findings go into locals and are checked once the dialog has closed.
TEST(ScsConnectWin, TheDialogShowsTheProjectAndHandsBackTheChoice) {
    TTempDir dir;
    const std::wstring file = dir.Sub(L"options.xml");
    TPrefsRoot root(file);
    ASSERT_TRUE(root.Save());
    // No engine is set here, so this project relies on the default; the picture check below
    // expects that to be scsSVN.
    auto* svn = static_cast<TSCSProjectPref*>(root.scsPrj->AddKid());
    svn->FCaption = L"Sales database";
    svn->URL = L"svn://127.0.0.1/sales";
    svn->rootPath = L"trunk/db";
    svn->login = L"ann";
    svn->password = L"secret";
    svn->wspDir = dir.Sub(L"ws");
    auto* git = static_cast<TSCSProjectPref*>(root.scsPrj->AddKid());
    git->FCaption = L"Reports";
    git->engine = scsGIT;
    git->URL = L"https://git.example/reports.git";
    git->wspDir = dir.Sub(L"git");
    TTargetPref trm(nullptr);
    trm.FCaption = L"testhost";
    // The target remembers the Git project while pref names the Subversion one. The URL read from
    // the dialog shows that pref wins, and an accepted dialog has to move lastSCSPrj over to svn.
    trm.lastSCSPrj = git;

    TSCSProjectPref* pref = svn;
    bool ok = false;
    std::wstring url, pwLabel, gitLabel, urlList;
    // The starting values are the opposite of what is expected (no mask against a bullet, 'x'
    // against 0, true against false), so a callback that did not run cannot pass the checks.
    wchar_t maskSvn = 0, maskGit = L'x';
    bool connectBlank = true, connectGitBlank = false;
    COLORREF face = 0, edit = 0;
    int projectImage[2] = {-1, -1}, engineImage = -1;
    const int shot = ModalShot(
        L"scs_connect.png",
        [] {
            TfmSCSConnect* f = OpenScsConnectDialog();
            return f ? f->Handle() : HWND(nullptr);
        },
        [&](HWND w) {
            TfmSCSConnect* f = OpenScsConnectDialog();
            url = f->edURL->GetText();
            // Each project with its system's picture, each system with its own.
            if (auto* c = dynamic_cast<TIconComboBox*>(f->cbProject))
                projectImage[0] = c->ImageOf(0), projectImage[1] = c->ImageOf(1);
            // The cast yields null if the control is no picture list; the image numbers then stay
            // -1 and the checks fail instead of the test crashing.
            if (auto* c = dynamic_cast<TIconComboBox*>(f->cbEngine)) engineImage = c->ImageOf(scsP4);
            pwLabel = f->lbPassword->Caption();
            maskSvn = wchar_t(::SendMessageW(f->edPassword->Handle(), EM_GETPASSWORDCHAR, 0, 0));
            // Each entry gets its own semicolon, so the expected text with a single one also
            // proves that the Git project's URL is not offered for Subversion.
            for (int i = 0; i < f->edURL->Items()->Count(); ++i) urlList += f->edURL->Items()->Get(i) + L";";
            // The dialog's face and the inside of an edit field, as the user sees them.
            RECT r;
            ::GetWindowRect(f->edLogin->Handle(), &r);
            // Six pixels in from the corner gets past the field's border. The point is in screen
            // coordinates and must be converted to the dialog's own before sampling.
            POINT p{r.left + 6, r.top + 6};
            ::ScreenToClient(w, &p);
            edit = ScreenPixel(w, p.x, p.y);
            face = ScreenPixel(w, 4, 300);
        },
        [&](HWND) {
            TfmSCSConnect* f = OpenScsConnectDialog();
            // Git needs no URL and shows the e-mail in clear; Subversion needs one.
            f->cbEngine->SetItemIndex(scsGIT);
            // Windows sends no change notification for a selection made by the program, so the
            // handler is called by hand; the label and the mask follow from it.
            f->cbEngineChange();
            gitLabel = f->lbPassword->Caption();
            // EM_GETPASSWORDCHAR answers 0 when the field has no mask character, which is how text
            // shown in clear is recognised.
            maskGit = wchar_t(::SendMessageW(f->edPassword->Handle(), EM_GETPASSWORDCHAR, 0, 0));
            // A lone space counts as blank although the text is not empty. It stays in the field
            // for the Subversion check below, so the two answers differ by the engine alone.
            f->edURL->SetText(L" ");
            f->UpdateConnectButton();
            connectGitBlank = f->btnOk->Enabled();
            f->cbEngine->SetItemIndex(scsSVN);
            f->cbEngineChange();
            f->UpdateConnectButton();
            connectBlank = f->btnOk->Enabled();
            f->edURL->SetText(L"svn://127.0.0.1/Sales");
            // The blank URL has just disabled the button, so its state is refreshed before the
            // click. The click is posted, not sent, so this callback returns before the dialog
            // closes.
            f->UpdateConnectButton();
            ::PostMessageW(f->btnOk->Handle(), BM_CLICK, 0, 0);
        },
        [&] { ok = ShowSCSConnect(root, &trm, pref); });
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(projectImage[0], int(scsSVN));
    EXPECT_EQ(projectImage[1], int(scsGIT));
    EXPECT_EQ(engineImage, int(scsP4));
    EXPECT_EQ(url, L"svn://127.0.0.1/sales");
    EXPECT_EQ(urlList, L"svn://127.0.0.1/sales;");
    EXPECT_EQ(pwLabel, L"Password:");
    EXPECT_EQ(maskSvn, L'\u2022');
    EXPECT_EQ(gitLabel, L"E-Mail:");
    EXPECT_EQ(maskGit, 0);
    EXPECT_TRUE(connectGitBlank);
    EXPECT_FALSE(connectBlank);
    EXPECT_EQ(edit, RGB(255, 255, 255));
    EXPECT_NE(face, edit);
    ASSERT_TRUE(ok);
    // The same object comes back: the existing project was edited in place and not replaced by a
    // new one.
    EXPECT_EQ(pref, svn);
    EXPECT_EQ(svn->URL, L"svn://127.0.0.1/Sales");
    EXPECT_EQ(trm.lastSCSPrj, svn);
    // The test did not create this folder; accepting the dialog did.
    EXPECT_TRUE(IsDir(dir.Sub(L"ws")));
    // The corrected URL (its case only) reached the options file.
    TPrefsRoot back(file);
    // The file was first saved before the projects were added, so finding this one in a fresh load
    // proves that the dialog wrote it.
    ASSERT_TRUE(back.Load());
    auto* saved = dynamic_cast<TSCSProjectPref*>(back.scsPrj->FindKid(L"Sales database"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->URL, L"svn://127.0.0.1/Sales");
}

// The workspace list opened for Subversion searches the fixed drives once, off the window
// thread, and offers the working copies it found; a second opening searches no more.
TEST(ScsConnectWin, TheWorkspaceListOffersTheWorkingCopiesOfTheDrives) {
    TTempDir dir;
    const std::wstring wc = dir.Sub(L"checkout");
    ASSERT_TRUE(::CreateDirectoryW(wc.c_str(), nullptr));
    // An empty .svn folder is enough for the search to take its parent for a working copy.
    ASSERT_TRUE(::CreateDirectoryW((wc + L"\\.svn").c_str(), nullptr));
    TPrefsRoot root(dir.Sub(L"options.xml"));
    ASSERT_TRUE(root.Save());
    TSCSProjectPref* pref = nullptr;
    std::wstring during, after;
    bool listed = false;
    int starts = 0;
    auto dialog = [] {
        TfmSCSConnect* f = OpenScsConnectDialog();
        return f ? f->Handle() : HWND(nullptr);
    };
    const int shot = ModalShot(
        L"scs_connect_search.png", dialog,
        [&](HWND) {
            TfmSCSConnect* f = OpenScsConnectDialog();
            f->edWorkSpaceDropDown();
            // Read before any message is pumped, while the caption still announces the running
            // search.
            during = f->lblSearchWS->Caption();
            // The wait has to pump messages, because the label belongs to a window of this thread.
            // The limit is generous since whole drives are searched.
            EXPECT_TRUE(PumpUntil([&] { return f->lblSearchWS->Caption() != during; }, 120000));
            after = f->lblSearchWS->Caption();
            // The drives may hold other working copies, so one match anywhere in the list is
            // enough.
            for (int i = 0; i < f->edWorkSpace->Items()->Count(); ++i)
                listed = listed || EqualIdentText(f->edWorkSpace->Items()->Get(i), wc);
            f->edWorkSpaceDropDown(); // again: no second search
            PumpQueued();
            starts = WorkspaceSearchesStarted();
        },
        [](HWND) { ::PostMessageW(OpenScsConnectDialog()->btnCancel->Handle(), BM_CLICK, 0, 0); },
        [&] { ShowSCSConnect(root, nullptr, pref); });
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(during, L"Searching for workspaces...");
    EXPECT_EQ(after.substr(after.size() - 6), L"found.");
    EXPECT_TRUE(listed) << "the working copy in the temporary folder";
    EXPECT_EQ(starts, 1);
    // This starts as true and changes only for the matching folder, so a folder that was not found
    // would pass here; the check of listed covers that case.
    bool svnOnly = true;
    for (const TFoundWorkingCopy& w : FoundWorkingCopies())
        if (EqualIdentText(w.folder, wc)) svnOnly = w.kind == 1;
    EXPECT_TRUE(svnOnly);
}

// An item of a picture list: the picture two pixels in, the text 23 pixels in, the selected
// item on the highlight colour.
TEST(ScsConnectWin, PictureListsDrawEachItemsPictureBeforeItsText) {
    TForm form(nullptr);
    auto* c = NewControl<TIconComboBox>(&form, &form, L"cb", 0, 0, 200, 23);
    c->SetStyle(csDropDownList);
    c->images = ScsEngineImages();
    // Item n shows picture n, so the items below must be added in the order of the pictures: 2 is
    // Git, 3 is Perforce.
    c->ImageOf = [](int item) { return item; };
    for (const wchar_t* e : {L"Subversion", L"Team Foundation Server", L"Git", L"Perforce"}) c->Items()->Add(e);
    ASSERT_EQ(ImageList_GetImageCount(ScsEngineImages()), 4);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and
    // one compatible with it would lose the colours sampled below.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 200, 17);
    // The old bitmap is kept to be selected back at the end, as a bitmap still selected into a
    // context cannot be deleted.
    HGDIOBJ old = ::SelectObject(dc, bmp);
    auto draw = [&](int item, UINT state) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = UINT(item);
        dis.itemState = state;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 200, 17};
        EXPECT_TRUE(c->DrawItem(dis));
    };
    draw(2, 0);
    EXPECT_EQ(::GetPixel(dc, 4, 8), RGB(220, 80, 40)); // Git's tile
    EXPECT_EQ(::GetPixel(dc, 20, 8), RGB(255, 255, 255));
    bool text = false;
    // Where a glyph has ink depends on the font, so a strip is scanned, columns 23 to 39 and rows
    // 2 to 14, until the first fully black pixel.
    for (int x = 23; x < 40 && !text; ++x)
        for (int y = 2; y < 15 && !text; ++y) text = ::GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(text);
    draw(3, ODS_SELECTED);
    EXPECT_EQ(::GetPixel(dc, 4, 8), RGB(20, 140, 130)); // Perforce's tile
    // Column 190 lies near the right edge, so the highlight must fill the row and not just
    // surround the text.
    EXPECT_EQ(::GetPixel(dc, 190, 8), ::GetSysColor(COLOR_HIGHLIGHT));
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

// What other tools of the machine remember, read from the user's registry in the dialog's order.
TEST(ScsConnectWin, TheRegistryOfOtherToolsSuggestsRepositoryUrls) {
    auto set = [](const std::wstring& key, const std::wstring& name, const std::wstring& value) {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ, value.c_str(),
                                    DWORD((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    };
    const std::wstring svn = L"Software\\TortoiseSVN\\History\\repoURLS";
    set(svn, L"url0", L"svn://host/sales");
    set(svn, L"url1", L"https://host/svn/hr");
    set(svn, L"url3", L"svn://after/a/gap"); // the list ends at the first missing value
    const std::wstring vs = L"SOFTWARE\\Microsoft\\VisualStudio\\16.0\\TeamFoundation\\Instances\\tfs1";
    set(vs, L"Uri", L"http://tfs1:8080/tfs");
    set(vs + L"\\Collections\\DefaultCollection", L"Uri", L"http://tfs1:8080/tfs/DefaultCollection");
    set(L"SOFTWARE\\Perforce\\Environment", L"P4PORT", L"ssl:p4:1666");
    // The lists are compared whole and in order, so the user's registry must hold no entries of
    // these tools beforehand.
    EXPECT_EQ(ScsRegistrySuggestions(scsSVN, nullptr),
              (std::vector<std::wstring>{L"svn://host/sales", L"https://host/svn/hr"}));
    EXPECT_EQ(ScsRegistrySuggestions(scsTFS, nullptr),
              (std::vector<std::wstring>{L"http://tfs1:8080/tfs", L"http://tfs1:8080/tfs/DefaultCollection"}));
    EXPECT_EQ(ScsRegistrySuggestions(scsP4, nullptr), (std::vector<std::wstring>{L"ssl:p4:1666"}));
    EXPECT_TRUE(ScsRegistrySuggestions(scsGIT, nullptr).empty());
    for (const wchar_t* k :
         {L"Software\\TortoiseSVN", L"SOFTWARE\\Microsoft\\VisualStudio\\16.0", L"SOFTWARE\\Perforce"})
        ::RegDeleteTreeW(HKEY_CURRENT_USER, k);
    // Empty again once the keys are gone: the suggestions are read anew on each call.
    EXPECT_TRUE(ScsRegistrySuggestions(scsSVN, nullptr).empty());
}

namespace {
// The replacement picker captures nothing, so its folder, title and run count pass through these
// variables.
std::wstring gPicked, gPickerTitle;
int gPickerRuns = 0;
} // namespace

// Enter in the workspace field opens the folder picker, whose choice becomes the workspace; the
// dialog stays open (Enter does not connect).
TEST(ScsConnectWin, EnterInTheWorkspaceFieldOpensTheFolderPicker) {
    TTempDir dir;
    TPrefsRoot root(dir.Sub(L"options.xml"));
    ASSERT_TRUE(root.Save());
    auto* svn = static_cast<TSCSProjectPref*>(root.scsPrj->AddKid());
    svn->FCaption = L"Sales database";
    svn->URL = L"svn://127.0.0.1/sales";
    svn->wspDir = dir.Sub(L"ws");
    TTargetPref trm(nullptr);
    gPicked = dir.Sub(L"chosen");
    // The folder must exist, since the picker turns its path into a shell item list.
    ASSERT_TRUE(::CreateDirectoryW(gPicked.c_str(), nullptr));
    gPickerRuns = 0;
    SetBrowseForFolderProc([](BROWSEINFOW* bi) -> PIDLIST_ABSOLUTE {
        ++gPickerRuns;
        gPickerTitle = bi->lpszTitle ? bi->lpszTitle : L"";
        return ::ILCreateFromPathW(gPicked.c_str());
    });
    TSCSProjectPref* pref = svn;
    bool ok = true, open = false;
    std::wstring ws;
    const int shot = ModalShot(
        L"scs_connect_workspace.png",
        [] {
            TfmSCSConnect* f = OpenScsConnectDialog();
            return f ? f->Handle() : HWND(nullptr);
        },
        [&](HWND) {
            // The key goes through the dialog's own loop, as a typed one does.
            TfmSCSConnect* f = OpenScsConnectDialog();
            f->edWorkSpace->SetFocus();
            // A combo box with an edit child has its keyboard focus there, so the key goes to that
            // child, or to the combo box itself if there is none.
            HWND edit = f->edWorkSpace->EditHandle();
            ::PostMessageW(edit ? edit : f->edWorkSpace->Handle(), WM_KEYDOWN, VK_RETURN, 1);
        },
        [&](HWND w) {
            TfmSCSConnect* f = OpenScsConnectDialog();
            // Read in a later callback than the one that posts the key, because a posted key is
            // not yet handled when that callback returns.
            ws = f->edWorkSpace->GetText();
            open = ::IsWindowVisible(w) != FALSE;
            ::PostMessageW(f->btnCancel->Handle(), BM_CLICK, 0, 0);
        },
        [&] { ok = ShowSCSConnect(root, &trm, pref); });
    SetBrowseForFolderProc(nullptr);
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(gPickerRuns, 1);
    EXPECT_EQ(gPickerTitle, L"Select Workspace Directory:");
    EXPECT_EQ(ExcludeTrailingSlash(ws), gPicked);
    EXPECT_TRUE(open);
    EXPECT_FALSE(ok);
}

} // namespace qv
