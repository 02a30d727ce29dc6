/*
 * Drives a wizard that searches the dependencies of a database object or a piece of code and,
 * where renaming is allowed, changes them on the server. ShowDependencies creates the form,
 * attaches the TDependencies model and calls Setup, which fills the controls and hangs the model's
 * callbacks on them. SetPage then moves the work along: leaving the options stores the flags,
 * entering the tree from there runs the search, and entering the result page applies the changes.
 * Tree nodes carry the model's records in Data, while their check states sit in gStates and are
 * copied into the records' compl_ bit. Search and changes run inside the page switch, so a
 * callback pumps messages and Cancel can set StopScan meanwhile.
 */
#include "refactor/win/DependForm.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <map>

#include "Scintilla.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"
#include "explorer/win/DbTreeImages.h"
#include "explorer/win/SelectDialogs.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/synedit/win/MemoMarkers.h"
#include "ui/synedit/win/MemoMarks.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Menus.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/vcl/win/Dialogs.h"

namespace qv {

namespace {

// The one wizard that may be open. InitForm gets its address, and ShowDependencies sets it to null
// before it deletes an unfinished form.
TBaseForm* gDepend = nullptr;
constexpr int kMargin = 8, kButtonW = 80, kButtonH = 25, kBarH = 40, kNameH = 84;
// Indicators of the preview: 1 replaced text, 2 inserted text, 3 to edit by hand.
constexpr int kIndicBase = 20;
// The check state of each node, per form. The number is also the index of the state image: 0 no
// box, 1 unchecked, 2 checked, 3 mixed, 4 and 5 unchecked with a special picture for records that
// need a look by hand. SetNodeCheck chooses between them.
std::map<const TfmDependencies*, std::map<TTreeNode*, int>> gStates;

std::map<TTreeNode*, int>& States(const TfmDependencies* f) { return gStates[f]; }

// The log's status images: 0 done (a green tick), 1 failed (a red cross), 2 a note (a blue dot).
HIMAGELIST MakeStatusImages() {
    return MakeDrawnImageList(3, [](HDC dc, int i) {
        const COLORREF c = i == 0 ? RGB(20, 150, 40) : i == 1 ? RGB(210, 30, 30) : RGB(40, 90, 200);
        HPEN pen = ::CreatePen(PS_SOLID, 2, c);
        // The previous object is kept and selected back at the end, because GDI does not delete a
        // pen or brush that is still selected into a device context.
        HGDIOBJ op = ::SelectObject(dc, pen);
        if (i == 0) {
            ::MoveToEx(dc, 3, 8, nullptr);
            ::LineTo(dc, 6, 12);
            ::LineTo(dc, 13, 3);
        } else if (i == 1) {
            ::MoveToEx(dc, 4, 4, nullptr);
            ::LineTo(dc, 12, 12);
            ::MoveToEx(dc, 12, 4, nullptr);
            ::LineTo(dc, 4, 12);
        } else {
            HBRUSH b = ::CreateSolidBrush(c);
            HGDIOBJ ob = ::SelectObject(dc, b);
            ::Ellipse(dc, 5, 5, 11, 11);
            ::SelectObject(dc, ob);
            ::DeleteObject(b);
        }
        ::SelectObject(dc, op);
        ::DeleteObject(pen);
    });
}

// The tree's pictures: the object pictures of the explorer's list, each object's kind, and over
// them a refactored object's outcome once the user comes back from the result page: overlay 1
// done (the green tick), 2 failed (the red cross).
constexpr int kDoneOverlay = 1, kFailedOverlay = 2;
HIMAGELIST MakeTreeImages(HIMAGELIST status) {
    // The overlays are added to a copy, so the picture list shared with the explorer stays as it
    // is. The caller owns the copy and destroys it.
    HIMAGELIST list = ImageList_Duplicate(DbTreeImageList());
    if (!list) return nullptr;
    for (int i = 0; i < 2; ++i)
        if (HICON icon = ImageList_GetIcon(status, i, ILD_NORMAL)) {
            // Index -1 appends the icon. The list keeps its own copy of the picture, so the icon
            // is destroyed right after.
            const int at = ImageList_ReplaceIcon(list, -1, icon);
            ::DestroyIcon(icon);
            if (at >= 0) ImageList_SetOverlayImage(list, at, i == 0 ? kDoneOverlay : kFailedOverlay);
        }
    return list;
}

void SetTreeState(TTreeView* tv, TTreeNode* n, int state) {
    TVITEMW it{};
    it.mask = TVIF_STATE;
    it.hItem = n->ItemId();
    // The mask covers the bold bit as well as the state image, so the bold state has to be worked
    // out again here. Without that, each change of a check box would turn a bold node back to
    // normal.
    it.stateMask = TVIS_STATEIMAGEMASK | TVIS_BOLD;
    it.state = INDEXTOSTATEIMAGEMASK(state);
    if (n->Bold || (n->Data && static_cast<TdbObjectRec*>(n->Data)->isRenamed)) it.state |= TVIS_BOLD;
    ::SendMessageW(tv->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

// Lets the buttons react between two objects of a long run.
void PumpWindowMessages() {
    MSG msg;
    // At most 64 messages are handled per call, so a steady stream of them cannot keep the search
    // or the refactoring from going on.
    for (int i = 0; i < 64 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam)); // for the loop that owns it
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::wstring MemoText(HWND m) {
    const int n = static_cast<int>(::SendMessageW(m, WM_GETTEXTLENGTH, 0, 0));
    // One character more than the length makes room for the closing null. WM_GETTEXT returns the
    // count without it: a text of 5 characters uses a buffer of 6 and is cut back to 5.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    s.resize(static_cast<size_t>(::SendMessageW(m, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

} // namespace

QV_IMPLEMENT_CLASS(TfmDependencies);
void TfmDependencies::DefineProps(TClassBuilder<TfmDependencies>&) {}

// Builds the controls of all pages at once, before a model exists. Whatever can run during
// construction, Layout above all, must therefore do without the model; Setup adds what depends on
// it.
TfmDependencies::TfmDependencies(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmDependencies");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    FKeyPreview = true;
    Constraints().MinWidth = 600;
    Constraints().MinHeight = 420;
    HandleNeeded();
    SetClientWidth(760);
    SetClientHeight(520);
    lblAccess = NewControl<TLabel>(this, this, L"lblAccess", kMargin, 10, 200, 13, L"Schema:");
    edSchema = NewControl<TEdit>(this, this, L"edSchema", kMargin, 26, 200, 21);
    edSchema->SetEnabled(false);
    lblObjName = NewControl<TLabel>(this, this, L"lblObjName", 220, 10, 240, 13);
    edObjName = NewControl<TEdit>(this, this, L"edObjName", 220, 26, 240, 21);
    edObjName->SetEnabled(false);
    lblNewName = NewControl<TLabel>(this, this, L"lblNewName", kMargin, 52, 500, 13);
    // Sizes of 0 or 10 here and below are provisional; Layout works out the real bounds from the
    // size of the window.
    edNewName = NewControl<TEdit>(this, this, L"edNewName", 0, 0, 10, 21);

    // The three pages lie on top of each other in the same place, and SetPage makes one of them
    // visible.
    pgOptions = NewControl<TPanel>(this, this, L"pgOptions", 0, kNameH, 10, 10);
    pgTree = NewControl<TPanel>(this, this, L"pgTree", 0, kNameH, 10, 10);
    pgResult = NewControl<TPanel>(this, this, L"pgResult", 0, kNameH, 10, 10);
    for (TPanel* p : {pgOptions, pgTree, pgResult}) {
        p->FBevelOuter = bvNone;
        p->FShowCaption = false;
    }
    gbScanOptions = NewControl<TGroupBox>(this, pgOptions, L"gbScanOptions", kMargin, 4, 10, 200, L"Scan options");
    lblScanWarning = NewControl<TLabel>(this, gbScanOptions, L"lblScanWarning", 12, 20, 520, 13,
                                        L"Warning: search SQL template is not defined; only one method is available.");
    lblSearchMeth =
        NewControl<TLabel>(this, gbScanOptions, L"lblSearchMeth", 12, 42, 200, 13, L"Code dependences search method:");
    // The order of the two entries carries meaning: index 1 becomes sfCodeScan in ReadFlags. Setup
    // may put other texts in, but keeps the same order.
    cbSearchAll = NewControl<TComboBox>(this, gbScanOptions, L"cbSearchAll", 220, 38, 280, 21);
    cbSearchAll->SetStyle(csDropDownList);
    cbSearchAll->Items()->Add(L"Query system dependencies view");
    cbSearchAll->Items()->Add(L"Perform SQL code scanning and parsing");
    cbCurDb = NewControl<TCheckBox>(this, gbScanOptions, L"cbCurDb", 12, 68, 330, 17,
                                    L"Scan current database for code dependencies");
    cbAllDB = NewControl<TCheckBox>(this, gbScanOptions, L"cbAllDB", 12, 90, 330, 17,
                                    L"Scan other databases for code dependencies");
    cbCmt = NewControl<TCheckBox>(this, gbScanOptions, L"cbCmt", 350, 68, 300, 17, L"Search in comments");
    cbString = NewControl<TCheckBox>(this, gbScanOptions, L"cbString", 350, 90, 300, 17, L"Search in strings");
    cbCmtCtx = NewControl<TCheckBox>(this, gbScanOptions, L"cbCmtCtx", 350, 112, 340, 17,
                                     L"Context dependent search in comments and strings");
    cbEditor = NewControl<TCheckBox>(this, gbScanOptions, L"cbEditor", 12, 112, 330, 17,
                                     L"Search and update code in the editor");
    lvDBs = NewControl<TListView>(this, pgOptions, L"lvDBs", kMargin, 150, 10, 200);
    lvDBs->FShowColumnHeaders = false;
    lvDBs->FReadOnly = true;
    lvDBs->AddColumn(L"", 300);
    lvDBs->SetSmallImages(DbTreeImageList());
    ::SendMessageW(lvDBs->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    lvDBs->SetVisible(false);
    gbRenameOptions = NewControl<TGroupBox>(this, pgOptions, L"gbRenameOptions", kMargin, 150, 10, 110, L"Options");
    Label2 = NewControl<TLabel>(this, gbRenameOptions, L"Label2", 12, 20, 400, 13,
                                L"Select destination folder for backup and log files:");
    cbBackupDir = NewControl<TComboBox>(this, gbRenameOptions, L"cbBackupDir", 12, 38, 400, 21);
    btnSave = NewControl<TButton>(this, gbRenameOptions, L"btnSave", 418, 37, 28, 23, L"...");
    cbDoLog = NewControl<TCheckBox>(this, gbRenameOptions, L"cbDoLog", 12, 68, 200, 17, L"Generate log file");
    cbDoBackup = NewControl<TCheckBox>(this, gbRenameOptions, L"cbDoBackup", 220, 68, 200, 17, L"Generate backup file");
    pSearchWarning = NewControl<TLabel>(
        this, pgOptions, L"pSearchWarning", kMargin, 270, 600, 13,
        L"Note: The search is case senstitive if the database string comparison options are case senstive");

    TV = NewControl<TTreeView>(this, pgTree, L"TV", 0, 0, 10, 10);
    TV->FSelectionLight = true;
    lblScanProgress = NewControl<TLabel>(this, pgTree, L"lblScanProgress", 0, 0, 10, 13);
    // The memo's window class has to be registered before CreateWindowExW can find it.
    RegisterSynMemoClasses();
    // This is a bare window and not one of the form's components, so the destructor destroys it
    // itself.
    rEdit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, 0, 0, 100,
                              100, pgTree->Handle(), nullptr, nullptr, nullptr);
    if (!rEdit) throw std::runtime_error("the preview's code editor could not be created");
    SharedRes().InitEditor(rEdit);
    prv_trm = MakeFormPreviewTarget(uintptr_t(rEdit));
    ::SendMessageW(rEdit, SCI_USEPOPUP, SC_POPUP_NEVER, 0);
    RouteContextMenu(rEdit, [this](POINT p) { PreviewMenuAt(p); });
    editWatch_ = std::make_unique<TSubProc>(rEdit, [this](TSubclass* sub, UINT msg, WPARAM wp, LPARAM lp) {
        // The memo handles the message first, so rEditChange reads the text after the change. Its
        // result is passed on untouched.
        const LRESULT r = sub->TSubclass::WndProc(msg, wp, lp);
        if (msg == WM_APP_TEXTCHANGED) rEditChange();
        return r;
    });
    pmPreview = new TPopupMenu(this);
    auto item = [this](const wchar_t* caption, std::function<void()> click) {
        return AddMenuItem(this, pmPreview->Items(), caption, std::move(click));
    };
    pmResTree = new TPopupMenu(this);
    miEdit = AddMenuItem(this, pmResTree->Items(), L"Open in Editor", [this] { miEditClick(); });
    RouteContextMenu(TV->Handle(), [this](POINT p) { pmResTreePopup(p); });
    // PreviewMenuAt shows and hides the first three entries by their index, so a new entry belongs
    // behind the separator or the loop there has to change with it.
    menuManual = item(L"Edit manually", [this] { EditManually(); });
    // Uses the point where the menu was opened, because by the time of the click the mouse has
    // moved onto the menu entry.
    menuNotChange = item(L"Do not change", [this] { DoNotChangeAt(menuPoint_); });
    item(L"-", nullptr);
    item(L"Copy", [this] { ::SendMessageW(rEdit, SCI_COPY, 0, 0); });
    item(L"Select All", [this] { ::SendMessageW(rEdit, SCI_SELECTALL, 0, 0); });
    struct TIndic {
        int style;
        COLORREF fore;
        // The order follows the mark styles: style 1 of a TMark is the first entry here and uses
        // indicator kIndicBase, style 2 the next one, and so on.
        int alpha;
    } indics[] = {{INDIC_STRIKE, RGB(200, 0, 0), 0},
                  {INDIC_STRAIGHTBOX, RGB(0, 160, 0), 90},
                  {INDIC_SQUIGGLE, RGB(220, 0, 0), 0}};
    for (int i = 0; i < 3; ++i) {
        ::SendMessageW(rEdit, SCI_INDICSETSTYLE, kIndicBase + i, indics[i].style);
        ::SendMessageW(rEdit, SCI_INDICSETFORE, kIndicBase + i, indics[i].fore);
        if (indics[i].alpha) ::SendMessageW(rEdit, SCI_INDICSETALPHA, kIndicBase + i, indics[i].alpha);
    }

    lblLog = NewControl<TLabel>(this, pgResult, L"lblLog", kMargin, 6, 400, 13);
    lblComplete =
        NewControl<TLabel>(this, pgResult, L"lblComplete", 420, 6, 300, 13, L"Refactoring operation completed");
    PB = NewControl<TProgressBar>(this, pgResult, L"PB", kMargin, 24, 10, 16);
    logList = NewControl<TListView>(this, pgResult, L"logList", kMargin, 44, 10, 10);
    logList->AddColumn(L"Action", 260);
    logList->AddColumn(L"Message", 420);
    logList->OnInfoTip = [this](TObject*, TListItem* it, std::wstring& tip) { tip = logListInfoTip(it); };
    logList->OnItemTextColor = [this](TListItem* it, COLORREF& c) { return logListCustomDrawItem(it, c); };

    btnBack = NewControl<TButton>(this, this, L"btnBack", 0, 0, kButtonW, kButtonH, L"Back");
    btnNext = NewControl<TButton>(this, this, L"btnNext", 0, 0, kButtonW, kButtonH, L"Next");
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 0, 0, kButtonW, kButtonH, L"Cancel");
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, kButtonW, kButtonH, L"Close");
    btnBack->OnClick = [this](TObject*) { btnBackClick(); };
    btnNext->OnClick = [this](TObject*) { btnNextClick(); };
    // Cancelling only raises StopScan, which the running work has to notice. Once it is raised
    // there is nothing left to ask, so a further click returns at once.
    btnCancel->OnClick = [this](TObject*) {
        if (!model || model->StopScan) return;
        const std::wstring q =
            page == 1 ? (model->ScanObjType == soCode
                             ? L"Search is incomplete.\r\nDo you really want to cancel operation?"
                             : L"Dependencies search is incomplete.\r\nDo you really want to cancel operation?")
                      : L"Code refactoring is incomplete.\r\nDo you really want to cancel operation?";
        if (MsgBox(q, L"Cancel operation", mb::IconQuestion | mb::YesNo) != mb::IdYes) return;
        model->StopScan = true;
        btnCancel->SetEnabled(false);
    };
    btnClose->OnClick = [this](TObject*) {
        // While work is running, closing goes through the question of the Cancel button. If the
        // user declines, StopScan stays false and the window stays open.
        if (model && model->InProcess) {
            btnCancel->Click();
            if (!model->StopScan) return;
        }
        Close();
    };
    btnSave->OnClick = [this](TObject*) {
        std::wstring dir = cbBackupDir->GetText();
        if (SelectDirectory(L"Log/Backup Directory", dir)) {
            cbBackupDir->Items()->Insert(0, dir);
            cbBackupDir->SetItemIndex(0);
        }
    };
    // Other databases are an extension of the scan of the current one, so their box is usable only
    // along with it. ReadFlags applies the same rule.
    cbCurDb->OnClick = [this](TObject*) { cbAllDB->SetEnabled(cbCurDb->Checked()); };
    // The replacement texts in the preview are made from the new name, so on the tree page each
    // keystroke rebuilds the shown code. Next depends on the name too.
    edNewName->OnChange = [this](TObject*) {
        if (!model) return;
        model->SetNewName(edNewName->GetText());
        if (page == 1) TVChange();
        UpdateButtons();
    };
    TV->OnChange = [this](TObject*) { TVChange(); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState s) {
        // Enter works as Next anywhere in the form except in the code memo, where it has to start
        // a new line. Clearing the key keeps the focused control from handling it as well.
        if (key == VK_RETURN && s.Empty() && btnNext->Enabled() && ::GetFocus() != rEdit) {
            key = 0;
            btnNextClick();
        }
    };
    // Assigned after the controls exist, because Layout touches nearly all of them.
    OnResize = [this](TObject*) { Layout(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        if (model) model->StopScan = true;
        // The outcome and the manager are read before CloseForm, and the lines after it use just
        // these copies. The cache is cleared only if something was changed on the server; after a
        // plain search it is still right.
        const bool refresh = model && model->CompletionStatus > 0;
        TAssistManager* am = model ? model->am : nullptr;
        CloseForm(a);
        if (refresh && am && am->trm) LogWrite(L"Dependencies: the catalogue cache is refreshed after the change");
        if (refresh && am && am->cache) am->cache->Clear(true);
    };
    SharedRes().imgChBoxes.Register(FillCheckStateImages);
    statusImages_ = MakeStatusImages();
    logList->SetSmallImages(statusImages_);
    InitForm(&gDepend, L"", bfSaveState);
    // Signs the window up for the WM_APP_TOOLNOTIFY messages that WndProc answers; the destructor
    // signs it off again.
    AddNotifyWnd(Handle());
    // While the wizard is open, a cache refresh or a change of connection asks first: the
    // wizard's scan stands on the catalogue as it was.
    TConnUseForms& uses = ConnUseForms();
    // Installed once for the whole program. The functions look up the open form when they are
    // called instead of holding on to this one, so they stay valid after the form is gone.
    if (!uses.captions) {
        uses.captions = [] {
            TfmDependencies* f = OpenDependencies();
            return f ? std::vector<std::wstring>{f->Caption()} : std::vector<std::wstring>();
        };
        uses.close = [] {
            if (TfmDependencies* f = OpenDependencies()) f->Close();
        };
    }
    treeClicks_ = std::make_unique<TCheckTreeClicks>(TV->Handle(), nullptr, [this](HTREEITEM h) {
        // The click arrives as a tree item handle, while the check states are kept by node. The
        // branches are searched depth first until the node with that handle turns up.
        std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
            if (n->ItemId() == h) return n;
            for (int i = 0; i < n->Count(); ++i)
                if (TTreeNode* r = find(n->Item(i))) return r;
            return nullptr;
        };
        for (int i = 0; i < TV->TopCount(); ++i)
            if (TTreeNode* n = find(TV->TopItem(i))) {
                ToggleNode(n);
                return;
            }
    });
    ::SendMessageW(TV->Handle(), TVM_SETIMAGELIST, TVSIL_STATE,
                   reinterpret_cast<LPARAM>(SharedRes().imgChBoxes.Handle()));
    treeImages_ = MakeTreeImages(statusImages_);
    if (treeImages_) TV->SetImages(treeImages_);
    Layout();
}

// The objects that hook into the tree and the memo go first, while those windows still exist, and
// the memo is destroyed after them. The entry in gStates has to go as well: a later form at the
// same address would otherwise find states of deleted nodes.
TfmDependencies::~TfmDependencies() {
    if (HandleAllocated()) RemoveNotifyWnd(Handle());
    treeClicks_.reset();
    editWatch_.reset();
    gStates.erase(this);
    prv_trm.reset();
    if (rEdit && ::IsWindow(rEdit)) ::DestroyWindow(rEdit);
    if (statusImages_) ImageList_Destroy(statusImages_);
    if (treeImages_) ImageList_Destroy(treeImages_);
}

void TfmDependencies::WndProc(TMessage& m) {
    if (m.Msg == WM_APP_TOOLNOTIFY && model) {
        if (m.WParam == 1 && targetWnd && reinterpret_cast<HWND>(m.LParam) == targetWnd) {
            // The editor target is closing: the user decides whether the refactoring ends.
            Show();
            if (MessageDlg(L"Do you want to abort the current refactoring operation?", mtConfirmation, mbYesNo) ==
                mrYes) {
                btnClose->Click();
                m.Result = 0;
            } else {
                m.Result = 1; // keeps the target open
            }
            return;
        }
        // Compared with the model's own manager, so the end of another connection leaves this
        // wizard alone.
        if (m.WParam == 3 && reinterpret_cast<TAssistManager*>(m.LParam) == model->am) {
            // The connection's manager goes away: nothing may reach it any more.
            model->StopScan = true;
            // The pointer is cleared before the close message is posted, so OnClose finds no
            // manager and leaves the cache alone. Posting lets this notification finish before the
            // form closes.
            model->am = nullptr;
            ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
            m.Result = 0;
            return;
        }
    }
    TBaseForm::WndProc(m);
}

TBaseForm::TToolInfo TfmDependencies::GetToolInfo() {
    // Only a plain search for a database object gives tool information of its own; a refactoring
    // and a code search get what the base form gives.
    if (!model || model->AllowRename) return TBaseForm::GetToolInfo();
    switch (model->ScanObjType) {
        case soProc:
        case soArg:
        case soTable:
        case soColumn:
        case soSchema: {
            TToolInfo t;
            t.cmd = cmdShowDependencies;
            // Fetched once and then kept, so it is still at hand after the manager has gone and
            // model->am is null.
            if (FConnInfo.empty() && model->am) FConnInfo = model->am->GetConnInfo(true, nullptr);
            t.connInfo = FConnInfo;
            return t;
        }
        default:
            return TBaseForm::GetToolInfo();
    }
}

void TfmDependencies::SaveState(TIniFile& ini) {
    TBaseForm::SaveState(ini);
    ini.WriteInteger(Name(), L"ResTreeWidth", TV->Width());
}

void TfmDependencies::LoadState(const TIniFile& ini) {
    TBaseForm::LoadState(ini);
    const int w = ini.ReadInteger(Name(), L"ResTreeWidth", 0);
    // A missing entry reads as 0 and leaves the width alone, as does a stored width of 80 or less.
    // Layout then takes the tree's width as the divider between tree and memo.
    if (w > 80) TV->SetWidth(w);
    Layout();
}

std::wstring TfmDependencies::logListInfoTip(TListItem* item) const {
    // Data holds the number of the long message counted from 1, so null can mean that there is
    // none. The first long message is stored as 1 and read from longMessages[0].
    const size_t k = reinterpret_cast<size_t>(item->Data);
    if (k > 0 && k <= longMessages.size()) return longMessages[k - 1];
    // A message the column cuts off shows whole.
    const std::wstring text = item->SubItems->Count() > 0 ? item->SubItems->Get(0) : std::wstring();
    // The 12 pixels stand for the cell's padding. In a column 420 wide, a text of 415 counts as
    // cut off, since 427 is more than 420, and a text of 400 gets no tip.
    const int width = ListView_GetStringWidth(logList->Handle(), text.c_str());
    return width + 12 > logList->Column(1)->Width() ? text : std::wstring();
}

bool TfmDependencies::logListCustomDrawItem(TListItem* item, COLORREF& color) const {
    // The first oldLogItems rows are greyed; returning false leaves a row in its normal colour.
    if (!model || size_t(item->Index()) >= model->oldLogItems) return false;
    color = ::GetSysColor(COLOR_GRAYTEXT);
    return true;
}

// Places everything from the current client size, so it can be repeated after a resize or after a
// control is shown or hidden.
void TfmDependencies::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    edNewName->SetBounds(kMargin, 68 - 2, std::max(100, w - 2 * kMargin), 21);
    // Without the name box the pages move up into its place: they start at 92 with it and at 54
    // without. In a client area 520 high that leaves a page height of 388 or 426 above the button
    // bar.
    const int top = kNameH + (edNewName->Visible() ? 8 : -30);
    const int ph = std::max(0, h - top - kBarH);
    for (TPanel* p : {pgOptions, pgTree, pgResult}) p->SetBounds(0, top, w, ph);
    gbScanOptions->SetBounds(kMargin, 4, w - 2 * kMargin, gbScanOptions->Height());
    gbRenameOptions->SetBounds(kMargin, gbScanOptions->Top() + gbScanOptions->Height() + 8, w - 2 * kMargin, 96);
    cbBackupDir->SetWidth(std::max(100, w - 2 * kMargin - 70));
    btnSave->SetLeft(cbBackupDir->Left() + cbBackupDir->Width() + 6);
    int below = gbScanOptions->Top() + gbScanOptions->Height() + 8;
    if (lvDBs->Visible()) {
        lvDBs->SetBounds(kMargin, below, w - 2 * kMargin, 200);
        lvDBs->Column(0)->SetWidth(std::max(100, w - 2 * kMargin - 24));
        below += 200 + 8;
    }
    pSearchWarning->SetTop(gbRenameOptions->Visible() ? gbRenameOptions->Top() + gbRenameOptions->Height() + 8 : below);
    // A new tree is 10 wide, which counts as not set and gives a third of the window: 253 of 760.
    // The result stays between 120 and the window width less 200. The inner max keeps that upper
    // limit from falling below 120, which std::clamp does not allow.
    const int tw = std::clamp(TV->Width() > 20 ? TV->Width() : w / 3, 120, std::max(120, w - 200));
    TV->SetBounds(kMargin, 4, tw, ph - 26);
    lblScanProgress->SetBounds(kMargin, ph - 18, w - 2 * kMargin, 13);
    if (rEdit) ::MoveWindow(rEdit, kMargin + tw + 4, 4, std::max(0, w - tw - 2 * kMargin - 4), ph - 26, TRUE);
    PB->SetBounds(kMargin, 24, w - 2 * kMargin, 16);
    logList->SetBounds(kMargin, 44, w - 2 * kMargin, std::max(0, ph - 48));
    const int by = h - kBarH + 8;
    // The buttons are placed from the right edge. In a window 760 wide, Close starts at 672,
    // Cancel at 586, Next at 494 and Back at 408, which leaves a gap of 12 between Next and Cancel
    // and 6 between the others.
    btnClose->SetBounds(w - kMargin - kButtonW, by, kButtonW, kButtonH);
    btnCancel->SetBounds(w - kMargin - 2 * kButtonW - 6, by, kButtonW, kButtonH);
    btnNext->SetBounds(w - kMargin - 3 * kButtonW - 18, by, kButtonW, kButtonH);
    btnBack->SetBounds(w - kMargin - 4 * kButtonW - 24, by, kButtonW, kButtonH);
}

// Has to run once per form, after the model is attached. The option rows are moved relative to
// where they are, so a second call would move them again. The callbacks set here capture the form,
// which owns the model that holds them.
void TfmDependencies::Setup() {
    TDependencies& d = *model;
    // Where the server version does not support refactoring, the wizard goes on as a plain search:
    // the pages, captions and buttons all follow AllowRename from here on.
    if (d.AllowRename && !RefactoringSupportedOn(d.dbType, d.serverVsn)) {
        MessageDlg(L"Refactoring is not supported in this Oracle version.", mtWarning, {mbOK});
        d.AllowRename = false;
        d.ScanFlags &= ~sfEditor;
    }
    const TScanKindInfo& k = d.Info();
    lblAccess->SetCaption(k.lblAccess ? k.lblAccess : L"");
    lblObjName->SetCaption(k.lblObjName ? k.lblObjName : L"");
    lblNewName->SetCaption(k.lblNewName ? k.lblNewName : L"");
    lblLog->SetCaption(k.lblLog ? k.lblLog : L"");
    edObjName->SetText(d.oldName);
    std::wstring path;
    const int level = k.level;
    // Joins the filled name parts above the object itself. With level 3, parts "shop" and "dbo"
    // give "shop.dbo"; an empty part is left out together with its dot.
    for (int i = 1; i < level; ++i) {
        if (d.names[i].empty()) continue;
        path += (path.empty() ? L"" : L".") + d.names[i];
    }
    edSchema->SetText(path);
    // A code search has no object behind it, so the fields that describe one and the options for
    // its dependencies disappear.
    const bool code = d.ScanObjType == soCode;
    for (TControl* c : std::initializer_list<TControl*>{lblAccess, edSchema, lblObjName, edObjName, cbCmt, cbString,
                                                        cbCmtCtx, cbCurDb, cbAllDB, cbEditor})
        c->SetVisible(!code);
    if (d.ScanObjType == soSchema) {
        lblAccess->SetVisible(false);
        edSchema->SetVisible(false);
    }
    pSearchWarning->SetVisible(code);
    if (code) lblSearchMeth->SetCaption(L"Search method:");
    if (code) {
        cbSearchAll->Items()->Clear();
        cbSearchAll->Items()->Add(L"Query system views");
        cbSearchAll->Items()->Add(L"Perform SQL code scanning");
    }
    // With a search template the server is asked first; without one the code is scanned.
    const bool templ = d.searchSQL != nullptr;
    cbSearchAll->SetItemIndex(templ && !(d.ScanFlags & sfCodeScan) ? 0 : 1);
    cbSearchAll->SetEnabled(templ);
    lblScanWarning->SetVisible(!templ);
    const int shift = templ ? 22 : 0; // the method row moves up where the warning is hidden
    lblSearchMeth->SetTop(42 - shift);
    cbSearchAll->SetTop(38 - shift);
    for (TControl* c : std::initializer_list<TControl*>{cbCurDb, cbAllDB, cbCmt, cbString, cbCmtCtx, cbEditor})
        c->SetTop(c->Top() - shift);
    // The height follows the rows: 140 with the warning line and 118 without it, or 72 and 50 for
    // a code search, which keeps just the method row.
    gbScanOptions->SetHeight(code ? 72 - shift : 140 - shift);
    d.FillDbList();
    lvDBs->ClearItems();
    // The rows are added in the order of DbList, and ReadFlags relies on that when it copies the
    // check marks back by index.
    for (const TDependencies::TDbListItem& i : d.DbList) {
        TListItem* it = lvDBs->AddItem(i.name);
        it->ImageIndex = DbTreeKindImage(d.DbListOfDatabases ? otDatabase : otSchema);
        it->Update();
        ListView_SetCheckState(lvDBs->Handle(), it->Index(), i.checked ? TRUE : FALSE);
    }
    lvDBs->SetVisible(d.DbListVisible);
    d.ui.error = [](const std::wstring& t) { SysSeams().msgBox(t, L"Database Error", MB_ICONERROR | MB_OK); };
    // Other PostgreSQL databases are read and changed on a session of each (the wizard switches).
    cbAllDB->SetEnabled(d.dbType == dbSqlServer || d.dbType == dbSybASE || d.dbType == dbSybASA ||
                        d.dbType == dbPostgre || d.dbType == dbRedshift || d.dbType == dbGreenplum);
    // A code search needs the box too: there it takes the text to look for, which the model also
    // keeps as its new name.
    const bool takesName = code || (d.AllowRename && !TakesNoNewName(d.ScanObjType));
    edNewName->SetVisible(takesName);
    // While empty and not being typed in, the box says what it takes.
    ::SendMessageW(edNewName->Handle(), EM_SETCUEBANNER, FALSE,
                   reinterpret_cast<LPARAM>(NewNamePlaceholder(d.ScanObjType).c_str()));
    lblNewName->SetVisible(takesName);
    gbRenameOptions->SetVisible(d.AllowRename);
    if (d.AllowRename) {
        const std::wstring dir = d.backupDir.empty() ? GetBackupDir() : d.backupDir;
        cbBackupDir->Items()->Insert(0, dir);
        cbBackupDir->SetItemIndex(0);
    } else {
        cbEditor->SetCaption(L"Search code in the editor");
    }
    TSqlDialect dl;
    if (SqlDialectFor(int(d.dbType), dl)) SetMemoSqlLexer(rEdit, dl);
    // The search runs inside the page switch, so the label would not be repainted in time by
    // itself; UpdateWindow paints it at once.
    d.ui.progress = [this](const std::wstring& t) {
        lblScanProgress->SetCaption(t);
        ::UpdateWindow(Handle());
    };
    d.ui.logged = [this](const TLogLine& l) {
        TListItem* it = logList->AddItem(L" " + l.caption);
        it->SubItems->Add(l.text);
        it->ImageIndex = l.kind;
        if (!l.longText.empty()) {
            // The message is stored first, so the size of the list is its number counted from 1,
            // as logListInfoTip expects it.
            longMessages.push_back(l.longText);
            it->Data = reinterpret_cast<void*>(longMessages.size());
        }
        it->Update();
        logList->SetItemIndex(logList->ItemCount() - 1);
    };
    d.ui.unlogged = [this](size_t index) {
        // The model gives the index of its log line, which is also the row, since each logged line
        // adds one row at the end. An index past the last row is ignored.
        if (index < size_t(logList->ItemCount())) logList->DeleteItem(int(index));
    };
    d.ui.step = [this](int done, int total) {
        PB->SetRange(0, total);
        PB->SetPosition(done);
    };
    d.ui.processMessages = [] { PumpWindowMessages(); };
    d.ui.warning = [](const std::wstring& t) { MessageDlg(t, mtWarning, {mbOK}); };
    // Going to the first page loads the check boxes from the model's flags, so the flags have to
    // be final by now.
    SetPage(0);
    Layout();
}

void TfmDependencies::ReadFlags() {
    TDependencies& d = *model;
    // Clears just the flags that have a control on this page; the others pass through unchanged.
    uint32_t f = d.ScanFlags & ~(sfEditor | sfCurDb | sfAllDb | sfComments | sfStrings | sfCodeScan | sfCmtContext |
                                 sfLog | sfBackup);
    if (cbEditor->Checked()) f |= sfEditor;
    if (cbCurDb->Checked()) f |= sfCurDb;
    // A check mark left on the disabled box for other databases does not count unless the current
    // database is scanned too.
    if (cbCurDb->Checked() && cbAllDB->Checked()) f |= sfAllDb;
    if (cbCmt->Checked()) f |= sfComments;
    if (cbString->Checked()) f |= sfStrings;
    if (cbSearchAll->ItemIndex() == 1) f |= sfCodeScan;
    if (cbCmtCtx->Checked()) f |= sfCmtContext;
    if (cbDoLog->Checked()) f |= sfLog;
    if (cbDoBackup->Checked()) f |= sfBackup;
    d.ScanFlags = f;
    if (d.rfPrefs) d.rfPrefs->scanProcPars = f;
    // Stops at the shorter of the two lists, so a difference between the model and the view cannot
    // lead past the end of either.
    for (size_t i = 0; i < d.DbList.size() && int(i) < lvDBs->ItemCount(); ++i)
        d.DbList[i].checked = ListView_GetCheckState(lvDBs->Handle(), lvDBs->Items(int(i))->Index()) != 0;
    d.backupDir = cbBackupDir->GetText();
}

void TfmDependencies::WriteFlags() {
    const uint32_t f = model->ScanFlags;
    cbEditor->SetChecked(f & sfEditor);
    cbCurDb->SetChecked(f & sfCurDb);
    cbAllDB->SetChecked(f & sfAllDb);
    cbCmt->SetChecked(f & sfComments);
    cbString->SetChecked(f & sfStrings);
    cbCmtCtx->SetChecked(f & sfCmtContext);
    cbDoLog->SetChecked(f & sfLog);
    cbDoBackup->SetChecked(f & sfBackup);
    // Without a search template, code scanning is the sole method and Setup has already selected
    // it, so the stored flag must not change the entry.
    if (model->searchSQL) cbSearchAll->SetItemIndex(f & sfCodeScan ? 1 : 0);
}

// The one place that changes pages. What the old page holds is collected first, while page still
// names it; then the new page is shown and its work is done. For the tree and result pages that
// work runs to its end before this method returns.
void TfmDependencies::SetPage(int newPage) {
    TDependencies& d = *model;
    if (page == 0 && newPage != 0) ReadFlags();
    if (page == 1 && newPage == 2) {
        // Notes the full names of the records left unchecked. States 4 and 5 are unchecked as
        // well, just with another picture.
        d.NotSel.clear();
        for (auto& [n, s] : States(this))
            if ((s == 1 || s == 4 || s == 5) && n->Data)
                d.NotSel.push_back(static_cast<TdbObjectRec*>(n->Data)->FullName());
    }
    const int old = page;
    page = newPage;
    pgOptions->SetVisible(page == 0);
    pgTree->SetVisible(page == 1);
    pgResult->SetVisible(page == 2);
    const int steps = d.AllowRename ? 3 : 2;
    SetCaption(d.Title() + L" - Step " + std::to_wstring(page + 1) + L" of " + std::to_wstring(steps));
    if (page == 0) WriteFlags();
    // The search runs only on the way from the options. Coming back from the results keeps the
    // tree with its check marks and hand-made edits.
    if (page == 1 && old == 0) {
        FillTree();
    }
    if (page == 1 && old == 2) {
        // Done records lose their check box; each record shows how its change went.
        for (auto& [n, s] : States(this)) {
            auto* r = static_cast<TdbObjectRec*>(n->Data);
            if (!r) continue;
            // Done is tested first, so a record that is done gets the tick even if its failure bit
            // 4 is set.
            TV->SetNodeImage(n, n->ImageIndex, r->Done() ? kDoneOverlay : (r->compl_ & 4) ? kFailedOverlay : 0);
            if (r->Done()) {
                s = 0;
                SetTreeState(TV, n, 0);
            }
        }
        TVChange(); // a done object's code as it is now, read-only
    }
    if (page == 2) {
        edNewName->SetEnabled(false);
        for (auto& [n, s] : States(this))
            if (auto* r = static_cast<TdbObjectRec*>(n->Data)) {
                if (r->Done()) continue;
                // Bit 1 of compl_ marks a record as chosen and is set for state 2 alone. A value
                // of 4 with a checked box becomes 5, so the failure bit survives. Done records are
                // passed over and keep their bits.
                r->compl_ = (r->compl_ & ~1) | (s == 2 ? 1 : 0);
            }
        btnCancel->SetEnabled(true);
        PB->SetRange(0, static_cast<int>(d.DepObjs.size()));
        UpdateButtons();
        // Does not return until the run is finished or stopped. The log, the progress bar and the
        // message pump are reached through the callbacks from Setup.
        d.ApplyChanges();
        btnCancel->SetEnabled(false);
        lblComplete->SetVisible(true);
        if (!d.dbErrorLogged) btnClose->SetFocus();
    }
    UpdateButtons();
}

// Runs the search and builds the tree as database, schema and object. A database level appears
// only for entries that name a database.
void TfmDependencies::FillTree() {
    TDependencies& d = *model;
    // Clearing the tree deletes its nodes. The pointer to the shown node goes first, so
    // TakeEditedCode cannot follow it, and the states are emptied because their keys are node
    // pointers.
    shownNode_ = nullptr;
    TV->Clear();
    States(this).clear();
    btnCancel->SetEnabled(true);
    d.SearchDependencies();
    btnCancel->SetEnabled(false);
    std::map<std::wstring, TTreeNode*> dbNodes, schNodes;
    // Each node with the picture of its kind.
    auto kind = [this](TTreeNode* n, TObjType t) { TV->SetNodeImage(n, DbTreeKindImage(t), 0); };
    auto schemaNode = [&](const std::wstring& db, const std::wstring& schema) {
        TTreeNode* parent = nullptr;
        if (!db.empty()) {
            // A reference into the map, so storing the new node through it also registers the node
            // for the next entry of that database.
            TTreeNode*& dn = dbNodes[db];
            if (!dn) {
                dn = TV->AddChild(nullptr, db);
                kind(dn, otDatabase);
                States(this)[dn] = 2;
            }
            parent = dn;
        }
        // The separator keeps different pairs apart: without it, database "a" with schema "bc" and
        // database "ab" with schema "c" would share one node.
        TTreeNode*& sn = schNodes[db + L"\x1" + schema];
        if (!sn) {
            sn = TV->AddChild(parent, schema);
            kind(sn, otSchema);
            States(this)[sn] = 2;
        }
        return sn;
    };
    if (d.selfListed) {
        // The refactored object itself, without a record: its change is the main statement.
        TTreeNode* sn = schemaNode(d.selfEntry.db, d.selfEntry.schema);
        TTreeNode* n = TV->AddChild(sn, d.selfEntry.name);
        kind(n, d.selfEntry.type);
        TV->SetNodeBold(n, true);
        if (d.AllowRename) SetNodeCheck(n, true);
        sn->Expand();
        if (sn->Parent()) sn->Parent()->Expand();
    }
    for (auto& up : d.DepObjs) {
        TdbObjectRec* r = up.get();
        // A record without a name is no object in a schema: it stands for the renamed schema or
        // for the editor's text and gets a node at the top level.
        if (r->name.empty()) {
            TTreeNode* n = TV->AddChild(nullptr, r->isRenamed ? L"Renamed Schema" : L"Editor text");
            n->Data = r;
            if (r->isRenamed) kind(n, otSchema);
            SetNodeCheck(n, r->compl_ & 1);
            if (r->isRenamed) TV->SetSelected(n);
            continue;
        }
        TTreeNode* sn = schemaNode(r->db, r->schema);
        TTreeNode* n = TV->AddChild(sn, r->name);
        n->Data = r;
        kind(n, r->otype);
        if (r->isRenamed) TV->SetNodeBold(n, true); // the refactored object
        if (d.AllowRename) SetNodeCheck(n, r->compl_ & 1);
        sn->Expand();
        if (sn->Parent()) sn->Parent()->Expand();
    }
    if (d.AllowRename) {
        // The parents are worked out once all branches are complete, since their state is a
        // summary of their children.
        for (int i = 0; i < TV->TopCount(); ++i) UpdateParentState(TV->TopItem(i));
    } else {
        // A plain search has nothing to choose, so each node loses its check box.
        for (auto& [n, s] : States(this)) s = 0, SetTreeState(TV, n, 0);
    }
    ::SendMessageW(rEdit, SCI_SETREADONLY, 0, 0);
    if (d.DepObjs.empty()) {
        ::SendMessageW(
            rEdit, WM_SETTEXT, 0,
            reinterpret_cast<LPARAM>(d.ScanObjType == soCode ? L"No matches found" : L"No dependencies found"));
    } else {
        TVChange();
    }
}

int TfmDependencies::NodeState(TTreeNode* n) const {
    auto& st = gStates[this];
    // Uses find, so asking about an unknown node does not create an entry for it. Such a node
    // reads as 0, the same as one without a check box.
    auto it = st.find(n);
    return it == st.end() ? 0 : it->second;
}

bool TfmDependencies::IsLockedNode(TTreeNode* n) const {
    // Two kinds of node cannot be unchecked: the named record of the refactored object, and a leaf
    // without a record, which is that object's own entry. A schema node has no record either but
    // has children, so it stays free.
    auto* r = static_cast<TdbObjectRec*>(n->Data);
    return (r && r->isRenamed && !r->name.empty()) || (!r && n->Count() == 0);
}

// Turns checked or unchecked into a picture. Checked and locked nodes get 2. An unchecked record
// gets 4 or 5 if it must be edited by hand or was found only in strings and comments, and a plain
// 1 otherwise. The choice is copied to bit 1 of compl_ unless the record is done.
void TfmDependencies::SetNodeCheck(TTreeNode* n, bool checked) {
    int s;
    auto* r = static_cast<TdbObjectRec*>(n->Data);
    if (IsLockedNode(n) || checked) {
        s = 2;
    } else if (r && r->MustBeEdited() == 2) {
        s = 4;
    } else if (r && (r->MustBeEdited() == 1 || r->InStrAndCmtOnly())) {
        s = 5;
    } else {
        s = 1;
    }
    States(this)[n] = s;
    if (r && !r->Done()) r->compl_ = (r->compl_ & ~1) | (s == 2 ? 1 : 0);
    SetTreeState(TV, n, s);
}

void TfmDependencies::UpdateParentState(TTreeNode* n) {
    if (n->Count() == 0) return;
    int common = -1;
    for (int i = 0; i < n->Count(); ++i) {
        // Children are brought up to date first, so a mixed branch further down reaches the top as
        // 3.
        UpdateParentState(n->Item(i));
        int s = NodeState(n->Item(i));
        // The special unchecked pictures count as plain unchecked here. Children with 2 and 5 give
        // 2 against 1 and so 3, mixed; children with 1 and 4 give 1.
        if (s == 4 || s == 5) s = 1;
        common = common == -1 ? s : common == s ? s : 3;
    }
    States(this)[n] = common < 0 ? 2 : common;
    SetTreeState(TV, n, States(this)[n]);
}

// Nodes in state 0 cannot be toggled: in a plain search that is each node, after a run the done
// records.
void TfmDependencies::ToggleNode(TTreeNode* n) {
    if (!model->AllowRename || NodeState(n) == 0) return;
    if (IsLockedNode(n) && n->Data) {
        ShowInfo(L"Refactored object cannot be unselected.");
        return;
    }
    // Only a fully checked node is unchecked. A mixed one, like each unchecked kind, becomes
    // checked along with everything under it.
    const bool check = NodeState(n) != 2;
    std::function<void(TTreeNode*)> apply = [&](TTreeNode* x) {
        if (NodeState(x) != 0) SetNodeCheck(x, check);
        for (int i = 0; i < x->Count(); ++i) apply(x->Item(i));
    };
    apply(n);
    // The change can alter the state of each ancestor, so the summary is redone from the root of
    // this branch.
    TTreeNode* top = n;
    while (top->Parent()) top = top->Parent();
    UpdateParentState(top);
}

std::wstring TfmDependencies::PreviewText() const { return MemoText(rEdit); }

// Shows a record's code with its coming changes: the old text struck out, the new text right
// behind it. It works on a copy, so rec.DDL stays as it is. For DDL "SELECT a FROM old" and the
// new name "newer", the old name is marked at 14 with length 3, "newer" goes in at 17, and the
// memo shows "SELECT a FROM oldnewer".
void TfmDependencies::ShowChangeMarks(TdbObjectRec& rec, bool editing) {
    TDependencies& d = *model;
    marks.clear();
    std::wstring text = rec.DDL;
    editing = editing && !rec.svDDL.empty();           // a hand-edited record's text is shown as it is
    std::vector<int> inserted(rec.foundPos.size(), 0); // the replacement's length after each position
    // From the last to the first: an insertion never moves the marks before it.
    for (size_t i = rec.foundPos.size(); i-- > 0;) {
        const TTokenInfo& t = rec.foundPos[i];
        if (d.AllowRename && rec.svDDL.empty() && t.typ == 0) {
            const std::wstring rep = d.ReplacementAt(rec, t);
            marks.push_back({1, t.pos, t.len, int(i)});
            inserted[i] = int(rep.size());
            if (!rep.empty()) {
                text.insert(static_cast<size_t>(t.pos + t.len), rep);
                // The marks gathered so far that lie behind this position move on by the length of
                // the inserted text.
                for (TMark& m : marks)
                    if (m.pos > t.pos) m.pos += static_cast<int>(rep.size());
                marks.push_back({2, t.pos + t.len, static_cast<int>(rep.size()), int(i)});
            }
        } else if (t.typ == 1 && t.len > 0) {
            marks.push_back({3, t.pos, t.len, int(i)});
        }
    }
    if (editing) {
        // While the user is typing, the memo already holds this text. Only the marks are drawn
        // anew, since setting the text again would disturb the typing.
        for (int i = 0; i < 3; ++i) ClearMemoIndicator(rEdit, kIndicBase + i, 0, MemoLength(rEdit));
    } else {
        ::SendMessageW(rEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    for (const TMark& m : marks) {
        // Marks count UTF-16 units but Scintilla counts bytes, and one accented letter can take
        // two bytes. The start is converted from the beginning of the text, the end from the start
        // already found.
        const LRESULT a = ::SendMessageW(rEdit, SCI_POSITIONRELATIVECODEUNITS, 0, m.pos);
        const LRESULT b = ::SendMessageW(rEdit, SCI_POSITIONRELATIVECODEUNITS, a, m.len);
        ::SendMessageW(rEdit, SCI_SETINDICATORCURRENT, kIndicBase + m.style - 1, 0);
        ::SendMessageW(rEdit, SCI_INDICATORFILLRANGE, a, b - a);
    }
    if (!prv_trm) return;
    // One message a found position, in their order, at its place in the text shown.
    std::vector<TPreviewMsg> msgs;
    // Found positions refer to rec.DDL, and shift adds up what was inserted before each. With 5
    // characters inserted at the first position, a second one at 30 is shown at 35. This needs the
    // positions in ascending order.
    int shift = 0;
    for (size_t i = 0; i < rec.foundPos.size(); ++i) {
        const TTokenInfo& t = rec.foundPos[i];
        const size_t at = std::min(text.size(), size_t(std::max(0, t.pos + shift)));
        const size_t bol = at == 0 ? 0 : text.rfind(L'\n', at - 1);
        TPreviewMsg m;
        m.line = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), L'\n'));
        // The column counts from 0 after the last line break: with the break at 10 and the
        // position at 14, it is 3. On the first line it is the position itself.
        m.col = int(bol == std::wstring::npos || at == 0 ? at : at - bol - 1);
        m.len = inserted[i] + t.len;
        // A place with nothing to replace or insert would have no width. It gets 2 characters,
        // starting one before the position where the line allows it.
        if (m.len == 0) {
            m.col = std::max(0, m.col - 1);
            m.len = 2;
        }
        m.type = t.typ == 1 ? 4 : t.typ == 2 ? 1 : 3;
        m.text = d.ChangeMessageText(rec, i, m.line);
        msgs.push_back(std::move(m));
        shift += inserted[i];
    }
    prv_trm->SetMessages(msgs);
}

