// The options dialog: one form per process, editing a private working copy of the options read
// fresh from the options file; nothing reaches the running targets until OK writes the file.
// This build has its snippet mode (the "Code Snippets" page of one target's snippet set): the
// sets in the upper list, their snippets below, the shown snippet's fields on the right.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/win/BaseForm.h"

namespace qv {

class TPrefsRoot;
class TSnipsPref;
class TSnipsPage;

// The mode numbers of PrefsShow (the low byte of its mode element).
constexpr int pmAbout = 1, pmSnippets = 4;

// What PrefsShow is asked for.
struct TPrefsShowArgs {
    std::wstring fileName; // the options file; empty: the process's
    HWND parent = nullptr; // snippet mode: the window told cmdOptionsClosed when the dialog closes
    int mode = 0;
    const TSnipsPref* snips = nullptr; // snippet mode: the set shown first (by its caption)
    const std::wstring* newText = nullptr; // snippet mode: the body of a new snippet
    // Snippet mode: after the file was written, with the saved tree (the running targets take
    // its snippet sets).
    std::function<void(TPrefsRoot&)> snipsApplied;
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

    TPrefsRoot& Prefs() { return *prefs; }
    TSnipsPage& Page() { return *page; }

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
    std::unique_ptr<TSnipsPage> page;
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

} // namespace qv
