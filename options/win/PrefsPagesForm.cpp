// The options dialog's plain options mode: the sheets, each with its category bar, the list of
// the open category's items and the property grid of the shown item, over the dialog's working
// copy of the options (options/PrefsWork.h). Values travel between the item and the grid only
// when the shown item changes; Apply checks the whole tree before anything is written.
#include <windows.h>

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefsRoot.h"
#include "options/PrefsWork.h"
#include "options/win/PrefsForm.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/PropGrid.h"

namespace qv {

namespace {

constexpr int kW = 720, kH = 500, kLeftW = 200, kCategH = 24;

// The sheets this build shows, with the page each opens on.
struct TSheetDef {
    const wchar_t *name, *caption;
    int page;
};
const TSheetDef kSheets[] = {{L"tabTargets", L"Targets", pgCommon}, {L"tabDbOptions", L"DB Options", pgAssists}};

int SheetOf(int page) { return page == pgCommon || page == pgTargets ? 0 : 1; }

const std::vector<TPrefsCategory> kNoCategories;

void WriteMasks(const TPrefsMasks& m) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, ProductRegKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    for (const auto& [name, value] :
         {std::pair{RegIgnoreTargets, &m.trgMaskIgnore}, std::pair{RegAllowTargets, &m.trgMaskAllow}})
        ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                         DWORD((value->size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
}

// Every hook client window ("TQuorvaneClient"), one after the other, at most a second each: a
// hung process delays Apply by that second only.
void BroadcastToClients(UINT msg, WPARAM w, LPARAM l) {
    HWND h = nullptr;
    while ((h = ::FindWindowExW(HWND_MESSAGE, h, ClientWndClass, ClientWndTitle)) != nullptr) {
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(h, msg, w, l, SMTO_NORMAL, 1000, &r);
    }
    h = nullptr;
    while ((h = ::FindWindowExW(nullptr, h, ClientWndClass, ClientWndTitle)) != nullptr) {
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(h, msg, w, l, SMTO_NORMAL, 1000, &r);
    }
}

} // namespace

bool IsSpecialMode(int mode) { return mode == pmExecute || mode == pmSnippets || mode == pmSchedule; }

bool IsOptionsMode(int mode) {
    return !IsSpecialMode(mode) && mode != pmAbout && mode != pmConnection && mode != pmSsmsAddin && mode != pmVsAddin;
}

TPrefsRoot& TfmPrefs::Prefs() { return work ? work->Prefs() : *prefs; }

void TfmPrefs::EnableApply(bool en) {
    if (btnApply) btnApply->SetEnabled(en && !(work && work->ReadOnly()));
}

TPrefGroup* TfmPrefs::OptGroup(int page) {
    TPrefsRoot& p = work->Prefs();
    return page == pgAssists ? p.assists.get() : page == pgConns ? p.conns.get() : nullptr;
}

TPref* TfmPrefs::OptItem(int page, int index) {
    if (page == pgCommon) return work->Prefs().options.get();
    TPrefGroup* g = OptGroup(page);
    return g && index >= 0 && index < g->Count() ? g->Kid(index) : nullptr;
}

void TfmPrefs::BuildOptionsPages() {
    work = std::make_unique<TPrefsWork>(args_.fileName);
    work->saveMasks = WriteMasks;
    SetClientWidth(kW);
    SetClientHeight(kH);

    pageCtrl = NewControl<TPageControl>(this, this, L"pageCtrl", 4, 4, kW - 8, kH - 48);
    pageCtrl->SetAnchors({akLeft, akTop, akRight, akBottom});
    for (const TSheetDef& d : kSheets) {
        auto* sh = new TTabSheet(this);
        sh->SetName(d.name);
        sh->SetPageControl(pageCtrl);
        sh->SetCaption(d.caption);
        sh->SetTag(d.page);
        sheets.push_back(sh);
    }
    // The sheets' area below the tab strip (the control lays its sheets out only once shown).
    const RECT dr{2, 26, pageCtrl->Width() - 2, pageCtrl->Height() - 2};
    // One editing panel for every sheet, laid over the sheet area.
    TabPanel = NewControl<TPanel>(this, pageCtrl, L"TabPanel", dr.left + 2, dr.top, dr.right - dr.left - 6,
                                  dr.bottom - dr.top);
    TabPanel->FBevelOuter = bvNone;
    TabPanel->FShowCaption = false;
    TabPanel->SetAnchors({akLeft, akTop, akRight, akBottom});
    const int ph = dr.bottom - dr.top, pw = dr.right - dr.left - 6;
    TabLeftPnl = NewControl<TPanel>(this, TabPanel, L"TabLeftPnl", 2, 2, kLeftW, ph - 4);
    TabLeftPnl->FBevelOuter = bvNone;
    TabLeftPnl->FShowCaption = false;
    TabLeftPnl->SetAnchors({akLeft, akTop, akBottom});
    TabCateg = NewControl<TPanel>(this, TabLeftPnl, L"TabCateg", 0, 0, kLeftW, ph - 4);
    TabCateg->FBevelOuter = bvLowered;
    TabCateg->FShowCaption = false;
    TabCateg->SetAnchors({akLeft, akTop, akBottom});
    TabList = NewControl<TListView>(this, TabCateg, L"TabList", 2, kCategH + 2, kLeftW - 4, ph - 8 - kCategH);
    TabList->FShowColumnHeaders = false;
    if (HWND h = TabList->Handle())
        ::SetWindowLongPtrW(h, GWL_STYLE, ::GetWindowLongPtrW(h, GWL_STYLE) | LVS_NOCOLUMNHEADER);
    TabList->AddColumn(L"", kLeftW - 28);
    TabList->SetAnchors({akLeft, akTop, akBottom});
    TabList->OnChange = [this](TObject* s) { TabListSelectItem(s); };
    TabListTop = nullptr;

    const int rx = kLeftW + 8;
    TabClientPnl = NewControl<TPanel>(this, TabPanel, L"TabClientPnl", rx, 2, pw - rx - 2, ph - 4);
    TabClientPnl->FBevelOuter = bvNone;
    TabClientPnl->FShowCaption = false;
    TabClientPnl->SetAnchors({akLeft, akTop, akRight, akBottom});
    TabValues = NewControl<TPropGrid>(this, TabClientPnl, L"TabValues", 0, 0, pw - rx - 2, ph - 4);
    TabValues->SetAnchors({akLeft, akTop, akRight, akBottom});
    TabValues->SetKeyWidth(230);
    TabValues->OnEdited = [this](int) { EnableApply(true); };
    TabValues->OnOpen = [this](int row) { TabValuesExpand(row); };
    TabValues->OnPicks = [this](int row, std::vector<TPropPick>& picks) {
        if (shown_) picks = DynamicPicks(curTab, contents_[curTab], row, work->Prefs(), *shown_);
    };
    TabMemo = NewControl<TMemo>(this, TabClientPnl, L"TabMemo", 0, ph / 2, pw - rx - 2, ph / 2 - 4);
    TabMemo->FWordWrap = false;
    TabMemo->FWantTabs = true;
    TabMemo->FScrollBars = TMemo::ssBoth;
    TabMemo->SetAnchors({akLeft, akRight, akBottom});
    TabMemo->SetVisible(false);
    TabMemo->OnChange = [this](TObject*) {
        if (!filling_) EnableApply(true);
    };

    btnOK = NewControl<TButton>(this, this, L"btnOK", kW - 250, kH - 36, 75, 25, L"OK");
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", kW - 168, kH - 36, 75, 25, L"Cancel");
    btnApply = NewControl<TButton>(this, this, L"btnApply", kW - 86, kH - 36, 75, 25, L"Apply");
    for (TControl* b :
         {static_cast<TControl*>(btnOK), static_cast<TControl*>(btnCancel), static_cast<TControl*>(btnApply)})
        b->SetAnchors({akRight, akBottom});
    // Opened on behalf of a hook client: OK saves and closes, there is no Apply.
    if (args_.parent && ::IsWindow(args_.parent)) {
        wchar_t text[64] = {};
        ::GetWindowTextW(args_.parent, text, 64);
        if (std::wstring(text) == ClientWndTitle) {
            btnApply->SetVisible(false);
            btnCancel->SetLeft(kW - 86);
            btnOK->SetLeft(kW - 168);
        }
    }
    const std::wstring hint = L"Save settings to " + work->Prefs().raw_file;
    btnOK->SetHint(hint);
    btnApply->SetHint(hint);
    btnOK->SetShowHint(true);
    btnApply->SetShowHint(true);
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    btnOK->OnClick = [this](TObject*) {
        TraceTitled(Name(), L"Ok");
        if (btnApply->Enabled() && btnApply->Visible() ? !OptApply() : (!work->ReadOnly() && !OptApply())) return;
        noAskClose_ = true;
        if (Modal())
            SetModalResult(mrOk);
        else
            Close();
    };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    btnApply->OnClick = [this](TObject* s) { btnApplyClick(s); };
    EnableApply(false);
    // A file read damaged: nothing can be saved over it.
    if (work->ReadOnly()) btnOK->SetEnabled(false);

    InitForm(&gPrefsForm(), L"Quorvane - Options", bfSaveState);
    pageCtrl->OnChange = [this](TObject* s) { pageCtrlChange(s); };
    OnActivate = [this](TObject*) {
        if (warned_) return;
        warned_ = true;
        // Laid out again at the size the form shows with.
        pageCtrl->SetActivePageIndex(pageCtrl->ActivePageIndex());
        ::SetWindowPos(TabPanel->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        TabValues->SetKeyWidth(230);
        TabValues->Reload();
        if (work->ReadOnly()) ShowWarning(work->Warning());
    };
    OnCloseQuery = [this](TObject*, bool& canClose) {
        if (noAskClose_ || ModalResult() == mrOk || !btnApply->Enabled()) return;
        const int answer = SysSeams().msgBox(L"Do you want to apply changes in the settings before closing the dialog?",
                                             L"Confirmation", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL || (answer == IDYES && !OptApply())) canClose = false;
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    if (ConnsOnly())
        ShowConnsOnly();
    else
        SetCurTab(pgCommon);
    SetActiveControl(TabValues);
}

void TfmPrefs::pageCtrlChange(TObject*) {
    const int i = pageCtrl->ActivePageIndex();
    if (filling_ || i < 0 || i >= int(sheets.size())) return;
    OptSaveSelected();
    SetCurTab(sheets[size_t(i)]->Tag());
}

void TfmPrefs::TabListSelectItem(TObject*) {
    if (filling_) return;
    const int i = TabList->ItemIndex();
    if (i < 0 || OptItem(curTab, i) == shown_) return;
    OptSaveSelected();
    OptLoadSelected();
}

void TfmPrefs::btnApplyClick(TObject*) {
    if (OptApply()) EnableApply(false);
}

void TfmPrefs::btnCancelClick(TObject*) {
    // Closes without the question; Esc clicks it too.
    TraceTitled(Name(), L"Cancel");
    noAskClose_ = true;
    if (!Modal()) Close();
}

void TfmPrefs::TabCategSetSel() {
    // The category bar: the sheet's categories as buttons, the open one's list below it.
    for (TButton* b : categButtons) b->SetVisible(false);
    const auto& cats = ConnsOnly() ? kNoCategories : SheetCategories(SheetOf(curTab) == 0 ? pgTargets : pgAssists);
    for (size_t i = 0; i < cats.size(); ++i) {
        if (i >= categButtons.size()) {
            TButton* b = NewControl<TButton>(this, TabCateg, (L"categ" + std::to_wstring(i)).c_str(), 2,
                                             2 + int(i) * kCategH, kLeftW - 4, kCategH - 2, L"");
            b->OnClick = [this, i](TObject*) {
                const auto& c = SheetCategories(SheetOf(curTab) == 0 ? pgTargets : pgAssists);
                if (i < c.size() && c[i].page != curTab) {
                    OptSaveSelected();
                    SetCurTab(c[i].page);
                }
            };
            categButtons.push_back(b);
        }
        categButtons[i]->SetCaption(cats[i].caption);
        categButtons[i]->SetVisible(true);
    }
    TabList->SetTop(2 + int(cats.size()) * kCategH);
    TabList->SetHeight(TabCateg->Height() - TabList->Top() - 4);
    // The Common page shows its one object without a list.
    TabList->SetVisible(curTab != pgCommon);
}

void TfmPrefs::ListFill() {
    filling_ = true;
    TabList->ClearItems();
    if (TPrefGroup* g = OptGroup(curTab))
        for (TPref* p : KidsOf(*g)) TabList->AddItem(p->Caption());
    if (TabList->ItemCount() > 0) TabList->SetItemIndex(0);
    filling_ = false;
}

void TfmPrefs::SetCurTab(int page) {
    if (page == curTab) return;
    curTab = page;
    filling_ = true;
    const int sheet = SheetOf(page);
    pageCtrl->SetActivePageIndex(sheet);
    filling_ = false;
    ::SetWindowPos(TabPanel->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!contents_.count(page)) PageReset(page, contents_[page]);
    TabCategSetSel();
    ListFill();
    shown_ = nullptr;
    OptLoadSelected();
}

void TfmPrefs::OptLoadSelected() {
    TPageContent& c = contents_[curTab];
    shown_ = OptItem(curTab, curTab == pgCommon ? 0 : TabList->ItemIndex());
    filling_ = true;
    if (shown_)
        PageLoad(curTab, c, *shown_, work->Prefs(), work->masks);
    else
        for (TPropRow& r : c.grid.rows) r.value.clear();
    TabValues->Model = c.grid;
    TabValues->SetEnabled(shown_ != nullptr);
    // The memo lies below the rows it belongs to and fills the rest of the grid's place.
    const int h = TabClientPnl->Height();
    TabValues->Reload();
    if (c.memoShown) {
        // The memo's row is the last one shown above the memo; the grid ends where the memo
        // begins and scrolls to keep that row in view when the rows above need more room than
        // two thirds of the place.
        const int rowH = TabValues->FDefaultRowHeight + 1;
        const int fit = std::max(1, (h * 2 / 3) / rowH);
        const int rows = TabValues->Model.ShownBefore(c.memoRow + 1);
        // The grid's scroll bar takes a row of that place.
        const int top = (std::min(rows, fit) + 1) * rowH + 2;
        TabValues->SetHeight(top);
        if (rows > fit) {
            int first = 0, skip = rows - fit;
            while (first < TabValues->Model.Count() && skip > 0)
                if (TabValues->Model.Shown(first++)) --skip;
            TabValues->SetTopRow(first);
        }
        TabMemo->SetBounds(0, top, TabClientPnl->Width(), h - top);
        TabMemo->SetText(c.memo);
        TabMemo->SetVisible(true);
    } else {
        TabMemo->SetVisible(false);
        TabValues->SetHeight(h);
    }
    filling_ = false;
}

void TfmPrefs::OptSaveSelected() {
    if (!shown_) return;
    TabValues->HideEditor(true);
    TPageContent& c = contents_[curTab];
    c.grid = TabValues->Model;
    if (c.memoShown) c.memo = TabMemo->GetText();
    if (PageStore(curTab, c, *shown_, work->Prefs(), work->masks)) EnableApply(true);
    // The list shows the item's caption as stored: the item's own row, which is no longer the
    // selected one when the selection moved on.
    if (TPrefGroup* g = curTab != pgCommon ? OptGroup(curTab) : nullptr) {
        const int i = g->prefs->IndexOf(shown_);
        if (TListItem* it = i >= 0 && i < TabList->ItemCount() ? TabList->Items(i) : nullptr;
            it && it->Caption != shown_->Caption()) {
            it->Caption = shown_->Caption();
            it->Update();
        }
    }
}

void TfmPrefs::TabValuesExpand(int row) {
    OptSaveSelected();
    TPageContent& c = contents_[curTab];
    // The row that was opened stays the current one (closing another group moves it).
    const std::wstring key = row >= 0 && row < c.grid.Count() ? c.grid.rows[size_t(row)].key : L"";
    if (!PageToggle(curTab, c, row)) return;
    OptLoadSelected();
    for (int i = 0; i < c.grid.Count(); ++i)
        if (c.grid.rows[size_t(i)].key == key && c.grid.rows[size_t(i)].level == 0) TabValues->FocusCell(1, i);
}

bool TfmPrefs::OptApply() {
    TraceTitled(Name(), L"Apply");
    OptSaveSelected();
    if (work->ReadOnly()) {
        ShowWarning(work->Warning());
        return false;
    }
    if (const TPrefsWork::TFault f = work->Check(); !f.message.empty()) {
        if (f.message.rfind(L"Duplicate ", 0) == 0)
            SysSeams().msgBox(f.message, L"Warning", MB_OK | MB_ICONWARNING);
        else
            ShowError(f.message);
        // The offender is shown, ready to be corrected.
        if (PageBuilt(f.page)) {
            SetCurTab(f.page);
            if (f.index >= 0 && f.index < TabList->ItemCount()) {
                TabList->SetItemIndex(f.index);
                OptSaveSelected();
                OptLoadSelected();
            }
        }
        return false;
    }
    if (const std::wstring why = work->Save(); !why.empty()) {
        ShowError(why);
        return false;
    }
    OptLoadSelected();
    // Every process reloads: through the window that opened the dialog (the resident server
    // passes it on), else at every hook client.
    if (args_.parent && ::IsWindow(args_.parent))
        ::PostMessageW(args_.parent, WM_APP_RELOADPREFS, 0, 0);
    else
        BroadcastToClients(WM_APP_RELOADPREFS, 0, 0);
    return true;
}

} // namespace qv