// Takes the memo's text into the record shown there, if that record is being edited by hand and
// the memo can be written to. Callers use it before the memo gets other content or the changes are
// run.
void TfmDependencies::TakeEditedCode() {
    TTreeNode* n = shownNode_;
    auto* r = n ? static_cast<TdbObjectRec*>(n->Data) : nullptr;
    if (!r || r->svDDL.empty() || r->Done() || ::SendMessageW(rEdit, SCI_GETREADONLY, 0, 0) != 0) return;
    const std::wstring text = PreviewText();
    if (text == r->DDL) return;
    r->DDL = text;
    // The found positions belong to the old text, so the new one is scanned again.
    model->ScanObjectCode(*r);
    // An edited record is meant to be applied, so a plain unchecked one becomes checked.
    if (NodeState(n) == 1) ToggleNode(n);
}

void TfmDependencies::rEditChange() {
    TTreeNode* n = shownNode_;
    auto* r = n ? static_cast<TdbObjectRec*>(n->Data) : nullptr;
    // previewTag_ is 0 while TVChange loads a text. Without that test, loading code would count as
    // typing and overwrite the record with its own preview.
    if (previewTag_ == 0 || !r || r->Done() || !model || MemoReadOnly(rEdit)) return;
    const std::wstring text = PreviewText();
    if (text == r->DDL) return;
    // The code as it was is kept in svDDL before the first edit overwrites DDL. A filled svDDL is
    // what marks a record as edited by hand.
    if (r->svDDL.empty()) r->svDDL = r->DDL;
    r->DDL = text;
    model->ScanObjectCode(*r);
    ShowChangeMarks(*r, true);
    const int state = NodeState(n);
    if (state != 0 && state != 2) ToggleNode(n);
}

