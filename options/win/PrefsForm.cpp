#include "options/win/PrefsForm.h"

#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "options/ConnSettings.h"
#include "options/PrefsWork.h"
#include "options/SnipsPage.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/PropGrid.h"

namespace qv {

namespace {

TBaseForm* gPrefs = nullptr;

constexpr int kW = 660, kH = 452, kLeftW = 210, kRowH = 27, kLabelW = 130;

void FillPicks(TComboBox* cb, const std::vector<TPickEntry>& picks) {
    for (const TPickEntry& p : picks) cb->Items()->Add(p.text);
}

// The list's only column spans the list; no header.
void OneColumn(TListView* lv, int width) {
    lv->FShowColumnHeaders = false;
    if (HWND h = lv->Handle())
        ::SetWindowLongPtrW(h, GWL_STYLE, ::GetWindowLongPtrW(h, GWL_STYLE) | LVS_NOCOLUMNHEADER);
    lv->AddColumn(L"", width);
}

// Reads a pick list back: the stored value, or keep when nothing is chosen (a value the list
// does not offer stays as it was read).
int PickValue(const TComboBox* cb, const std::vector<TPickEntry>& picks, int keep) {
    const int i = cb->ItemIndex();
    return i >= 0 && i < int(picks.size()) ? picks[size_t(i)].value : keep;
}

} // namespace

void TfmPrefs::DefineProps(TClassBuilder<TfmPrefs>&) {}
QV_IMPLEMENT_CLASS(TfmPrefs);

TfmPrefs::TfmPrefs(const TPrefsShowArgs& args) : TBaseForm(nullptr), args_(args) {
    // Kept by value: the caller's text may be gone once a modeless dialog shows.
    if (args.newText) pendingText_ = *args.newText;
    args_.newText = nullptr;
    SetName(L"fmPrefs");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    if (OptionsMode()) {
        BuildOptionsPages();
        return;
    }
    SetClientWidth(kW);
    SetClientHeight(kH);

    // The editing panel that every page shares; in the snippet mode the sheets' tabs are not
    // shown, so it is all the dialog shows above its buttons.
    TabPanel = NewControl<TPanel>(this, this, L"TabPanel", 0, 0, kW, kH - 44);
    TabPanel->FBevelOuter = bvNone;
    TabPanel->FShowCaption = false;
    TabPanel->SetAnchors({akLeft, akTop, akRight, akBottom});
    TabLeftPnl = NewControl<TPanel>(this, TabPanel, L"TabLeftPnl", 8, 8, kLeftW, kH - 60);
    TabLeftPnl->FBevelOuter = bvNone;
    TabLeftPnl->FShowCaption = false;
    TabLeftPnl->SetAnchors({akLeft, akTop, akBottom});
    TabListTop = NewControl<TListView>(this, TabLeftPnl, L"TabListTop", 0, 0, kLeftW, 110);
    OneColumn(TabListTop, kLeftW - 24);
    TabList = NewControl<TListView>(this, TabLeftPnl, L"TabList", 0, 116, kLeftW, kH - 60 - 116);
    TabList->SetAnchors({akLeft, akTop, akBottom});
    OneColumn(TabList, kLeftW - 24);

    const int rightX = kLeftW + 16, rightW = kW - rightX - 8;
    TabTopPnl = NewControl<TPanel>(this, TabPanel, L"TabTopPnl", rightX, 8, rightW, 26);
    TabTopPnl->FBevelOuter = bvNone;
    TabTopPnl->FShowCaption = false;
    TabTopPnl->SetAnchors({akLeft, akTop, akRight});
    struct Tool {
        TButton*& button;
        const wchar_t *name, *caption, *hint;
    };
    const Tool tools[] = {{sbNew, L"sbNew", L"Add", L"Add new"},
                          {sbDel, L"sbDel", L"Delete", L"Delete selected"},
                          {sbUp, L"sbUp", L"Up", L"Move selected up"},
                          {sbDown, L"sbDown", L"Down", L"Move selected down"}};
    int x = 0;
    for (const Tool& t : tools) {
        t.button = NewControl<TButton>(this, TabTopPnl, t.name, x, 0, 70, 25, t.caption);
        t.button->SetHint(t.hint);
        t.button->SetShowHint(true);
        t.button->OnClick = [this](TObject* s) { TabToolClick(s); };
        x += 76;
    }

    TabClientPnl = NewControl<TPanel>(this, TabPanel, L"TabClientPnl", rightX, 42, rightW, kH - 60 - 34);
    TabClientPnl->FBevelOuter = bvNone;
    TabClientPnl->FShowCaption = false;
    TabClientPnl->SetAnchors({akLeft, akTop, akRight, akBottom});
    const int valX = kLabelW + 6, valW = rightW - valX;
    int y = 0;
    auto row = [&](TLabel*& label, const wchar_t* name, const wchar_t* caption) {
        label = NewControl<TLabel>(this, TabClientPnl, name, 0, y + 4, kLabelW, 15, caption);
        y += kRowH;
    };
    auto combo = [&](TComboBox*& cb, const wchar_t* name, int top) {
        cb = NewControl<TComboBox>(this, TabClientPnl, name, valX, top, valW, 21);
        cb->SetStyle(csDropDownList);
        cb->SetAnchors({akLeft, akTop, akRight});
    };
    row(lblCaption, L"lblCaption", L"Name");
    edCaption = NewControl<TEdit>(this, TabClientPnl, L"edCaption", valX, y - kRowH, valW, 21);
    edCaption->SetAnchors({akLeft, akTop, akRight});
    row(lblKeyChar, L"lblKeyChar", L"Key Char");
    combo(cbKeyChar, L"cbKeyChar", y - kRowH);
    FillPicks(cbKeyChar, SnipKeyPicks);
    row(lblCase, L"lblCase", L"Case Sensitive");
    combo(cbCase, L"cbCase", y - kRowH);
    FillPicks(cbCase, SnipCasePicks);
    row(lblAction, L"lblAction", L"Action");
    combo(cbAction, L"cbAction", y - kRowH);
    FillPicks(cbAction, SnipActionPicks);
    row(lblFmtStyle, L"lblFmtStyle", L"Code Formatting Style");
    combo(cbFmtStyle, L"cbFmtStyle", y - kRowH);
    row(lblText, L"lblText", L"Text");
    TabMemo = NewControl<TMemo>(this, TabClientPnl, L"TabMemo", 0, y, rightW, kH - 60 - 34 - y);
    TabMemo->FWordWrap = false;
    TabMemo->FWantTabs = true;
    TabMemo->FScrollBars = TMemo::ssBoth;
    TabMemo->SetAnchors({akLeft, akTop, akRight, akBottom});

    // Apply saves without closing; the snippet mode has none, so OK takes Cancel's place and
    // Cancel Apply's.
    btnOK = NewControl<TButton>(this, this, L"btnOK", kW - 250, kH - 35, 75, 25, L"OK");
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", kW - 168, kH - 35, 75, 25, L"Cancel");
    btnApply = NewControl<TButton>(this, this, L"btnApply", kW - 86, kH - 35, 75, 25, L"Apply");
    for (TControl* b :
         {static_cast<TControl*>(btnOK), static_cast<TControl*>(btnCancel), static_cast<TControl*>(btnApply)})
        b->SetAnchors({akRight, akBottom});
    if ((args_.mode & 0xFF) == pmSnippets) {
        btnApply->SetVisible(false);
        btnCancel->SetLeft(btnApply->Left());
        btnOK->SetLeft(kW - 168);
    }
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    btnOK->OnClick = [this](TObject* s) { btnOkClick(s); };
    // Cancel (and Esc, which clicks it) closes without asking.
    btnCancel->OnClick = [this](TObject*) {
        TraceTitled(Name(), L"Cancel");
        noAskClose_ = true;
        if (!Modal()) Close();
    };
    btnApply->OnClick = [this](TObject*) {
        if (Apply()) btnApply->SetEnabled(false);
    };

    // The connection mode opens centred at its own size every time.
    InitForm(&gPrefs, ConnMode() ? L"Quorvane - Connection Settings" : L"Quorvane - Options",
             ConnMode() ? 0 : bfSaveState);

    prefs = LoadPrefsRoot(args_.fileName);
    // A file that cannot be read whole still opens the dialog with what was read.
    if (!prefs->Load()) Trace(L"Options: \"" + prefs->raw_file + L"\" could not be read whole", 1);
    page = std::make_unique<TSnipsPage>(*prefs);
    if (args_.snips) page->SelectSet(args_.snips->Caption());
    FillSets();
    TabListTop->OnChange = [this](TObject*) {
        const int i = TabListTop->ItemIndex();
        if (filling_ || i < 0 || i == page->SetIndex()) return;
        ListSaveSelected();
        page->SelectSet(i);
        FillSnips();
        FillFmtStyles();
        ListLoadSelected();
    };
    TabList->OnChange = [this](TObject*) {
        const int i = TabList->ItemIndex();
        if (filling_ || i < 0 || i == page->SnipIndex()) return;
        ListSaveSelected();
        page->SelectSnip(i);
        ListLoadSelected();
    };
    if (ConnMode()) BuildConnPage();
    OnActivate = [this](TObject*) { FormActivate(); };
    OnCloseQuery = [this](TObject*, bool& canClose) { FormCloseQuery(canClose); };
    OnClose = [this](TObject*, TCloseAction& a) { FormClose(a); };
    SetActiveControl(ConnMode() && !edConn.empty() ? static_cast<TWinControl*>(edConn.front()) : TabList);
}

TfmPrefs::~TfmPrefs() = default;

void TfmPrefs::FillSets() {
    filling_ = true;
    TabListTop->ClearItems();
    for (int i = 0; i < page->SetCount(); ++i) TabListTop->AddItem(page->Set(i)->Caption());
    TabListTop->SetItemIndex(page->SetIndex());
    filling_ = false;
    FillSnips();
    FillFmtStyles();
    ListLoadSelected();
}

void TfmPrefs::FillSnips() {
    filling_ = true;
    TabList->ClearItems();
    if (TSnipsPref* s = page->CurSet())
        for (int i = 0; i < s->Count(); ++i) TabList->AddItem(s->Kid(i)->Caption());
    TabList->SetItemIndex(page->SnipIndex());
    filling_ = false;
    UpdateButtons();
}

// "None", then the formatting styles of the shown set's database kind.
void TfmPrefs::FillFmtStyles() {
    cbFmtStyle->Items()->Clear();
    cbFmtStyle->Items()->Add(L"None");
    TSnipsPref* s = page->CurSet();
    for (TPref* p : prefs->rules)
        if (auto* r = dynamic_cast<TFormatRulesPref*>(p); r && s && r->DbType() == int(s->dbType))
            cbFmtStyle->Items()->Add(r->Caption());
}

void TfmPrefs::UpdateButtons() {
    TSnipsPref* s = page->CurSet();
    const bool shown = page->CurSnip() != nullptr;
    sbNew->SetEnabled(s != nullptr);
    sbDel->SetEnabled(shown);
    sbUp->SetEnabled(shown && page->SnipIndex() > 0);
    sbDown->SetEnabled(shown && page->SnipIndex() < s->Count() - 1);
    for (TWinControl* c : {static_cast<TWinControl*>(edCaption), static_cast<TWinControl*>(cbKeyChar),
                           static_cast<TWinControl*>(cbCase), static_cast<TWinControl*>(cbAction),
                           static_cast<TWinControl*>(cbFmtStyle), static_cast<TWinControl*>(TabMemo)})
        c->SetEnabled(shown);
}

void TfmPrefs::ListLoadSelected() {
    if (!page) return;
    filling_ = true;
    TSnipPref* p = page->CurSnip();
    edCaption->SetText(p ? p->Caption() : std::wstring());
    cbKeyChar->SetItemIndex(p ? PickIndex(SnipKeyPicks, p->_keyChar) : -1);
    cbCase->SetItemIndex(p ? PickIndex(SnipCasePicks, p->_isCase) : -1);
    cbAction->SetItemIndex(p ? PickIndex(SnipActionPicks, p->action & 0xFF) : -1);
    int style = p ? 0 : -1;
    if (p && !p->fmtStyle.empty())
        for (int i = 1; i < cbFmtStyle->Items()->Count(); ++i)
            if (cbFmtStyle->Items()->Get(i) == p->fmtStyle) style = i;
    cbFmtStyle->SetItemIndex(style);
    TabMemo->SetText(p ? p->body : std::wstring());
    filling_ = false;
    UpdateButtons();
}

void TfmPrefs::ListSaveSelected() {
    if (!page) return;
    TSnipPref* p = page->CurSnip();
    if (!p) return;
    const std::wstring caption = edCaption->GetText();
    const auto keyChar = static_cast<uint8_t>(PickValue(cbKeyChar, SnipKeyPicks, p->_keyChar));
    const auto isCase = static_cast<uint8_t>(PickValue(cbCase, SnipCasePicks, p->_isCase));
    const int action = PickValue(cbAction, SnipActionPicks, p->action);
    const int style = cbFmtStyle->ItemIndex();
    // A style deleted meanwhile is no longer offered: "None" stores none.
    const std::wstring fmtStyle = style > 0 ? cbFmtStyle->Items()->Get(style) : style == 0 ? L"" : p->fmtStyle;
    const std::wstring body = TabMemo->GetText();
    if (caption == p->FCaption && keyChar == p->_keyChar && isCase == p->_isCase && action == p->action &&
        fmtStyle == p->fmtStyle && body == p->body)
        return;
    p->FCaption = caption;
    p->_keyChar = keyChar;
    p->_isCase = isCase;
    p->action = action;
    p->fmtStyle = fmtStyle;
    p->body = body;
    page->modified = true;
    if (TListItem* it = TabList->Selected(); it && it->Caption != caption) {
        it->Caption = caption;
        it->Update();
    }
}

void TfmPrefs::TabToolClick(TObject* sender) {
    ListSaveSelected();
    if (sender == sbNew)
        page->Add();
    else if (sender == sbDel)
        page->Delete();
    else if (sender == sbUp)
        page->Move(-1);
    else if (sender == sbDown)
        page->Move(1);
    FillSnips();
    ListLoadSelected();
    if (sender == sbNew) {
        edCaption->SetFocus();
        edCaption->SelectAll();
    }
}

bool TfmPrefs::Apply() {
    TraceTitled(Name(), L"Apply");
    ListSaveSelected();
    int setIndex = -1, snipIndex = -1;
    if (ConnMode()) {
        if (!ConnSave()) return false;
    } else if (const std::wstring why = page->Check(setIndex, snipIndex); !why.empty()) {
        ShowWarning(why);
        // The offender is shown: its name to correct.
        page->SelectSet(setIndex);
        page->SelectSnip(snipIndex);
        FillSets();
        if (snipIndex >= 0)
            edCaption->SetFocus();
        else
            TabListTop->SetFocus();
        return false;
    }
    if (!prefs->SaveChange()) {
        ShowError(L"The options could not be saved to \"" + prefs->raw_file + L"\".");
        return false;
    }
    page->modified = false;
    if ((args_.mode & 0xFF) == pmSnippets && args_.snipsApplied) args_.snipsApplied(*prefs);
    if (conn) {
        conn->modified = false;
        if (args_.connApplied && conn->Conn()) args_.connApplied(*prefs, *conn->Conn());
    }
    return true;
}

void TfmPrefs::btnOkClick(TObject*) {
    TraceTitled(Name(), L"Ok");
    ListSaveSelected();
    if (ConnMode() && !ConnSave()) return;
    // Nothing changed: closed without writing the file.
    if ((page->modified || (conn && conn->modified)) && !Apply()) return;
    if (Modal())
        SetModalResult(mrOk);
    else
        Close();
}

void TfmPrefs::FormActivate() {
    // The snippet mode's new snippet, once: its body is the text the dialog was opened with.
    if (!pendingText_) return;
    const std::wstring text = std::move(*pendingText_);
    pendingText_.reset();
    ListSaveSelected();
    if (!page->Add(text)) return;
    FillSnips();
    ListLoadSelected();
    edCaption->SetFocus();
    edCaption->SelectAll();
}

void TfmPrefs::FormCloseQuery(bool& canClose) {
    if (noAskClose_ || ModalResult() == mrOk) return;
    ListSaveSelected();
    if (ConnMode()) {
        if (!ConnSave()) {
            canClose = false;
            return;
        }
        if (!conn || !conn->modified) return;
    } else if (!page->modified) {
        return;
    }
    const int answer = SysSeams().msgBox(L"Do you want to apply changes in the settings before closing the dialog?",
                                         L"Confirmation", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL || (answer == IDYES && !Apply())) canClose = false;
}

void TfmPrefs::FormClose(TCloseAction& action) {
    if ((args_.mode & 0xFF) == pmSnippets && args_.parent && ::IsWindow(args_.parent))
        ::PostMessageW(args_.parent, WM_COMMAND, cmdOptionsClosed, 0);
    CloseForm(action);
}

TfmPrefs* PrefsFormInstance() { return static_cast<TfmPrefs*>(gPrefs); }
TBaseForm*& gPrefsForm() { return gPrefs; }

bool PrefsShow(const TPrefsShowArgs& args) {
    if (gPrefs) {
        // One dialog a process: a second call only brings it back.
        HWND h = gPrefs->Handle();
        ::ShowWindow(h, SW_RESTORE);
        ::SetForegroundWindow(h);
        return true;
    }
    const int mode = args.mode & 0xFF;
    if (mode != pmSnippets && mode != pmConnection && !IsOptionsMode(mode)) return false;
    auto* f = new TfmPrefs(args);
    // The resident server keeps its own message loop running; the connection settings stay
    // beside the editor they were opened from.
    // The connections page is opened by a window that reads the file when it returns.
    if (mode == pmConnection || (mode != pmDbOptions && EqualText(GetExeName(), ServerExeName))) {
        f->SetVisible(true);
        f->BringToFront();
    } else {
        f->ShowModal();
    }
    return true;
}

} // namespace qv
