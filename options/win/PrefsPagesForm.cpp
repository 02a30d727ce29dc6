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
#include "foundation/prefs/ConnectPref.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/PropGrid.h"

namespace qv {

namespace {

constexpr int kW = 720, kH = 500, kLeftW = 200, kCategH = 24, kToolH = 24;

// The sheets this build shows, with the page each opens on.
struct TSheetDef {
    const wchar_t *name, *caption;
    int page;
};
const TSheetDef kSheets[] = {{L"tabTargets", L"Targets", pgCommon},
                             {L"tabDbOptions", L"DB Options", pgAssists},
                             {L"tabDataGen", L"Data Generator", pgColAssocs},
                             {L"tabSCS", L"Source Control", pgScsProjects}};
// The first page of each sheet above: its category bar.
const int kSheetBars[] = {pgTargets, pgAssists, pgColAssocs, pgScsProjects};

int SheetOf(int page) {
    for (size_t i = 0; i < std::size(kSheetBars); ++i)
        for (const TPrefsCategory& c : SheetCategories(kSheetBars[i]))
            if (c.page == page) return int(i);
    return 0;
}

// The connection page's rows that other rows depend on, and its password and colour rows.
constexpr int kConnDbTypeRow = 0, kConnDcTypeRow = 1, kConnPswdRow = 8;
bool IsConnPage(int page) { return page == pgConns || page == pgExecConns; }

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

bool IsSpecialMode(int mode) {
    return mode == pmExecute || mode == pmSnippets || mode == pmSchedule || mode == pmDbOptions;
}

bool IsOptionsMode(int mode) {
    return (!IsSpecialMode(mode) || mode == pmDbOptions) && mode != pmAbout && mode != pmConnection &&
           mode != pmSsmsAddin && mode != pmVsAddin;
}

TPrefsRoot& TfmPrefs::Prefs() { return work ? work->Prefs() : *prefs; }

void TfmPrefs::EnableApply(bool en) {
    if (btnApply) btnApply->SetEnabled(en && !(work && work->ReadOnly()));
}

TPrefGroup* TfmPrefs::OptGroup(int page) {
    TPrefsRoot& p = work->Prefs();
    switch (page) {
        case pgTargets:
            return p.targets.get();
        case pgAssists:
            return p.assists.get();
        case pgQueries:
            return p.queries.get();
        case pgConns:
            return p.conns.get();
        case pgConnGroups:
            return p.connGrs.get();
        case pgColAssocs:
            return p.dataGenPref.get();
        case pgScsProjects:
            return p.scsPrj.get();
        default:
            return nullptr;
    }
}

TPref* TfmPrefs::OptItem(int page, int index) {
    if (page == pgCommon) return work->Prefs().options.get();
    if (page == pgDataDict) return work->Prefs().dataGenPref.get();
    if (page == pgScsSettings) return work->Prefs().scsPrj.get();
    TPrefGroup* g = OptGroup(page);
    return g && index >= 0 && index < g->Count() ? g->Kid(index) : nullptr;
}

void TfmPrefs::BuildOptionsPages() {
    work = std::make_unique<TPrefsWork>(args_.fileName);
    work->saveMasks = WriteMasks;
    lists_ = std::make_unique<TPrefsLists>();
    lists_->readOdbc = [] { return GetOdbcSources(3); };
    chooseColour = [this](int32_t& colour) {
        TColorDialog d(this);
        d.FColor = colour ? TColor(colour) : clWhite;
        if (!d.Execute()) return false;
        // White is no highlighting.
        colour = ColorToRGB(d.FColor) == RGB(255, 255, 255) ? 0 : int32_t(ColorToRGB(d.FColor));
        return true;
    };
    chooseFolder = [](std::wstring& folder) { return SelectDirectory(L"Select Folder", folder); };
    chooseFile = [this](std::wstring& file) {
        TOpenDialog d(this);
        d.FFilter = L"Programs (*.exe)|*.exe|All Files (*.*)|*.*";
        d.FFileName = file;
        if (!d.Execute()) return false;
        file = d.FFileName;
        return true;
    };
    SetClientWidth(kW);
    SetClientHeight(kH);
    // The DB Options mode shows the stored connections alone: no tabs, no category bar.
    const bool connsOnly = (args_.mode & 0xFF) == pmDbOptions;
    RECT dr{4, 4, kW - 4, kH - 44};
    TWinControl* panelParent = this;
    if (!connsOnly) {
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
        dr = RECT{2, 26, pageCtrl->Width() - 2, pageCtrl->Height() - 2};
        panelParent = pageCtrl;
    }
    // One editing panel for every sheet, laid over the sheet area.
    TabPanel = NewControl<TPanel>(this, panelParent, L"TabPanel", dr.left + 2, dr.top, dr.right - dr.left - 6,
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
    // Del deletes the selected item after asking; Shift+Del without asking.
    TabList->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        if (key != VK_DELETE || !sbDel || !sbDel->Enabled()) return;
        key = 0;
        TListItem* it = TabList->Selected();
        if (!it) return;
        if (!shift.Contains(ssShift) &&
            SysSeams().msgBox(L"Delete \"" + it->Caption + L"\"?", L"Quorvane", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        OptListCommand(lcDelete);
    };
    auto look = [this](TListItem* it) -> const TListLook* {
        const int i = it ? it->Index() : -1;
        return i >= 0 && i < int(looks_.size()) ? &looks_[size_t(i)] : nullptr;
    };
    TabList->OnItemTextColor = [look](TListItem* it, COLORREF& c) {
        const TListLook* l = look(it);
        if (!l || !l->grey) return false;
        c = RGB(0x80, 0x80, 0x80);
        return true;
    };
    TabList->OnItemBackColor = [look](TListItem* it, COLORREF& c) {
        const TListLook* l = look(it);
        if (!l || !l->band) return false;
        c = RGB(0xFF, 0xF4, 0xF4);
        return true;
    };
    TabList->OnItemPostPaint = [look](TListItem* it, HDC dc, const RECT& label) {
        const TListLook* l = look(it);
        if (!l || l->note.empty()) return;
        SIZE sz{};
        ::GetTextExtentPoint32W(dc, it->Caption.c_str(), int(it->Caption.size()), &sz);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0xC0, 0xC0, 0xC0));
        RECT r{label.left + sz.cx + 12, label.top, label.right + 400, label.bottom};
        ::DrawTextW(dc, l->note.c_str(), int(l->note.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    };
    TabListTop = nullptr;

    // The list's buttons, two rows below it.
    struct Tool {
        TButton*& button;
        const wchar_t *name, *caption, *hint;
        TListCmd cmd;
    };
    const Tool tools[] = {{sbNew, L"sbNew", L"Add", L"Add new", lcAdd},
                          {sbDel, L"sbDel", L"Delete", L"Delete selected", lcDelete},
                          {sbRename, L"sbRename", L"Rename", L"Rename selected", lcRename},
                          {sbCopy, L"sbCopy", L"Copy", L"Copy selected", lcCopy},
                          {sbUp, L"sbUp", L"Move Up", L"Move selected up", lcUp},
                          {sbDown, L"sbDown", L"Move Down", L"Move selected down", lcDown}};
    const int bw = (kLeftW - 8) / 3;
    for (size_t i = 0; i < std::size(tools); ++i) {
        const Tool& t = tools[i];
        const int y = ph - 8 - 2 * kToolH + int(i / 3) * kToolH;
        t.button = NewControl<TButton>(this, TabCateg, t.name, 2 + int(i % 3) * (bw + 1), y, bw, kToolH - 2, t.caption);
        t.button->SetAnchors({akLeft, akBottom});
        t.button->SetShowHint(true);
        t.button->SetHint(t.hint);
        const TListCmd cmd = t.cmd;
        t.button->OnClick = [this, cmd](TObject*) { OptListCommand(cmd); };
    }
    askCaption = [](std::wstring& caption) { return InputQuery(L"Rename", L"&Name:", caption); };

    const int rx = kLeftW + 8;
    TabClientPnl = NewControl<TPanel>(this, TabPanel, L"TabClientPnl", rx, 2, pw - rx - 2, ph - 4);
    TabClientPnl->FBevelOuter = bvNone;
    TabClientPnl->FShowCaption = false;
    TabClientPnl->SetAnchors({akLeft, akTop, akRight, akBottom});
    TabValues = NewControl<TPropGrid>(this, TabClientPnl, L"TabValues", 0, 0, pw - rx - 2, ph - 4);
    TabValues->SetAnchors({akLeft, akTop, akRight, akBottom});
    TabValues->FitKeyWidth(230);
    TabValues->OnEdited = [this](int row) { TabValuesEdited(row); };
    TabValues->OnKey = [this](int row, unsigned vk, unsigned shift) {
        TPropGridModel& m = TabValues->Model;
        const int at = m.OpenRow();
        if ((curTab != pgTargets && curTab != pgCommon) || at < 0 || row <= at || work->ReadOnly()) return;
        // The Common page's keys are the defaults themselves.
        SetKeyCell(m.rows[size_t(row)], row - at - 1, uint16_t((shift << 8) | (vk & 0xFF)),
                   curTab == pgTargets ? &work->Prefs().options->keys : nullptr);
        EnableApply(true);
    };
    TabValues->OnOpen = [this](int row) {
        if (row >= 0 && row < TabValues->Model.Count() && TabValues->Model.rows[size_t(row)].editor == peBrowse)
            TabValuesBrowse(row);
        else
            TabValuesExpand(row);
    };
    TabValues->OnPicks = [this](int row, std::vector<TPropPick>& picks) {
        if (shown_) picks = DynamicPicks(curTab, contents_[curTab], row, work->Prefs(), *shown_);
    };
    TabMemo = NewControl<TMemo>(this, TabClientPnl, L"TabMemo", 0, ph / 2, pw - rx - 2, ph / 2 - 4);
    TabMemo->FWordWrap = false;
    TabMemo->FWantTabs = true;
    TabMemo->FScrollBars = TMemo::ssBoth;
    // Long lines stay whole: the styles apply to the window made again.
    if (TabMemo->HandleAllocated()) TabMemo->RecreateWnd();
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
    if (pageCtrl) pageCtrl->OnChange = [this](TObject* s) { pageCtrlChange(s); };
    OnActivate = [this](TObject*) {
        if (warned_) return;
        warned_ = true;
        // Laid out again at the size the form shows with.
        if (pageCtrl) pageCtrl->SetActivePageIndex(pageCtrl->ActivePageIndex());
        ::SetWindowPos(TabPanel->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        TabValues->FitKeyWidth(230);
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
    if ((args_.mode & 0xFF) == pmTarget) {
        // The target's own options; the first target when the file has none of its name.
        SetCurTab(pgTargets);
        const int i = work->Prefs().targets->FindKidIndex(args_.targetCaption);
        if (i > 0 && i < TabList->ItemCount()) ListShow(i);
    } else {
        SetCurTab(connsOnly ? pgConns : pgCommon);
    }
    SetActiveControl(TabValues);
}

void TfmPrefs::TabValuesEdited(int row) {
    EnableApply(true);
    if (!shown_ || filling_) return;
    // A compare tool's "Other...": the program is browsed for and shown as the row's text.
    if (curTab == pgScsSettings && TabValues->Model.PickValue(row, -1) == 3) {
        std::wstring file;
        if (chooseFile && chooseFile(file) && !file.empty()) {
            TabValues->HideEditor(false);
            TabValues->Model.SetText(row, file);
            TabValues->Reload();
        }
        return;
    }
    // "Yes (Select Color...)": the colour dialog chooses the row's colour.
    if (row >= 0 && row < TabValues->Model.Count())
        if (int32_t* field = ColourField(curTab, *shown_, TabValues->Model.rows[size_t(row)].key);
            field && TabValues->Model.PickValue(row, 0) == 1) {
            int32_t colour = *field;
            OptSaveSelected();
            if (chooseColour && chooseColour(colour)) *field = colour;
            OptLoadSelected();
            TabValues->FocusCell(1, row);
            return;
        }
    if (!IsConnPage(curTab) || !dynamic_cast<TConnectPref*>(shown_)) return;
    if (row == kConnDbTypeRow || row == kConnDcTypeRow) {
        // Another kind: the captions, the lists and the rows shown follow it.
        OptSaveSelected();
        OptLoadSelected();
        TabValues->FocusCell(1, row);
    }
}

void TfmPrefs::TabValuesBrowse(int row) {
    std::wstring folder = TabValues->Model.Text(row);
    // The client programs are files; the other browse rows folders.
    const std::wstring& key = TabValues->Model.rows[size_t(row)].key;
    const bool file = key.size() > 7 && key.compare(key.size() - 7, 7, L" client") == 0;
    const auto& choose = file ? chooseFile : chooseFolder;
    if (!choose || !choose(folder)) return;
    TabValues->HideEditor(false);
    TabValues->Model.SetText(row, folder);
    TabValues->Reload();
    EnableApply(true);
}

void TfmPrefs::pageCtrlChange(TObject*) {
    const int i = pageCtrl ? pageCtrl->ActivePageIndex() : -1;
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
    ListButtonsUpdate();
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
    static const std::vector<TPrefsCategory> none;
    // The DB Options mode has no bar: the list grows over its place.
    const auto& cats = pageCtrl ? SheetCategories(kSheetBars[SheetOf(curTab)]) : none;
    for (size_t i = 0; i < cats.size(); ++i) {
        if (i >= categButtons.size()) {
            TButton* b = NewControl<TButton>(this, TabCateg, (L"categ" + std::to_wstring(i)).c_str(), 2,
                                             2 + int(i) * kCategH, kLeftW - 4, kCategH - 2, L"");
            b->OnClick = [this, i](TObject*) {
                const auto& c = SheetCategories(kSheetBars[SheetOf(curTab)]);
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
    TabList->SetHeight(TabCateg->Height() - TabList->Top() - 6 - 2 * kToolH);
    // A page of one object shows it without a list.
    TabList->SetVisible(!SingleObjectPage(curTab));
}

void TfmPrefs::ListFill() {
    filling_ = true;
    TabList->ClearItems();
    looks_.clear();
    if (TPrefGroup* g = OptGroup(curTab)) {
        looks_ = PageListLooks(curTab, *g);
        for (TPref* p : KidsOf(*g)) TabList->AddItem(p->Caption());
    }
    if (TabList->ItemCount() > 0) TabList->SetItemIndex(0);
    filling_ = false;
    ListButtonsUpdate();
}

void TfmPrefs::ListButtonsUpdate() {
    const bool list = !SingleObjectPage(curTab) && OptGroup(curTab) != nullptr;
    const int i = TabList->ItemIndex(), n = TabList->ItemCount();
    const bool ro = work->ReadOnly();
    for (TButton* b : {sbNew, sbDel, sbRename, sbCopy, sbUp, sbDown})
        if (b) b->SetVisible(list);
    if (!sbNew) return;
    sbNew->SetEnabled(list && !ro);
    for (TButton* b : {sbDel, sbRename, sbCopy}) b->SetEnabled(list && !ro && i >= 0);
    sbUp->SetEnabled(list && !ro && i > 0);
    sbDown->SetEnabled(list && !ro && i >= 0 && i < n - 1);
    const std::wstring kind = PageKindName(curTab);
    sbNew->SetHint(L"Add new " + kind);
    sbDel->SetHint(L"Delete selected " + kind);
    sbRename->SetHint(L"Rename selected " + kind);
    sbCopy->SetHint(L"Copy selected " + kind);
}

void TfmPrefs::ListShow(int i) {
    filling_ = true;
    TabList->SetItemIndex(std::min(i, TabList->ItemCount() - 1));
    filling_ = false;
    OptLoadSelected();
    ListButtonsUpdate();
}

void TfmPrefs::OptListCommand(TListCmd cmd) {
    TPrefGroup* g = OptGroup(curTab);
    if (!g || SingleObjectPage(curTab) || work->ReadOnly()) return;
    const int i = TabList->ItemIndex();
    if (cmd != lcAdd && (i < 0 || i >= g->Count())) return;
    OptSaveSelected();
    int show = i;
    switch (cmd) {
        case lcAdd:
            if (!PageListAdd(curTab, *g)) return;
            show = g->Count() - 1;
            break;
        case lcDelete:
            shown_ = nullptr;
            g->Kid(i)->Delete();
            show = std::max(0, std::min(i, g->Count() - 1));
            break;
        case lcRename: {
            TPref* item = g->Kid(i);
            std::wstring caption = item->Caption();
            if (!askCaption || !askCaption(caption) || caption == item->Caption()) return;
            if (const std::wstring why = PageListRenameRefusal(curTab, *g, *item, caption); !why.empty()) {
                ShowError(why);
                return;
            }
            item->FCaption = caption;
            break;
        }
        case lcCopy:
            if (!PageListCopy(*g->Kid(i))) return;
            show = g->Count() - 1;
            break;
        case lcUp:
        case lcDown:
            show = cmd == lcUp ? i - 1 : i + 1;
            if (!PageListMove(curTab, *g, i, show)) return;
            break;
    }
    ListFill();
    ListShow(show);
    EnableApply(true);
}

void TfmPrefs::SetCurTab(int page) {
    if (page == curTab) return;
    // What the shown item holds is kept before another page shows.
    OptSaveSelected();
    curTab = page;
    filling_ = true;
    const int sheet = SheetOf(page);
    if (pageCtrl) pageCtrl->SetActivePageIndex(sheet);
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
    shownIndex_ = SingleObjectPage(curTab) ? 0 : TabList->ItemIndex();
    shown_ = OptItem(curTab, shownIndex_);
    filling_ = true;
    // The editor never stays on a password when another item is shown.
    if (IsConnPage(curTab) && TabValues->Row() == kConnPswdRow) TabValues->FocusCell(1, kConnPswdRow - 1);
    if (shown_)
        PageLoad(curTab, c, *shown_, work->Prefs(), work->masks, lists_.get());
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
    // The list shows the item's caption as stored.
    // (The item left, not the one the list has just selected.)
    if (!SingleObjectPage(curTab) && shownIndex_ >= 0 && shownIndex_ < TabList->ItemCount())
        if (TListItem* it = TabList->Items(shownIndex_); it->Caption != shown_->Caption()) {
            it->Caption = shown_->Caption();
            it->Update();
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
