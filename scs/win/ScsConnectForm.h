// "Source Code Repository Connection": the user picks or defines the source-control project (a
// named setting with its engine, repository URL, project path, login, password or Git e-mail,
// workspace folder and the project-only view) before the project opens. The decisions are
// scs/ScsConnect's; here are the window, the suggestions of earlier projects and of the working
// copy a Subversion workspace folder already is, and SelectSCSProject, which opens the project
// the dialog chose.
#pragma once
#include <string>
#include <vector>

#include "foundation/prefs/PrefTypes.h"

#include "scs/ScsConnect.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TAssistManager;
class TPrefsRoot;
class TSCSProjectPref;
class TSCSPrefs;
class TTargetPref;

class TfmSCSConnect : public TBaseForm {
    QV_CLASS(TfmSCSConnect, TBaseForm)
public:
    explicit TfmSCSConnect(TComponent* owner);
    ~TfmSCSConnect() override;

    TLabel *lbProject, *lbEngine, *lblURL, *lbLogin, *lbPassword, *lbWorkSpace, *lbWsNote, *lbPrjRoot, *lbPrjNote;
    TComboBox* cbProject;
    TComboBox* cbEngine;
    TComboBox* edURL;
    TEdit* edLogin;
    TEdit* edPassword;
    TComboBox* edWorkSpace;
    TButton* btnBrowseWsp;
    TEdit* edPrjRoot;
    TCheckBox* chbPrjOnly;
    TLabel* lblSearchWS; // "Searching for workspaces...", then how many were found
    TButton* btnOk;
    TButton* btnCancel;

    // Fills the project list from root's settings, pref (else trm's last project, else the
    // first) selected.
    void Init(TPrefsRoot& root, TTargetPref* trm, TSCSProjectPref* pref);
    void cbProjectChange();
    void cbEngineChange();
    void UpdateConnectButton();
    // The repository URL of a Subversion workspace folder, offered once per folder.
    void CheckLastWSorURL();
    // "Connect": false (the dialog stays) when the workspace folder cannot be used.
    bool Connect();
    // The workspace list opens: for Subversion and Git the search of the fixed drives for working
    // copies starts, once a process, off the window thread; its end shows what it found.
    void edWorkSpaceDropDown();
    // The Enter key in the workspace field clicks "..." (and goes no further).
    void edWorkSpaceKeyDown(WORD& key);
    void ShowFoundWorkspaces();
    void WndProc(TMessage& m) override;
    TSCSProjectPref* chosen = nullptr;

private:
    TPrefsRoot* root = nullptr;
    TTargetPref* trm = nullptr;
    std::wstring lastWS;
};

// Runs the modal dialog; true on "Connect" with pref the chosen setting (pref on entry: the one
// to preselect). False at once while one is open.
bool ShowSCSConnect(TPrefsRoot& root, TTargetPref* trm, TSCSProjectPref*& pref);
// The repository URLs other tools of the machine remember for an engine, in the dialog's order:
// TortoiseSVN's history, Visual Studio's Team Foundation servers and collections, Perforce's
// P4PORT and the server address the Perforce client reports (prefs finds the client; none: not
// asked).
std::vector<std::wstring> ScsRegistrySuggestions(TSCSEngineType e, const TSCSPrefs* prefs);
// The dialog while it is open (tests drive it), else nullptr.
TfmSCSConnect* OpenScsConnectDialog();
// The search of the drives: its end is posted to the dialog that started it.
constexpr UINT WM_SCSWORKSPACESFOUND = 0x8220;
// The working copies found (empty until a search ended), and how many searches were started in
// this process (one, unless a dialog closed before its search ended).
std::vector<TFoundWorkingCopy> FoundWorkingCopies();
int WorkspaceSearchesStarted();

// The dialog, then the project of the chosen setting over am (the current one freed first);
// false when cancelled or when the project could not be made (shown then; none exists).
bool SelectSCSProject(TAssistManager* am, TPrefsRoot& root, TTargetPref* trm);

} // namespace qv