void TfmDependencies::TVChange() {
    TDependencies& d = *model;
    // Comes first, while shownNode_ still names the previous node and the memo still holds its
    // text; after the lines below the edit would be lost.
    TakeEditedCode();
    previewTag_ = 0;
    // Sets the tag back to 1 when the method ends, whichever way it ends, so edits are never left
    // switched off.
    struct TLoaded {
        int& tag;
        ~TLoaded() { tag = 1; }
    } loaded{previewTag_};
    TTreeNode* n = TV->Selected();
    shownNode_ = n;
    auto* r = n ? static_cast<TdbObjectRec*>(n->Data) : nullptr;
    // Typing is allowed only in a record already switched to manual editing that is neither done
    // nor to be dropped. An ordinary preview contains old and new names side by side and must not
    // be taken for code.
    const bool readOnly = !r || r->Done() || (r->isRenamed && IsDropKind(d.ScanObjType)) || r->svDDL.empty();
    ::SendMessageW(rEdit, SCI_SETREADONLY, 0, 0); // a read-only memo takes no new text
    if (prv_trm) {
        prv_trm->NewText();
        prv_trm->SetMessages({});
    }
    if (r && !r->Done() && !(r->isRenamed && IsDropKind(d.ScanObjType))) {
        ShowChangeMarks(*r);
    } else if (r) {
        marks.clear();
        ::SendMessageW(rEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(r->DDL.c_str()));
    } else if (n && d.AllowRename && n->Count() == 0) {
        // The refactored object's own entry: the statement that changes it.
        marks.clear();
        const std::wstring main = d.MakeObjectScript(true);
        ::SendMessageW(rEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(main.c_str()));
    } else {
        marks.clear();
        const wchar_t* t = d.AllowRename ? L"Click on an object name to preview code changes."
                                         : L"Click on an object name to see specific references.";
        ::SendMessageW(rEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t));
    }
    ::SendMessageW(rEdit, SCI_SETREADONLY, readOnly ? 1 : 0, 0);
    // What has no record (a statement, a hint) is plain window text on the button face; what
    // cannot change any more (done, dropped) the server's SQL on the button face; the others the
    // server's SQL on the window's colour.
    const bool fixed = r && (r->Done() || (r->isRenamed && IsDropKind(d.ScanObjType)));
    TSqlDialect dl;
    if (!r) {
        SetMemoPlainColors(rEdit, ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_BTNFACE));
    } else {
        SetMemoBackground(rEdit, ::GetSysColor(COLOR_WINDOW), false);
        if (SqlDialectFor(int(d.dbType), dl)) SetMemoSqlLexer(rEdit, dl);
        // Each text style on the button face, its own colour kept.
        if (fixed) SetMemoTextStylesBack(rEdit, ::GetSysColor(COLOR_BTNFACE));
    }
}

