// The options dialog: one form per process, editing a private working copy of the options read
// fresh from the options file; nothing reaches the running targets until OK writes the file.
// This build has its snippet mode (the "Code Snippets" page of one target's snippet set): the
// sets in the upper list, their snippets below, the shown snippet's fields on the right; and its
// connection-settings mode: the fields of one stored connection, modeless.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "options/PrefsPages.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TPrefsRoot;
class TSnipsPref;
class TSnipsPage;
class TConnSettings;
class TConnectPref;
class TPrefsWork;
class TPref;
class TPrefGroup;
class TPageControl;
class TTabSheet;
class TPropGrid;

// The mode numbers of PrefsShow (the low byte of its mode element).
constexpr int pmAbout = 1, pmNoAbout = 2, pmExecute = 3, pmSnippets = 4, pmSchedule = 6, pmDbOptions = 7, pmTarget = 8,
              pmConnection = 9, pmSsmsAddin = 15, pmVsAddin = 16;
// The modes that turn the dialog into another one (execution, snippets, schedule, DB options).
bool IsSpecialMode(int mode);
// Whether the mode opens the plain options dialog (its sheets and pages).
bool IsOptionsMode(int mode);
// What every process reloads its options on (posted or sent to the hook library's windows).
constexpr UINT WM_APP_RELOADPREFS = 0x810C;

// What PrefsShow is asked for.
struct TPrefsShowArgs {
    std::wstring fileName; // the options file; empty: the process's
    HWND parent = nullptr; // snippet mode: the window told cmdOptionsClosed when the dialog closes
    int mode = 0;
    const TSnipsPref* snips = nullptr;     // snippet mode: the set shown first (by its caption)
    const std::wstring* newText = nullptr; // snippet mode: the body of a new snippet
    // Snippet mode: after the file was written, with the saved tree (the running targets take
    // its snippet sets).
    std::function<void(TPrefsRoot&)> snipsApplied;
    std::wstring connCaption; // connection mode: the stored connection shown (ignoring case)
    // Connection mode: after the file was written, with the saved tree and the connection.
    std::function<void(TPrefsRoot&, const TConnectPref&)> connApplied;
};

class TfmPrefs : public TBaseForm {
    QV_CLASS(TfmPrefs, TBaseForm)
public:
    // Reads the options now; the form shows the mode's page.
    explicit TfmPrefs(const TPrefsShowArgs& args);
    ~TfmPrefs() override;

    TPanel* TabPanel;
    TPanel *TabLeftPnl, *TabTopPnl, *TabClientPnl;
    TListView *TabListTop, *TabList;
    TButton *sbNew, *sbDel, *sbUp, *sbDown;
    TLabel *lblCaption, *lblKeyChar, *lblCase, *lblAction, *lblFmtStyle, *lblText;
    TEdit* edCaption;
    TComboBox *cbKeyChar, *cbCase, *cbAction, *cbFmtStyle;
    TMemo* TabMemo;
    TButton *btnOK, *btnCancel, *btnApply;
    // The connection mode's rows, in TConnSettings' field order (nullptr in other modes).
    std::vector<TLabel*> lblConn;
    std::vector<TEdit*> edConn;

    TPrefsRoot& Prefs();
    bool OptionsMode() const { return IsOptionsMode(args_.mode & 0xFF); }

    // The options mode: its sheets, the category bar and the list of the shown page, the
    // property grid and the memo below it (PrefsPagesForm.cpp).
    TPageControl* pageCtrl = nullptr;
    std::vector<TTabSheet*> sheets;
    TPanel* TabCateg = nullptr;
    std::vector<TButton*> categButtons;
    TPropGrid* TabValues = nullptr;
    TPrefsWork* Work() { return work.get(); }
    int CurTab() const { return curTab; }
    // Shows page (its sheet, its category, its list and grid).
    void SetCurTab(int page);
    // The page's shown item in the grid, and back.
    void OptLoadSelected();
    void OptSaveSelected();
    // Apply of the options mode: everything checked, then written; false, with the reason shown
    // and the offending item shown, when nothing was written.
    bool OptApply();
    void EnableApply(bool en);
    // The options mode's handlers: another sheet (its page shown), the list's shown item
    // changed (the grid written into the item left, the new one loaded), Apply and Cancel.
    void pageCtrlChange(TObject* sender);
    void TabListSelectItem(TObject* sender);
    void btnApplyClick(TObject* sender);
    void btnCancelClick(TObject* sender);
    TSnipsPage& Page() { return *page; }
    TConnSettings* ConnPage() { return conn.get(); }
    bool ConnMode() const { return (args_.mode & 0xFF) == pmConnection; }
    // Mode 7: the options dialog on its "DB Connections" page alone (PrefsDbConnsPage.cpp).
    bool ConnsOnly() const { return (args_.mode & 0xFF) == pmDbOptions; }

    void btnOkClick(TObject* sender);
    // Writes the shown snippet's fields back, checks the tree and writes the options file:
    // false (nothing written, the offending item shown) when a check or the write fails.
    bool Apply();
    // The shown snippet's fields into the controls, and back.
    void ListLoadSelected();
    void ListSaveSelected();
    void TabToolClick(TObject* sender);

private:
    std::unique_ptr<TPrefsRoot> prefs;
    std::unique_ptr<TPrefsWork> work;
    int curTab = 0;
    TPref* shown_ = nullptr; // the item loaded into the grid
    std::map<int, TPageContent> contents_;
    bool warned_ = false;
    void BuildOptionsPages();
    // Mode 7's set-up: no tabs, no category bar, the connections' list over the bar's place.
    void ShowConnsOnly();
    void TabCategSetSel();
    void ListFill();
    void TabValuesExpand(int row);
    TPref* OptItem(int page, int index);
    TPrefGroup* OptGroup(int page);
    std::unique_ptr<TSnipsPage> page;
    std::unique_ptr<TConnSettings> conn;
    // The connection mode's page in place of the snippet controls (PrefsConnPage.cpp).
    void BuildConnPage();
    // The shown connection's fields back into the page: false, with the reason shown and the
    // field focused, when one is refused.
    bool ConnSave();
    TPrefsShowArgs args_;
    std::optional<std::wstring> pendingText_;
    bool filling_ = false;
    void FillSets();
    void FillSnips();
    void FillFmtStyles();
    void UpdateButtons();
    bool noAskClose_ = false;
    void FormActivate();
    // The window's close box with edits not yet saved asks whether to save them first.
    void FormCloseQuery(bool& canClose);
    void FormClose(TCloseAction& action);
};

// Opens the options dialog for the mode, modal unless this is the resident server's process; a
// dialog already open is only raised. False for the modes this build has no page for (the
// caller says so).
bool PrefsShow(const TPrefsShowArgs& args);
// The open dialog, nullptr when none (tests drive it).
TfmPrefs* PrefsFormInstance();
// Where the open dialog is kept (its form's instance variable).
TBaseForm*& gPrefsForm();

} // namespace qv