void TfmDependencies::pmResTreePopup(POINT screen) {
    TVHITTESTINFO hit{};
    hit.pt = screen;
    ::ScreenToClient(TV->Handle(), &hit.pt);
    // The node under the pointer is selected first, so the menu acts on what was clicked. A click
    // on empty space leaves the selection as it was.
    if (auto* item = reinterpret_cast<HTREEITEM>(::SendMessageW(TV->Handle(), TVM_HITTEST, 0, LPARAM(&hit))))
        ::SendMessageW(TV->Handle(), TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
    const TdbObjectRec* r = SelectedRec();
    miEdit->FEnabled = r && r->pObj && model && model->am;
    pmResTree->Popup(screen.x, screen.y, Handle());
}

bool TfmDependencies::miEditClick() {
    TdbObjectRec* r = SelectedRec();
    if (!r || !r->pObj || !model || !model->am) return false;
    TAssistData ad;
    if (!model->am->FindObjContext(ad, r->pObj, true)) return false;
    // Opening the object may bring the editor to the front, so the wizard is raised again
    // afterwards.
    model->am->EditDBObject(nullptr, ad);
    ::SetForegroundWindow(Handle());
    ::BringWindowToTop(Handle());
    return true;
}

TdbObjectRec* TfmDependencies::SelectedRec() const {
    TTreeNode* n = TV->Selected();
    return n ? static_cast<TdbObjectRec*>(n->Data) : nullptr;
}

void TfmDependencies::PreviewMenuAt(POINT screen) {
    menuPoint_ = screen;
    // The change items only where the operation changes the database.
    const bool changes = model && model->AllowRename;
    // Covers the two change entries and the separator after them, which leaves Copy and Select All
    // in a plain search.
    for (int i = 0; i < 3; ++i) pmPreview->Items()->Items(i)->FVisible = changes;
    menuNotChange->FEnabled = MarkAtPoint(screen) >= 0;
    menuManual->FEnabled = CanEditManually();
    pmPreview->Popup(screen.x, screen.y, Handle());
}

// Gives the index in foundPos of the change at a screen point, or -1. Code edited by hand and the
// operations that add or delete a column have no single changes to leave out.
int TfmDependencies::MarkAtPoint(POINT screen) {
    TdbObjectRec* r = SelectedRec();
    if (!r || !model || !r->svDDL.empty() || model->ScanObjType == soColumnAdd || model->ScanObjType == soColumnDel)
        return -1;
    // A mark of the bar (or one the editor drew) is the found position of its message.
    if (prv_trm && prv_trm->MessageCount() > 0)
        if (const int k = prv_trm->MessageAt(screen.x, screen.y); k >= 0) return k;
    POINT p = screen;
    ::ScreenToClient(rEdit, &p);
    std::vector<RECT> rects;
    for (const TMark& m : marks) rects.push_back(MemoTextRect(rEdit, m.pos, m.len));
    const int k = RectIndexAt(rects, p);
    // The index in marks cannot be returned as it is: one position can have two marks, for the old
    // and the new text, and they are gathered from the end of the code.
    return k < 0 ? -1 : marks[size_t(k)].found;
}

bool TfmDependencies::DoNotChangeAt(POINT screen) {
    const int k = MarkAtPoint(screen);
    TdbObjectRec* r = SelectedRec();
    if (k < 0 || !r || size_t(k) >= r->foundPos.size()) return false;
    r->DeleteFound(size_t(k));
    // The positions after the deleted one have moved up by one, so the marks and messages are
    // built again.
    TVChange();
    return true;
}

bool TfmDependencies::CanEditManually() {
    TdbObjectRec* r = SelectedRec();
    return model && model->AllowRename && r && !r->Done() && r->svDDL.empty() &&
           ::SendMessageW(rEdit, SCI_GETREADONLY, 0, 0) != 0;
}

bool TfmDependencies::EditManually() {
    if (!CanEditManually()) return false;
    TdbObjectRec& r = *SelectedRec();
    // The code with its replacements is made while DDL still holds the original, then the original
    // is saved in svDDL, and last DDL is overwritten. In another order the original would be lost.
    const std::wstring made = model->MakeNewDDL(r, true);
    r.svDDL = r.DDL;
    r.DDL = made;
    // With svDDL filled, this reloads the memo with the new code and unlocks it. The memo is still
    // read-only when TakeEditedCode runs at its start, so the old preview text is not taken for an
    // edit.
    TVChange();
    return true;
}

bool TfmDependencies::IsCompleted() const {
    // A refactoring ends on the result page, a plain search already on the tree page.
    const int last = model && model->AllowRename ? 2 : 1;
    return page == last && !(model && model->InProcess);
}

void TfmDependencies::UpdateButtons() {
    TDependencies& d = *model;
    bool next = false;
    // The options can be left at any time, except in a code search that has no text to look for.
    if (page == 0) next = !(d.ScanObjType == soCode && d.newName.empty());
    if (page == 1)
        next = d.AllowRename && !d.InProcess && (!edNewName->Visible() || !TrimStr(edNewName->GetText()).empty());
    btnNext->SetEnabled(next);
    btnBack->SetEnabled(page > 0 && !d.InProcess);
    btnNext->SetCaption(page == 1 && d.AllowRename ? L"Refactor" : L"Next");
    btnCancel->SetEnabled(d.InProcess);
}

void TfmDependencies::btnNextClick() {
    model->StopScan = true;
    if (page == 1) {
        // Typing still in the memo goes into its record before the name is checked and the changes
        // are run. If the name is refused, the page stays and the name box gets the focus.
        TakeEditedCode();
        const std::wstring err = model->ValidateNewName();
        if (!err.empty()) {
            ShowError(err, true);
            edNewName->SetFocus();
            return;
        }
    }
    if (page < 2) SetPage(page + 1);
}

void TfmDependencies::btnBackClick() {
    model->StopScan = true;
    if (page > 0) SetPage(page - 1);
}

void ShowDependencies(TAssistManager* am, TAssistData* request, TScanObjType kind, bool rename, TrfRulesPref* rules) {
    if (kind >= soCount || !am) return;
    // A column or parameter operation on an object alone asks which of its columns or
    // parameters; no choice, no wizard.
    if ((kind == soArg || kind == soColumn || kind == soColumnDel || kind == soArgDel) && request && request->pobj[3] &&
        !request->pobj[4] && !SelectColumnOrParam(am, *request))
        return;
    if (auto* open = static_cast<TfmDependencies*>(gDepend)) {
        open->Show();
        // A finished wizard is replaced without a question. For an unfinished one the user
        // decides, and refusing leaves it open and in front.
        if (!open->IsCompleted() &&
            MsgBox(L"Code Refactoring operation is not yet complete.\r\nDo you really want to cancel this operation?",
                   L"Confirm Cancelation", mb::IconQuestion | mb::YesNo) != mb::IdYes)
            return;
        open->model->StopScan = true;
        // Cleared before the delete, so OpenDependencies no longer hands out the form while its
        // destructor runs.
        gDepend = nullptr;
        delete open;
    }
    auto* f = new TfmDependencies(nullptr);
    f->model = std::make_unique<TDependencies>(am, request, kind, rename, rules);
    f->Setup();
    // A name given with the request is filled in after the model is attached, because the box's
    // OnChange ignores changes while there is none.
    if (rename && request && request->filter && *request->filter) f->edNewName->SetText(request->filter);
    f->Show();
}

TfmDependencies* OpenDependencies() { return static_cast<TfmDependencies*>(gDepend); }

} // namespace qv
