/*
 * Runs two multi-server windows, one searching and replacing in database code and one in table
 * data, each with a page of criteria, a page of results and a replace log. A search resolves the
 * picked objects and gives them to one worker thread per connection; the workers report through
 * TWndScanSink, whose SendMessage calls arrive in the form's WndProc on the window's thread.
 * WndProc counts progress, adds matching objects to the model tree FRes and its window copy, and
 * ends the run when FDone reaches FTotal. Code is replaced by a worker too, but data is replaced
 * on the window's own thread, which handles messages between columns. FObjs owns the scan objects
 * that workers and tree nodes point to, so the workers are stopped before those lists are emptied.
 */
#include "aids/search/win/SearchForms.h"

#include "Scintilla.h"

#include "assist/cache/AssistUnit.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanNodes.h"
#include "exec/worker/ProcessList.h"
#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/SysSeams.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/MemoMarks.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/LogFileDialog.h"
#include "ui/win/ContextMenuRoute.h"
#include "ui/FormState.h"
#include "ui/IniFile.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "explorer/win/DbTreeImages.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/PanWnd.h"
#include "ui/win/SplitterEx.h"

#include <commctrl.h>
#include <windowsx.h>

#include <climits>
#include <map>

namespace qv {

namespace {

// One window of each kind for the process: ShowSearchForm makes a form only while its pointer is
// null, and each constructor passes the pointer's address to InitForm.
TBaseForm* gCodeSearch = nullptr;
TBaseForm* gDataSearch = nullptr;
constexpr int kMargin = 8, kButtonW = 80, kButtonH = 25, kBarH = 40;
// Preview indicators: a replaced occurrence struck out, its replacement boxed, an occurrence.
constexpr int kIndStrike = 8, kIndNew = 9, kIndFound = 10;
constexpr int kCheckRoom = 18; // a grid check box and the gap before the cell's text

void ShowBox(const std::wstring& text, const std::wstring& caption) {
    SysSeams().msgBox(text, caption, MB_ICONERROR | MB_OK);
}

// Handles what is already queued and returns without waiting, so it can be called from a polling
// loop. PeekMessage also delivers messages sent from other threads, which is what lets a worker
// blocked in SendMessage go on.
void PumpWindowMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The results' pictures, one a process: the database kinds at their ordinals, then the
// explorer's picture of each object kind, that of kind t at kDbTypeCount + t.
constexpr int kResFirstObjImage = kDbTypeCount + int(otServer);

// The list is built once, on the first call, and that result is handed out from then on. Without
// the explorer's pictures it holds the database kinds alone.
HIMAGELIST ResultTreeImages() {
    static const HIMAGELIST list = [] {
        SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
        HIMAGELIST kinds = SharedRes().ilSchCmpObj.Handle();
        if (!kinds) return HIMAGELIST(nullptr);
        // The initial size counts one picture per database kind and one per object kind up to
        // otLast. Pictures are found by position alone, so both loops must append in ordinal
        // order.
        HIMAGELIST il = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, kDbTypeCount + otLast + 1, 4);
        if (!il) return il;
        for (int t = 0; t < kDbTypeCount; ++t) AppendImage(il, kinds, t);
        if (!DbTreeImageList()) return il;
        for (int t = otNone; t <= otLast; ++t) {
            HICON icon = ImageList_GetIcon(DbTreeImageList(), DbTreeKindImage(TObjType(t)), ILD_NORMAL);
            // An index of -1 appends. The image list takes a copy, so the icon that
            // ImageList_GetIcon made still belongs to this loop and is destroyed after the call.
            ImageList_ReplaceIcon(il, -1, icon);
            if (icon) ::DestroyIcon(icon);
        }
        return il;
    }();
    return list;
}

// The results tree's window nodes mirror the model's, in its order, each with its picture.
TTreeNode* ViewNode(TTreeView* tv, std::map<const TResNode*, TTreeNode*>& map, TResNode* n) {
    // The model's root has no parent and gets no window node. The null returned for it becomes the
    // parent passed to AddChild, which puts the root's children at the top level of the tree.
    if (!n || !n->parent) return nullptr;
    auto it = map.find(n);
    if (it != map.end()) return it->second;
    // Missing ancestors are made first by recursion, so a single call for a leaf creates whatever
    // part of its path is not in the window yet.
    TTreeNode* parent = ViewNode(tv, map, n->parent);
    TTreeNode* v = tv->AddChild(parent, n->text);
    // The link back to the model: clicks, selection and Sync all cast Data to TResNode, so the
    // window tree has to be cleared together with the model.
    v->Data = n;
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = v->ItemId();
    item.iImage = item.iSelectedImage = n->image;
    ::SendMessageW(tv->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    map[n] = v;
    // Expanded after the child is there, because a tree view item without children does not
    // expand.
    if (parent) parent->Expand();
    return v;
}

// The state is an index into the state image list, where 0 means no box at all.
// INDEXTOSTATEIMAGEMASK shifts it into the high state bits, so 2 becomes 0x2000, and the mask
// keeps the selected and expanded bits as they are.
void SetViewCheck(TTreeView* tv, TTreeNode* v, int state) {
    TVITEMW it{};
    it.mask = TVIF_STATE;
    it.hItem = v->ItemId();
    it.stateMask = TVIS_STATEIMAGEMASK;
    it.state = INDEXTOSTATEIMAGEMASK(state);
    ::SendMessageW(tv->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
}

// Goes depth first, a parent before its children, through the top-level items in order.
void ForEachViewNode(TTreeView* tv, const std::function<void(TTreeNode*)>& f) {
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
        f(n);
        for (int k = 0; k < n->Count(); ++k) walk(n->Item(k));
    };
    for (int i = 0; i < tv->TopCount(); ++i) walk(tv->TopItem(i));
}

// Adds the object to the results and its path to the window's tree, the path's check boxes
// drawn as the model holds them.
void AddResultNode(TTreeView* tv, TResultsTree& res, TScanObject* obj) {
    std::map<const TResNode*, TTreeNode*> map;
    // The map is rebuilt from the window's nodes on each call instead of being kept, so clearing
    // the tree for a new search leaves no stale entries behind.
    ForEachViewNode(tv, [&](TTreeNode* n) { map[static_cast<const TResNode*>(n->Data)] = n; });
    TResNode* leaf = res.Add(*obj, ResultImages(*obj, kResFirstObjImage));
    ViewNode(tv, map, leaf);
    // Walks from the leaf up and stops below the root, which has no window node. The parents are
    // redrawn too, since their boxes come from the model and not from the window.
    for (TResNode* n = leaf; n && n->parent; n = n->parent)
        if (TTreeNode* v = map[n]) SetViewCheck(tv, v, res.checkBoxes ? n->state : 0);
}

// The window's node of a found object; selected when there is one.
TTreeNode* SelectViewNode(TTreeView* tv, const TScanObject* obj) {
    std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
        if (static_cast<TResNode*>(n->Data)->obj == obj) return n;
        for (int k = 0; k < n->Count(); ++k)
            if (TTreeNode* f = find(n->Item(k))) return f;
        return nullptr;
    };
    for (int i = 0; i < tv->TopCount(); ++i)
        if (TTreeNode* n = find(tv->TopItem(i))) {
            tv->SetSelected(n);
            return n;
        }
    return nullptr;
}

// A worker's error, shown by the window on its own thread; true when m was one.
bool ShowScanError(TBaseForm& f, TMessage& m) {
    if (m.Msg != WM_APP_SCANERROR) return false;
    // The text belongs to the worker, which waits in SendMessage until this handler returns, so
    // the pointer holds for as long as the box is open.
    ShowBox(*reinterpret_cast<const std::wstring*>(m.LParam), f.Caption());
    m.Result = 0;
    return true;
}

// The process's window of the kind (made when there is none), shown over the connections.
template <class F>
F* ShowSearchForm(TBaseForm* open, std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx) {
    auto* f = static_cast<F*>(open);
    if (!f) f = new F(nullptr);
    f->Show();
    f->objTree->SelectContextObjs(std::move(conns), ctxConn, ctx);
    return f;
}

// The bar of Back, Next and Close at the bottom of a search window.
TPanel* MakeButtonBar(TBaseForm* f, TButton*& back, TButton*& next, TButton*& close, const wchar_t* nextCaption) {
    // The zero left positions are placeholders: LayoutButtonBar sets the real ones at each layout.
    auto* bar = NewControl<TPanel>(f, f, L"pnlButtons", 0, 0, 100, kBarH);
    bar->FBevelOuter = bvNone;
    bar->FShowCaption = false;
    back = NewControl<TButton>(f, bar, L"btnBack", 0, 8, kButtonW, kButtonH, L"Back");
    next = NewControl<TButton>(f, bar, L"btnNext", 0, 8, kButtonW, kButtonH, nextCaption);
    close = NewControl<TButton>(f, bar, L"btnClose", 0, 8, kButtonW, kButtonH, L"Close");
    return bar;
}
// The three pages of a form cover the same area above the button bar, and SetPage shows one of
// them at a time.
TPanel* MakePage(TBaseForm* f) {
    auto* p = NewControl<TPanel>(f, f, L"", 0, 0, 100, 100);
    p->FBevelOuter = bvNone;
    p->FShowCaption = false;
    return p;
}
// Places the buttons from the right edge. With w = 760, Close starts at 760 - 8 - 80 = 672, Next
// at 760 - 2 * 88 = 584 and Back at 760 - 3 * 88 = 496.
void LayoutButtonBar(TPanel* bar, TButton* back, TButton* next, TButton* close, int w, int h) {
    bar->SetBounds(0, h - kBarH, w, kBarH);
    close->SetBounds(w - kMargin - kButtonW, 8, kButtonW, kButtonH);
    next->SetBounds(w - 2 * (kMargin + kButtonW), 8, kButtonW, kButtonH);
    back->SetBounds(w - 3 * (kMargin + kButtonW), 8, kButtonW, kButtonH);
}

// The body of the connection's "(code search)" refactoring template for its server; empty
// without one.
std::wstring CodeSearchTemplate(TAssistManager& am) {
    // Missing preferences or a missing server object give the same empty text as a missing
    // template, and the caller then searches without the pre-filter.
    if (!am.pref || !am.pref->root || !am.dbm) return {};
    TrfRulesPref* rules = static_cast<TPrefsRoot*>(am.pref->root)->FindRefact(am.pref->dbType);
    TrfRulePref* t = rules ? rules->FindTemplate(L"(code search)", am.dbm->ServerVsn) : nullptr;
    return t ? TrimStr(t->body) : std::wstring();
}

std::wstring SummaryText(int found, int ignored) {
    std::wstring s = L"Search completed. Found " + CountNoun(found, L"object") + L" matching the search criteria.";
    if (ignored > 0) s += L" Ignored " + CountNoun(ignored, L"object") + L".";
    return s;
}

// Stops the workers: the flag set, the window's messages handled until each has sent its end
// (a worker waits inside SendMessage for this thread), then joined.
void StopThreads(std::vector<std::unique_ptr<TBaseScanThread>>& threads, std::atomic<bool>& brk) {
    // The flag is still set on return, so a caller that starts new workers must clear it first.
    // With no threads the loop ends on its first pass.
    brk = true;
    for (;;) {
        bool running = false;
        for (auto& t : threads) running |= !t->Finished();
        if (!running) break;
        // The wait that follows ends on any input or after 10 ms, so a worker's end is noticed
        // even when no further message arrives.
        PumpWindowMessages();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    threads.clear();
}

// The result has one entry per connection of the tree, at the connection's own index, so callers
// can pair by[c] with conns[c]. Picks with an index out of range or without an assist manager are
// dropped; a connection without picks keeps an empty list.
std::vector<std::vector<TDbTreePick>> PicksByConnection(TfrmDBTreeMC& tree) {
    std::vector<std::vector<TDbTreePick>> by(tree.tree->DbModel().Connections().size());
    for (auto& p : tree.tree->DbModel().GetPickedObjects(true))
        if (p.conn >= 0 && size_t(p.conn) < by.size() && p.am) by[size_t(p.conn)].push_back(p);
    return by;
}

// Marks count UTF-16 units from the start of the text, while Scintilla positions count bytes. In a
// UTF-8 document an é is one unit but two bytes, so the two drift apart after it.
int SciPos(HWND ed, int units) { return int(::SendMessageW(ed, SCI_POSITIONRELATIVECODEUNITS, 0, units)); }

// A run listed in the process's job list. Its cancel from the list is posted to the window
// (WM_APP_CANCELJOB), which stops the run on its own thread.
std::unique_ptr<TListedJob> ListRun(int32_t cmd, const wchar_t* name, HWND wnd) {
    return std::make_unique<TListedJob>(cmd, name, reinterpret_cast<uintptr_t>(wnd), nullptr, L"");
}

// A replace log line at the end of the log in its kind's colour.
void AppendScanLog(TRichEdit& log, const std::wstring& text, int kind) {
    // The line break goes in front of each line but the first, so the log neither starts nor ends
    // with an empty line.
    const bool first = ::GetWindowTextLengthW(log.Handle()) == 0;
    log.AppendText((first ? L"" : L"\r\n") + text, ScanLogColor(kind));
}

} // namespace

// Ties the model's check states to the window's tree. It keeps a reference to the model and the
// tree's pointer, and its click callbacks capture this object, so both must outlive it.
TResultChecks::TResultChecks(TTreeView* t, TResultsTree& r) : tv(t), res(r) {
    SharedRes().imgChBoxes.Register(FillCheckStateImages);
    ::SendMessageW(tv->Handle(), TVM_SETIMAGELIST, TVSIL_STATE,
                   reinterpret_cast<LPARAM>(SharedRes().imgChBoxes.Handle()));
    ::SendMessageW(tv->Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(ResultTreeImages()));
    // The model is asked at each click whether boxes are shown, so one instance serves plain
    // searches and replace mode alike.
    clicks = std::make_unique<TCheckTreeClicks>(
        tv->Handle(), [this] { return res.checkBoxes; }, [this](HTREEITEM item) { Toggle(item); });
}

// The click handler goes first because its callbacks use this object. The image lists are shared
// by the whole process and are therefore detached, not destroyed; a tree whose window is already
// gone has nothing to detach.
TResultChecks::~TResultChecks() {
    clicks.reset();
    if (tv->HandleAllocated()) {
        ::SendMessageW(tv->Handle(), TVM_SETIMAGELIST, TVSIL_STATE, 0);
        ::SendMessageW(tv->Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    }
}

// Redraws each box from the model, which alone holds the check states. A model without check boxes
// gives state 0, which removes them.
void TResultChecks::Sync() {
    ForEachViewNode(tv, [&](TTreeNode* n) {
        const auto* m = static_cast<const TResNode*>(n->Data);
        SetViewCheck(tv, n, res.checkBoxes && m ? m->state : 0);
    });
}

// Finds the model node behind the clicked item, toggles it there and then redraws the whole tree,
// so whichever nodes the model changed show their new state. An unknown item changes nothing.
void TResultChecks::Toggle(HTREEITEM item) {
    TResNode* node = nullptr;
    ForEachViewNode(tv, [&](TTreeNode* n) {
        if (n->ItemId() == item) node = static_cast<TResNode*>(n->Data);
    });
    if (!node) return;
    res.Toggle(node);
    Sync();
}

// Called on a worker's thread. SendMessage returns after the form's WndProc has handled the
// message, so the worker stands still while the trees are changed and the pointers passed stay
// valid. A null object means that count objects are done without a report of their own.
void TWndScanSink::ScanProgress(TScanObject* obj, int count) {
    ::SendMessageW(FWnd, WM_APP_SCANPROGRESS, WPARAM(obj), LPARAM(count));
}
void TWndScanSink::ScanMessage(TScanObject* obj, const std::wstring& text, int kind) {
    // A local is enough here, because the call below does not return before the window has read
    // it.
    TScanLine line{obj, &text};
    ::SendMessageW(FWnd, WM_APP_SCANMESSAGE, WPARAM(&line), LPARAM(kind));
}
void TWndScanSink::ScanError(const std::wstring& text) { ::SendMessageW(FWnd, WM_APP_SCANERROR, 0, LPARAM(&text)); }

// ---- Code search ----

namespace {
constexpr const wchar_t* kCodeSearchSection = L"CodeSearch";
}

QV_IMPLEMENT_CLASS(TfmCodeSearch);
void TfmCodeSearch::DefineProps(TClassBuilder<TfmCodeSearch>&) {}

TfmCodeSearch::TfmCodeSearch(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmCodeSearch");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(760);
    SetClientHeight(520);
    pnlButtons = MakeButtonBar(this, btnBack, btnNext, btnClose, L"Next");
    for (TPanel** p : {&pnlPage0, &pnlPage1, &pnlPage2}) *p = MakePage(this);
    Label1 = NewControl<TLabel>(this, pnlPage0, L"Label1", kMargin, 12, 90, 15, L"Search Code:");
    edText = NewControl<TEdit>(this, pnlPage0, L"edText", 100, 9, 300, 21);
    chbRegExpr = NewControl<TCheckBox>(this, pnlPage0, L"chbRegExpr", 100, 36, 150, 19, L"Regular Expression");
    chbUseSQL = NewControl<TCheckBox>(this, pnlPage0, L"chbUseSQL", 260, 36, 160, 19, L"Query System Views");
    chbReplace = NewControl<TCheckBox>(this, pnlPage0, L"chbReplace", 100, 60, 200, 19, L"Search and Replace Mode");
    lblReplaceWith = NewControl<TLabel>(this, pnlPage0, L"lblReplaceWith", 120, 87, 80, 15, L"Replace with:");
    // The replacement history; the search box says what it takes while it is empty.
    cbReplaceText = NewControl<TComboBox>(this, pnlPage0, L"cbReplaceText", 210, 84, 190, 23);
    cbReplaceText->SetStyle(csDropDown);
    // A history that cannot be read goes to the log and leaves the list empty; the window opens
    // all the same.
    try {
        if (auto ini = OpenFormsIni()) LoadMRUList(*ini, FReplaceHistory, kCodeSearchSection);
    } catch (const EIniFile& e) {
        LogWrite(L"The replacement history cannot be read: " + ExceptionText(e));
    }
    for (const std::wstring& h : FReplaceHistory) cbReplaceText->Items()->Add(h);
    // The history is saved when the box loses the focus, and again by StartSearch in replace mode.
    cbReplaceText->OnExit = [this](TObject*) { SaveReplaceHistory(); };
    ::SendMessageW(edText->Handle(), EM_SETCUEBANNER, FALSE, LPARAM(L"<Enter search text here>"));
    eProtectNames = NewControl<TCheckBox>(this, pnlPage0, L"eProtectNames", 210, 110, 190, 19, L"Protect object names");
    eProtectNames->SetChecked(true);
    // What a refused object does to the replace: the others are still changed, or none after it.
    Label7 = NewControl<TLabel>(this, pnlPage0, L"Label7", 120, 139, 80, 15, L"On error:");
    cbErrorAct = NewControl<TComboBox>(this, pnlPage0, L"cbErrorAct", 210, 135, 190, 23);
    cbErrorAct->SetStyle(csDropDownList);
    for (const wchar_t* t : {L"Ignore and continue", L"Stop"}) cbErrorAct->Items()->Add(t);
    // The replace log kept in a file of the user's choice once the replace ends.
    chbSaveLog = NewControl<TCheckBox>(this, pnlPage0, L"chbSaveLog", 120, 166, 200, 19, L"Save Log File");
    cbFile = NewControl<TEdit>(this, pnlPage0, L"cbFile", 120, 190, 250, 21);
    btnBrowse = NewControl<TButton>(this, pnlPage0, L"btnBrowse", 120 + 250 + 3, 189, 27, 23, L"...");
    objTree = NewControl<TfrmDBTreeMC>(this, pnlPage0, L"objTree", 0, 0, 100, 100);
    objTree->tree->SetCheckBoxes(true);
    objTree->SetObjTypes(kCodeSearchKinds);

    lblProgress = NewControl<TLabel>(this, pnlPage1, L"lblProgress", kMargin, 8, 500, 15);
    lblProgress->FAutoSize = false;
    ProgressBar = NewControl<TProgressBar>(this, pnlPage1, L"ProgressBar", kMargin, 28, 400, 16);
    btnCancel = NewControl<TButton>(this, pnlPage1, L"btnCancel", 420, 24, kButtonW, kButtonH, L"Cancel");
    Label4 = NewControl<TLabel>(this, pnlPage1, L"Label4", kMargin, 58, 70, 15, L"Find What:");
    eOldText = NewControl<TEdit>(this, pnlPage1, L"eOldText", 90, 55, 200, 21);
    // The searched text is fixed once the search has run, while the replacement beside it stays
    // editable up to the replace.
    eOldText->FReadOnly = true;
    Label5 = NewControl<TLabel>(this, pnlPage1, L"Label5", 300, 58, 80, 15, L"Replace With:");
    eNewText = NewControl<TEdit>(this, pnlPage1, L"eNewText", 385, 55, 200, 21);
    lblAccess = NewControl<TLabel>(this, pnlPage1, L"lblAccess", kMargin, 86, 78, 15);
    lblAccess->FAutoSize = false;
    edSchema = NewControl<TEdit>(this, pnlPage1, L"edSchema", 90, 83, 400, 21);
    edSchema->FReadOnly = true;
    // The results tree beside the preview, the width between them dragged on the splitter (the
    // form's own kind, which the base set-up leaves in place).
    pnlResults = NewControl<TPanel>(this, pnlPage1, L"pnlResults", kMargin, 112, 600, 300);
    pnlPreview = NewControl<TPanel>(this, pnlResults, L"pnlPreview", 244, 0, 356, 300);
    tvRes = NewControl<TTreeView>(this, pnlResults, L"tvRes", 0, 0, 240, 300);
    splResults = NewControl<TSplitterEx>(this, pnlResults, L"splResults", 240, 0, 4, 300);
    for (TPanel* p : {pnlResults, pnlPreview}) {
        p->FBevelOuter = bvNone;
        p->FShowCaption = false;
    }
    tvRes->SetAlign(alLeft);
    splResults->SetAlign(alLeft);
    splResults->FMinSize = 80;
    pnlPreview->SetAlign(alClient);
    pnlPreview->OnResize = [this](TObject*) {
        // The editor is a plain window that the panel does not align, so it is moved by hand. The
        // test covers a resize that comes before the editor exists.
        if (rEdit) ::MoveWindow(rEdit, 0, 0, pnlPreview->ClientWidth(), pnlPreview->ClientHeight(), TRUE);
    };
    FChecks = std::make_unique<TResultChecks>(tvRes, FRes);
    // The window class has to be registered before CreateWindowExW can make an editor of it.
    RegisterSynMemoClasses();
    rEdit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                              0, 0, 100, 100, pnlPreview->Handle(), nullptr, nullptr, nullptr);
    if (!rEdit) throw std::runtime_error("the preview's code editor could not be created");
    SharedRes().InitEditor(rEdit);
    // Its later uses test for null, so the preview also works without the message bar.
    prv_trm = MakeFormPreviewTarget(uintptr_t(rEdit));
    ::SendMessageW(rEdit, SCI_SETMARGINWIDTHN, 0, 0);
    ::SendMessageW(rEdit, SCI_SETMARGINWIDTHN, 1, 0);
    ::SendMessageW(rEdit, SCI_INDICSETSTYLE, kIndStrike, INDIC_STRIKE);
    ::SendMessageW(rEdit, SCI_INDICSETFORE, kIndStrike, RGB(128, 128, 128));
    ::SendMessageW(rEdit, SCI_INDICSETSTYLE, kIndNew, INDIC_STRAIGHTBOX);
    ::SendMessageW(rEdit, SCI_INDICSETFORE, kIndNew, RGB(192, 192, 192));
    ::SendMessageW(rEdit, SCI_INDICSETALPHA, kIndNew, 160);
    ::SendMessageW(rEdit, SCI_INDICSETSTYLE, kIndFound, INDIC_ROUNDBOX);
    ::SendMessageW(rEdit, SCI_INDICSETFORE, kIndFound, RGB(255, 160, 0));
    ::SendMessageW(rEdit, SCI_INDICSETALPHA, kIndFound, 90);
    // Drawn beneath the text, so that the filled boxes do not cover the letters.
    for (int i : {kIndStrike, kIndNew, kIndFound}) ::SendMessageW(rEdit, SCI_INDICSETUNDER, i, 1);
    ::SendMessageW(rEdit, SCI_USEPOPUP, SC_POPUP_NEVER, 0);
    // Scintilla's built-in menu was switched off above, which leaves this one as the answer to a
    // right click.
    RouteContextMenu(rEdit, [this](POINT p) { PreviewMenuAt(p); });
    pmPreview = new TPopupMenu(this);
    auto item = [this](const wchar_t* caption, std::function<void()> click) {
        return AddMenuItem(this, pmPreview->Items(), caption, std::move(click));
    };
    // PreviewMenuAt hides the first two items by their index, so this item and the separator after
    // it must stay at the top. The item uses the point where the menu was opened, since the mouse
    // has moved to the menu by the time it is clicked.
    menuNotChange = item(L"Do Not Change", [this] { NotChangeAt(FMenuPoint); });
    item(L"-", nullptr);
    item(L"Copy", [this] { ::SendMessageW(rEdit, SCI_COPY, 0, 0); });
    item(L"Select All", [this] { ::SendMessageW(rEdit, SCI_SELECTALL, 0, 0); });
    pmResTree = new TPopupMenu(this);
    miEdit = AddMenuItem(this, pmResTree->Items(), L"Open in Editor", [this] { miEditClick(); });
    RouteContextMenu(tvRes->Handle(), [this](POINT p) { pmResTreePopup(p); });

    Label6 = NewControl<TLabel>(this, pnlPage2, L"Label6", kMargin, kMargin, 200, 15, L"Process Log:");
    logMemo = NewControl<TRichEdit>(this, pnlPage2, L"logMemo", kMargin, kMargin + 18, 300, 300);
    logMemo->FReadOnly = true;
    logMemo->FScrollBars = TMemo::ssVertical;
    eProcessProgress = NewControl<TProgressBar>(this, pnlPage2, L"eProcessProgress", kMargin, 0, 300, 16);
    btnStop = NewControl<TButton>(this, pnlPage2, L"btnStop", 0, 0, kButtonW, kButtonH, L"Stop");

    // One button serves two steps. The log page has none, and UpdateButtons disables the button
    // there.
    btnNext->OnClick = [this](TObject*) {
        if (FPage == 0)
            StartSearch();
        else if (FPage == 1)
            StartReplace();
    };
    btnBack->OnClick = [this](TObject*) {
        StopWorkers();
        SetPage(0);
    };
    // Raises the flag without ending the run: that still happens in WndProc, when the count of
    // finished objects reaches the total.
    btnCancel->OnClick = [this](TObject*) { FBreak = true; };
    btnStop->OnClick = [this](TObject*) { FBreak = true; };
    btnClose->OnClick = [this](TObject*) { Close(); };
    edText->OnChange = [this](TObject*) { UpdateButtons(); };
    objTree->tree->OnChange = [this](TObject*) { UpdateButtons(); };
    chbRegExpr->OnClick = [this](TObject*) {
        // A regular expression rules out the query of the system views, so its box is cleared and
        // locked. Dropping the expression unlocks the box but does not tick it again.
        if (chbRegExpr->Checked()) chbUseSQL->SetChecked(false);
        chbUseSQL->SetEnabled(!chbRegExpr->Checked());
    };
    chbReplace->OnClick = [this](TObject*) {
        for (TControl* c : std::initializer_list<TControl*>{lblReplaceWith, cbReplaceText, eProtectNames, Label7,
                                                            cbErrorAct, chbSaveLog, cbFile, btnBrowse})
            c->SetEnabled(chbReplace->Checked());
    };
    btnBrowse->OnClick = [this](TObject*) {
        std::wstring name = cbFile->GetText();
        // A cancelled dialog leaves both the file name and the check box as they were.
        if (!ChooseLogFile(name)) return;
        cbFile->SetCaption(name);
        chbSaveLog->SetChecked(true);
    };
    eNewText->OnChange = [this](TObject*) {
        // The replacement can still be edited beside the results. StartReplace takes FNewText as
        // it stands then, so the preview is redrawn here to show the same text.
        FNewText = eNewText->GetText();
        TTreeNode* sel = tvRes->Selected();
        ShowPreview(sel ? static_cast<TResNode*>(sel->Data) : nullptr);
    };
    tvRes->OnChange = [this](TObject*) {
        TTreeNode* sel = tvRes->Selected();
        ShowPreview(sel ? static_cast<TResNode*>(sel->Data) : nullptr);
    };
    OnResize = [this](TObject*) { Layout(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        // The workers send to this window's handle and wait for the answer, so they have to end
        // while the window still handles messages.
        StopWorkers();
        CloseForm(a);
    };
    FSink = std::make_unique<TWndScanSink>(Handle());
    // Comes after the controls are made, as LoadState works on the results tree, the splitter and
    // the layout.
    InitForm(&gCodeSearch, L"Multi-Server Code Search and Replace", bfSaveState);
    chbUseSQL->SetChecked(true);
    ::SendMessageW(cbErrorAct->Handle(), CB_SETCURSEL, 0, 0);
    // Called by hand so that the replace options start in step with the check box, without waiting
    // for a click.
    chbReplace->OnClick(this);
    SetPage(0);
}

void TfmCodeSearch::SaveState(TIniFile& ini) {
    TBaseForm::SaveState(ini);
    ini.WriteInteger(Name(), L"ResTreeWidth", tvRes->Width());
}

void TfmCodeSearch::LoadState(const TIniFile& ini) {
    TBaseForm::LoadState(ini);
    const int w = ini.ReadInteger(Name(), L"ResTreeWidth", 0);
    // A width below the splitter's minimum of 80, or the 0 read when nothing was saved, is ignored
    // and the tree keeps the width it has. Layout then trims a width too large for the window.
    if (w >= splResults->FMinSize) tvRes->SetWidth(w);
    Layout();
}

TBaseForm::TToolInfo TfmCodeSearch::GetToolInfo() {
    TToolInfo t;
    t.cmd = cmdCodeSearch;
    return t;
}

// The workers end first, since they use the sink and the scan objects. The checks are released
// while the tree still exists, and the preview target before the editor it was made for.
TfmCodeSearch::~TfmCodeSearch() {
    StopWorkers();
    FChecks.reset();
    prv_trm.reset();
    if (rEdit && ::IsWindow(rEdit)) ::DestroyWindow(rEdit);
}

// Shared by Back, closing, the destructor and the start of a new run. It leaves FBreak set, and
// drops the job list entry after the last worker has ended.
void TfmCodeSearch::StopWorkers() {
    StopThreads(FThreads, FBreak);
    FJob.reset();
}

void TfmCodeSearch::PreviewMenuAt(POINT screen) {
    FMenuPoint = screen;
    // Dropping an occurrence only means something when it is about to be replaced.
    for (int i = 0; i < 2; ++i) pmPreview->Items()->Items(i)->FVisible = FAllowRename;
    // The item is greyed unless the point lies on an occurrence, which is the same test
    // NotChangeAt makes when it is chosen.
    menuNotChange->FEnabled = FoundIndexAt(screen) >= 0;
    pmPreview->Popup(screen.x, screen.y, Handle());
}

void TfmCodeSearch::pmResTreePopup(POINT screen) {
    TVHITTESTINFO hit{};
    hit.pt = screen;
    ::ScreenToClient(tvRes->Handle(), &hit.pt);
    // A right click does not move a tree view's selection by itself, so the node under the pointer
    // is selected first. A click beside the nodes keeps the earlier selection, and the menu then
    // refers to that.
    if (auto* item = reinterpret_cast<HTREEITEM>(::SendMessageW(tvRes->Handle(), TVM_HITTEST, 0, LPARAM(&hit))))
        ::SendMessageW(tvRes->Handle(), TVM_SELECTITEM, TVGN_CARET, LPARAM(item));
    TTreeNode* sel = tvRes->Selected();
    const TScanObject* obj = sel ? static_cast<TResNode*>(sel->Data)->obj : nullptr;
    // Nodes above the objects carry no object, so there is nothing to open for them.
    miEdit->FEnabled = obj && obj->am && !obj->name.empty();
    pmResTree->Popup(screen.x, screen.y, Handle());
}

bool TfmCodeSearch::miEditClick() {
    TTreeNode* sel = tvRes->Selected();
    const TScanObject* obj = sel ? static_cast<TResNode*>(sel->Data)->obj : nullptr;
    // False tells the caller that nothing was opened. After a successful open this window is
    // brought to the front again.
    if (!obj || !OpenScanObjectInEditor(*obj)) return false;
    ::SetForegroundWindow(Handle());
    ::BringWindowToTop(Handle());
    return true;
}

// Gives the index in foundPos of the occurrence at a screen point, or -1. The preview's messages
// are asked first; if none is hit, the rectangles of the marks in the editor are tried.
int TfmCodeSearch::FoundIndexAt(POINT screen) {
    TTreeNode* sel = tvRes->Selected();
    auto* obj = sel ? dynamic_cast<TCodeScanObject*>(static_cast<TResNode*>(sel->Data)->obj) : nullptr;
    if (!obj || obj->ddl.empty()) return -1;
    if (prv_trm && prv_trm->MessageCount() > 0) {
        // The messages are the occurrences in order: a mark of the bar or of the editor.
        const int k = prv_trm->MessageAt(screen.x, screen.y);
        if (k >= 0) return k < int(obj->foundPos.size()) ? k : -1;
    }
    POINT p = screen;
    ::ScreenToClient(rEdit, &p);
    // Each occurrence's mark (struck out in replace mode, else the occurrence) as placed now.
    std::vector<TMarkRect> rects;
    for (const auto& m : FPreview.marks) {
        // Replacement boxes are left out so that a rectangle's index equals its occurrence's
        // index: marks of styles 1, 2, 1, 2 leave the rectangles 0 and 1.
        if (m.style == 2) continue;
        const RECT r = MemoTextRect(rEdit, m.pos, m.len);
        rects.push_back({int(r.left), int(r.top), int(r.right), int(r.bottom)});
    }
    // The qualifier is needed because this method's own name hides the free function. A result of
    // -1 passes through, and an index past the last occurrence becomes -1.
    const int k = qv::FoundIndexAt(rects, p.x, p.y);
    return k < int(obj->foundPos.size()) ? k : -1;
}

bool TfmCodeSearch::NotChangeAt(POINT screen) {
    const int k = FoundIndexAt(screen);
    if (k < 0) return false;
    // An index of 0 or more was found through the selected node's code object, so the selection
    // and the cast below need no test of their own.
    TTreeNode* sel = tvRes->Selected();
    auto* node = static_cast<TResNode*>(sel->Data);
    static_cast<TCodeScanObject*>(node->obj)->DeleteFound(k);
    // The preview is rebuilt at once, as its marks and messages must again match the shortened
    // list of occurrences by index.
    ShowPreview(node);
    return true;
}

void TfmCodeSearch::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    LayoutButtonBar(pnlButtons, btnBack, btnNext, btnClose, w, h);
    for (TPanel* p : {pnlPage0, pnlPage1, pnlPage2}) p->SetBounds(0, 0, w, h - kBarH);
    const int ph = h - kBarH;
    // The criteria controls end left of 420 and the object tree takes the rest. The lower limits
    // keep the sizes positive in a very small window.
    objTree->SetBounds(420, kMargin, std::max(100, w - 420 - kMargin), std::max(50, ph - 2 * kMargin));
    lblProgress->SetBounds(kMargin, 8, w - 2 * kMargin, 15);
    ProgressBar->SetBounds(kMargin, 28, std::max(50, w - 3 * kMargin - kButtonW), 16);
    btnCancel->SetBounds(w - kMargin - kButtonW, 24, kButtonW, kButtonH);
    edSchema->SetBounds(90, 83, std::max(50, w - 90 - kMargin), 21);
    const int top = 112;
    pnlResults->SetBounds(kMargin, top, std::max(50, w - 2 * kMargin), std::max(50, ph - top - kMargin));
    // The tree keeps its width while the preview has room for its text.
    const int most = std::max(splResults->FMinSize, pnlResults->ClientWidth() - 100 - splResults->Width());
    if (tvRes->Width() > most) tvRes->SetWidth(most);
    // Called directly, so the editor fits its panel even if the steps above raised no resize.
    pnlPreview->OnResize(pnlPreview);
    // Leaves a row for the progress bar and Stop. For a page 480 high the log is 480 - 24 - 25 -
    // 18 = 413 high and ends at 439, 8 pixels above the button at 447.
    logMemo->SetBounds(kMargin, kMargin + 18, w - 2 * kMargin, std::max(50, ph - 3 * kMargin - kButtonH - 18));
    btnStop->SetBounds(w - kMargin - kButtonW, ph - kMargin - kButtonH, kButtonW, kButtonH);
    eProcessProgress->SetBounds(kMargin, ph - kMargin - kButtonH + 4, std::max(50, w - 3 * kMargin - kButtonW), 16);
}

// FPage also steers WndProc, which chooses the progress bar and the closing step by it, so the
// page is set before workers are started.
void TfmCodeSearch::SetPage(int p) {
    FPage = p;
    pnlPage0->SetVisible(p == 0);
    pnlPage1->SetVisible(p == 1);
    pnlPage2->SetVisible(p == 2);
    Layout();
    UpdateButtons();
}

// On the results page Next needs both a finished search and replace mode. The buttons follow
// FPage, FCompleted and FAllowRename, so this is called again after those change.
void TfmCodeSearch::UpdateButtons() {
    bool next = false;
    if (FPage == 0) // a text, and some object to search it in
        next = !TrimStr(edText->GetText()).empty() && objTree->tree->Model().GetFirstChecked() != nullptr;
    else if (FPage == 1)
        next = FCompleted && FAllowRename;
    btnNext->SetEnabled(next);
    btnBack->SetEnabled(FPage != 0);
    btnStop->SetEnabled(FPage == 2 && !FCompleted); // only while a replace runs
}

void TfmCodeSearch::SaveReplaceHistory() {
    const std::wstring text = cbReplaceText->GetText();
    try {
        auto ini = OpenFormsIni();
        // When SaveMRUList returns false, the file and the box's list are left as they are.
        if (!ini || !SaveMRUList(*ini, text, FReplaceHistory, kCodeSearchSection)) return;
        ini->UpdateFile();
    } catch (const EIniFile& e) {
        LogWrite(L"The replacement history cannot be saved: " + ExceptionText(e));
        return;
    }
    TStrings* items = cbReplaceText->Items();
    // Emptying a combo box also empties its edit field, which is why the typed text is kept above
    // and put back at the end.
    items->Clear();
    for (const std::wstring& h : FReplaceHistory) items->Add(h);
    cbReplaceText->SetCaption(text);
}

void TfmCodeSearch::StartSearch() {
    StopWorkers();
    // The mode is fixed here for the whole run. The check box may change later without touching
    // the results already shown.
    FAllowRename = chbReplace->Checked();
    FNewText = cbReplaceText->GetText();
    if (FAllowRename) SaveReplaceHistory();
    eOldText->SetCaption(edText->GetText());
    eNewText->SetCaption(FNewText);
    eNewText->SetVisible(FAllowRename);
    Label5->SetVisible(FAllowRename);
    edSchema->SetCaption(L"");
    lblAccess->SetCaption(L"Nothing selected");
    FCompleted = false;
    // StopWorkers has left the flag set, and new workers would stop at once if it were not
    // cleared.
    FBreak = false;
    // The model, the window's nodes and the preview let go of the old scan objects around the
    // clearing of FObjs, which destroys them. No worker still holds one, as they were stopped at
    // the start.
    FRes.Clear();
    FRes.checkBoxes = FAllowRename;
    tvRes->Clear();
    FObjs.clear();
    ShowPreview(nullptr);
    SetPage(1);
    FJob = ListRun(cmdCodeSearch, L"Search code (multi-server)", Handle());
    lblProgress->SetCaption(L"Searching database code... Please wait");
    const auto& conns = objTree->tree->DbModel().Connections();
    const auto by = PicksByConnection(*objTree);
    // Each connection with picks gets a worker of its own; the others are skipped.
    for (size_t c = 0; c < by.size(); ++c) {
        if (by[c].empty()) continue;
        auto th = std::make_unique<TCodeScanThread>(*FSink, edText->GetText(), chbRegExpr->Checked(), &FBreak);
        // Names are protected only when they are about to be replaced.
        th->ProtectNames = eProtectNames->Checked() && FAllowRename;
        std::vector<TCodeScanObject*> objs;
        // Owns the objects while the lists of plain pointers are sorted and filtered. Whatever the
        // filter leaves out stays here and is destroyed at the end of this connection's turn.
        std::vector<std::unique_ptr<TCodeScanObject>> made;
        for (const auto& p : by[c]) {
            auto o = std::make_unique<TCodeScanObject>();
            o->connCaption = conns[c].caption;
            // A pick that cannot be resolved is dropped before the count, so it appears neither in
            // the total nor among the ignored objects.
            if (!ResolveScanObject(*o, *p.am, p.name, kCodeSearchKinds)) continue;
            objs.push_back(o.get());
            made.push_back(std::move(o));
        }
        // Not null, since PicksByConnection keeps only picks that have an assist manager and empty
        // lists were skipped above.
        TAssistManager* am = by[c].front().am;
        const std::wstring templ = chbUseSQL->Checked() ? CodeSearchTemplate(*am) : std::wstring();
        std::vector<TCodeScanObject*> own, other;
        // Only a PostgreSQL connection splits its objects, because a query there sees a single
        // database. Connected to sales, an object of sales goes to own and may be pre-filtered,
        // while one of hr goes to other and is searched without the filter. On other servers all
        // objects count as own.
        for (TCodeScanObject* o : objs)
            (o->database.empty() || EqualIdentText(o->database, L"noDB") || !am->dbm->isPG() ||
                     EqualIdentText(o->database, am->dbm->dbConn.dbName)
                 ? own
                 : other)
                .push_back(o);
        if (!templ.empty() && !own.empty()) {
            // The objects of the connection's own database the template does not list are left out;
            // a failed template is said and every object searched.
            std::wstring report;
            own = ApplyPreFilter(*am, templ, edText->GetText(), own, &report);
            if (!report.empty()) ShowBox(report, Caption());
        }
        for (auto* list : {&own, &other})
            for (TCodeScanObject* o : *list) {
                th->Add(o);
                // Moves the ownership to FObjs without moving the object itself, so the worker's
                // pointer stays good. Entries already moved are null and match nothing.
                for (auto& m : made)
                    if (m.get() == o) FObjs.push_back(std::move(m));
            }
        FThreads.push_back(std::move(th));
    }
    FTotal = int(FObjs.size());
    FDone = 0;
    // A range of at least 1 keeps the bar valid when there is nothing to scan.
    ProgressBar->SetRange(0, std::max(1, FTotal));
    ProgressBar->SetPosition(0);
    // Without objects no progress message would arrive to end the run, so it is ended here.
    if (FTotal == 0) {
        FThreads.clear();
        SearchFinished();
        return;
    }
    btnCancel->Show();
    ProgressBar->Show();
    // Started after the totals are set and all lists filled. The error box above handles messages
    // while it is open, and a worker already running would then report against an incomplete
    // total.
    for (auto& t : FThreads) t->Start();
}

void TfmCodeSearch::AddResult(TScanObject* obj) { AddResultNode(tvRes, FRes, obj); }

// Counts an object as found when it was analyzed and has an occurrence, and as ignored when it was
// never analyzed. An analyzed object without a match is in neither number.
void TfmCodeSearch::SearchFinished() {
    btnCancel->Hide();
    ProgressBar->Hide();
    int found = 0, ignored = 0;
    for (auto& o : FObjs) {
        if (o->analyzed && !o->foundPos.empty()) ++found;
        if (!o->analyzed) ++ignored;
    }
    lblProgress->SetCaption(SummaryText(found, ignored));
    if (found == 0) {
        FPreview = TCodePreview();
        FPreview.text = L"No objects and data found for the specified search parameters.";
        ::SendMessageW(rEdit, WM_SETTEXT, 0, LPARAM(FPreview.text.c_str()));
    }
    // Set before UpdateButtons, which reads it. WndProc tests it as well, so further progress
    // messages do not end the same run twice.
    FCompleted = true;
    FJob.reset();
    UpdateButtons();
}

// Accepts null, a node without an object, or a code object; the first two show the hint instead of
// code. Scintilla refuses new text while it is read-only, so that state is lifted for the filling
// and restored on both paths.
void TfmCodeSearch::ShowPreview(TResNode* node) {
    auto* obj = node ? dynamic_cast<TCodeScanObject*>(node->obj) : nullptr;
    edSchema->SetCaption(node ? FRes.GetPath(node, L'.') : L"");
    // An object is labelled by its type and a node above it by its level in the tree.
    lblAccess->SetCaption(obj ? AccessLabel(obj->type) : node ? AccessLabelOfLevel(node->Level()) : L"");
    ::SendMessageW(rEdit, SCI_SETREADONLY, 0, 0);
    if (!obj) {
        // No object: the grey of a button face, no lexer, the hint.
        SetMemoBackground(rEdit, ::GetSysColor(COLOR_BTNFACE), true);
        // Emptied with the text, so that no marks of the previous object are left for FoundIndexAt
        // to find.
        FPreview = TCodePreview();
        FPreview.text = L"Click on an object name to see specific references.";
        ::SendMessageW(rEdit, WM_SETTEXT, 0, LPARAM(FPreview.text.c_str()));
        ::SendMessageW(rEdit, SCI_SETREADONLY, 1, 0);
        if (prv_trm) {
            prv_trm->NewText();
            prv_trm->SetMessages({}); // the bar goes
        }
        return;
    }
    FPreview = BuildCodePreview(*obj, FAllowRename, FNewText);
    SetMemoBackground(rEdit, ::GetSysColor(COLOR_WINDOW), false);
    SharedRes().SetMemoLexer(rEdit, int(obj->dbType));
    ::SendMessageW(rEdit, WM_SETTEXT, 0, LPARAM(FPreview.text.c_str()));
    // All three indicators are wiped over the whole text before the new marks are filled in.
    for (int i : {kIndStrike, kIndNew, kIndFound}) {
        ::SendMessageW(rEdit, SCI_SETINDICATORCURRENT, i, 0);
        ::SendMessageW(rEdit, SCI_INDICATORCLEARRANGE, 0, ::SendMessageW(rEdit, SCI_GETLENGTH, 0, 0));
    }
    for (const auto& m : FPreview.marks) {
        const int ind = m.style == 1 ? kIndStrike : m.style == 2 ? kIndNew : kIndFound;
        // Both ends are converted, not the length, as the length counts units too: naïve is 5
        // units but 6 bytes in UTF-8, so its mark must cover 6.
        const int a = SciPos(rEdit, m.pos), b = SciPos(rEdit, m.pos + m.len);
        ::SendMessageW(rEdit, SCI_SETINDICATORCURRENT, ind, 0);
        ::SendMessageW(rEdit, SCI_INDICATORFILLRANGE, a, b - a);
    }
    ::SendMessageW(rEdit, SCI_SETREADONLY, 1, 0);
    if (prv_trm) {
        // The target is told of the new text before it gets messages, whose lines and columns
        // refer to that text.
        prv_trm->NewText();
        std::vector<TPreviewMsg> msgs;
        for (const TPreviewMessage& m : FPreview.messages) msgs.push_back({m.line, m.col, m.len, 3, m.msg});
        prv_trm->SetMessages(msgs);
    }
}

void TfmCodeSearch::SelectResult(TScanObject* obj) {
    // The preview is filled directly and does not depend on the selection raising a change event.
    if (TTreeNode* n = SelectViewNode(tvRes, obj)) ShowPreview(static_cast<TResNode*>(n->Data));
}

void TfmCodeSearch::StartReplace() {
    if (!FCompleted || !FAllowRename) return;
    StopWorkers();
    FCompleted = false;
    FBreak = false;
    logMemo->Lines()->Clear();
    // Index 1 is Stop in the list filled by the constructor, so the order of those two captions
    // matters.
    const bool stopOnError = ::SendMessageW(cbErrorAct->Handle(), CB_GETCURSEL, 0, 0) == 1;
    // A single worker handles the checked objects of all connections, unlike the search with its
    // worker per connection.
    auto th = std::make_unique<TCodeReplaceThread>(*FSink, FNewText, stopOnError, &FBreak);
    FTotal = 0;
    for (TScanObject* o : FRes.CheckedObjects()) {
        th->Add(o);
        ++FTotal;
    }
    FDone = 0;
    eProcessProgress->SetRange(0, std::max(1, FTotal));
    eProcessProgress->SetPosition(0);
    // The page must change before the worker starts, as WndProc takes a run that ends on page 1
    // for a search.
    SetPage(2);
    FThreads.push_back(std::move(th));
    FJob = ListRun(cmdCodeSearch, L"Replace code (multi-server)", Handle());
    // With nothing checked no progress message would arrive, so the run is closed here and the log
    // page stays empty.
    if (FTotal == 0) {
        StopWorkers();
        ReplaceFinished();
        return;
    }
    FThreads.back()->Start();
}

void TfmCodeSearch::ReplaceFinished() {
    FCompleted = true;
    FJob.reset();
    // The bar is filled up even when the replace was stopped before its last object.
    eProcessProgress->SetPosition(std::max(1, FTotal));
    UpdateButtons();
    // Written at the end, when the log is complete. A blank file name skips the saving without a
    // word, and a failed write shows a box while the results of the replace stand.
    const std::wstring logFile = TrimStr(cbFile->GetText());
    if (chbSaveLog->Checked() && !logFile.empty() &&
        !SaveFileWhole(logFile, EncodeUtf8(logMemo->Lines()->Text())).empty())
        ShowBox(L"Can not create file " + logFile, Caption());
}

// Takes the workers' messages on the window's thread. The sender is blocked meanwhile, so the
// object and text pointers can be used until the message is answered, but should not be kept from
// a message's own structures.
void TfmCodeSearch::WndProc(TMessage& m) {
    if (m.Msg == WM_APP_SCANPROGRESS) {
        auto* obj = reinterpret_cast<TScanObject*>(m.WParam);
        if (obj) {
            ++FDone;
            if (FPage == 1) {
                ProgressBar->SetPosition(FDone);
                lblProgress->SetCaption(L"Scanned object " + obj->objName() + L" (" + std::to_wstring(FDone) + L"/" +
                                        std::to_wstring(FTotal) + L") ... " + CountNoun(m.LParam, L"match") +
                                        L" found.");
                // Objects without a match move the counter but get no node.
                if (m.LParam > 0) AddResult(obj);
            }
        } else {
            // Objects that were not reported one by one. With a total of 10 and 4 reported, a
            // count of 6 brings FDone to 10 and so ends the run.
            FDone += int(m.LParam);
        }
        // The job entry is gone once a run has been finished or stopped.
        if (FJob) FJob->Progress(FDone, FTotal);
        if (FPage == 2) eProcessProgress->SetPosition(FDone);
        if (FDone >= FTotal && !FCompleted) {
            if (FPage == 1)
                SearchFinished();
            else
                ReplaceFinished();
        }
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_APP_SCANMESSAGE) {
        const auto* line = reinterpret_cast<const TScanLine*>(m.WParam);
        if (line && line->text && !line->text->empty()) AppendScanLog(*logMemo, *line->text, int(m.LParam));
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_APP_CANCELJOB) { // Cancel in the process's job list
        FBreak = true;
        m.Result = 0;
        return;
    }
    if (!ShowScanError(*this, m)) TBaseForm::WndProc(m);
}

// Gives null when there is no window, where ShowCodeSearch would make one.
TfmCodeSearch* OpenCodeSearch() { return static_cast<TfmCodeSearch*>(gCodeSearch); }

TfmCodeSearch* ShowCodeSearch(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx) {
    return ShowSearchForm<TfmCodeSearch>(gCodeSearch, std::move(conns), ctxConn, ctx);
}

// ---- Data search ----

QV_IMPLEMENT_CLASS(TfmDataSearch);
void TfmDataSearch::DefineProps(TClassBuilder<TfmDataSearch>&) {}

TfmDataSearch::TfmDataSearch(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmDataSearch");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(760);
    SetClientHeight(520);
    pnlButtons = MakeButtonBar(this, btnBack, btnNext, btnClose, L"Search");
    btnSaveScript =
        NewControl<TButton>(this, pnlButtons, L"btnSaveScript", kMargin, 8, 100, kButtonH, L"Save Script...");
    btnSaveScript->Hide();
    for (TPanel** p : {&pnlPage0, &pnlPage1, &pnlPage2}) *p = MakePage(this);
    Label1 = NewControl<TLabel>(this, pnlPage0, L"Label1", kMargin, 12, 90, 15, L"Search &Value:");
    cbText = NewControl<TEdit>(this, pnlPage0, L"cbText", 100, 9, 300, 21);
    Label2 = NewControl<TLabel>(this, pnlPage0, L"Label2", kMargin, 40, 90, 15, L"Search &Type:");
    cbSearchType = NewControl<TComboBox>(this, pnlPage0, L"cbSearchType", 100, 37, 160, 23);
    cbSearchType->SetStyle(csDropDownList);
    // OptionsOfControls casts the selected index to TDataSearchType, so the captions must keep
    // that type's order.
    for (const wchar_t* t : {L"String", L"Number", L"Date", L"Date and time"}) cbSearchType->Items()->Add(t);
    chbRegExpr = NewControl<TCheckBox>(this, pnlPage0, L"chbRegExpr", 100, 68, 150, 19, L"Regular Expression");
    chbWholeValue = NewControl<TCheckBox>(this, pnlPage0, L"chbWholeValue", 100, 90, 150, 19, L"Whole Value");
    chbDirectScan = NewControl<TCheckBox>(this, pnlPage0, L"chbDirectScan", 100, 112, 150, 19, L"Direct Scan");
    chbIgnoreCase = NewControl<TCheckBox>(this, pnlPage0, L"chbIgnoreCase", 100, 134, 150, 19, L"Ignore Case");
    chbSearchViews = NewControl<TCheckBox>(this, pnlPage0, L"chbSearchViews", 100, 156, 150, 19, L"Search in Views");
    gbColumnTypes = NewControl<TGroupBox>(this, pnlPage0, L"gbColumnTypes", 100, 182, 300, 70, L"&Column Types");
    chbString = NewControl<TCheckBox>(this, gbColumnTypes, L"chbString", 10, 20, 85, 19, L"String");
    chbNumber = NewControl<TCheckBox>(this, gbColumnTypes, L"chbNumber", 100, 20, 85, 19, L"Number");
    chbDate = NewControl<TCheckBox>(this, gbColumnTypes, L"chbDate", 190, 20, 85, 19, L"Date");
    chbBinary = NewControl<TCheckBox>(this, gbColumnTypes, L"chbBinary", 10, 44, 85, 19, L"Binary");
    chbAllTypes = NewControl<TCheckBox>(this, gbColumnTypes, L"chbAllTypes", 100, 44, 100, 19, L"All Types");
    for (TCheckBox* c : {chbString, chbNumber, chbDate, chbAllTypes}) c->SetChecked(true);
    Label5 = NewControl<TLabel>(this, pnlPage0, L"Label5", kMargin, 265, 90, 15, L"Fetch &Limit:");
    cbFetchLimit = NewControl<TComboBox>(this, pnlPage0, L"cbFetchLimit", 100, 262, 120, 23);
    cbFetchLimit->SetStyle(csDropDownList);
    // The selected index picks the number from kLimits in OptionsOfControls; a change here needs
    // the same change there.
    for (const wchar_t* t : {L"Unlimited", L"1000", L"5000", L"10000", L"50000", L"100000", L"500000", L"1000000"})
        cbFetchLimit->Items()->Add(t);
    chbReplace = NewControl<TCheckBox>(this, pnlPage0, L"chbReplace", 100, 294, 200, 19, L"Search and Replace Mode");
    objTree = NewControl<TfrmDBTreeMC>(this, pnlPage0, L"objTree", 0, 0, 100, 100);
    objTree->tree->SetCheckBoxes(true);
    objTree->SetObjTypes(ObjBit(otTable));
    lblProgress = NewControl<TLabel>(this, pnlPage1, L"lblProgress", kMargin, 8, 500, 15);
    lblProgress->FAutoSize = false;
    tvRes = NewControl<TTreeView>(this, pnlPage1, L"tvRes", kMargin, 30, 220, 300);
    FChecks = std::make_unique<TResultChecks>(tvRes, FRes);
    pnlTable = NewControl<TPanel>(this, pnlPage1, L"pnlTable", 240, 30, 300, 300);
    pnlTable->FBevelOuter = bvNone;
    gbReplace = NewControl<TGroupBox>(this, pnlPage1, L"gbReplace", kMargin, 200, 220, 176, L"Replace");
    lblReplaceWith = NewControl<TLabel>(this, gbReplace, L"lblReplaceWith", 8, 20, 200, 15, L"Replace with:");
    cbReplaceText = NewControl<TEdit>(this, gbReplace, L"cbReplaceText", 8, 37, 204, 21);
    chbReplaceWhole =
        NewControl<TCheckBox>(this, gbReplace, L"chbReplaceWhole", 8, 63, 200, 19, L"Replace Whole Value");
    Label7 = NewControl<TLabel>(this, gbReplace, L"Label7", 8, 91, 58, 15, L"On error:");
    cbErrorAct = NewControl<TComboBox>(this, gbReplace, L"cbErrorAct", 68, 87, 144, 23);
    cbErrorAct->SetStyle(csDropDownList);
    // DoReplace casts the index to TDataErrorAction and limits it to 0 to 4, so the order and the
    // number of these captions matter.
    for (const wchar_t* t : {L"Continue", L"Continue with next column", L"Continue with next table",
                             L"Rollback table update", L"Stop updating"})
        cbErrorAct->Items()->Add(t);
    chbSaveLog = NewControl<TCheckBox>(this, gbReplace, L"chbSaveLog", 8, 117, 200, 19, L"Save Log File");
    cbFile = NewControl<TEdit>(this, gbReplace, L"cbFile", 8, 143, 170, 21);
    btnBrowse = NewControl<TButton>(this, gbReplace, L"btnBrowse", 182, 142, 30, 23, L"...");
    gbReplace->Hide();
    Label6 = NewControl<TLabel>(this, pnlPage2, L"Label6", kMargin, 12, 100, 15, L"Process Log:");
    ReplaceProgressBar = NewControl<TProgressBar>(this, pnlPage2, L"ReplaceProgressBar", 110, 10, 400, 16);
    // The bar counts in thousandths, whatever the number of columns to replace.
    ReplaceProgressBar->SetRange(0, 1000);
    btnStop = NewControl<TButton>(this, pnlPage2, L"btnStop", 520, 6, kButtonW, kButtonH, L"Stop");
    logMemo = NewControl<TRichEdit>(this, pnlPage2, L"logMemo", kMargin, 38, 300, 300);
    logMemo->FReadOnly = true;
    logMemo->FScrollBars = TMemo::ssVertical;
    btnNext->OnClick = [this](TObject*) {
        if (FPage == 0)
            DoSearch();
        else if (FPage == 1)
            DoReplace(L"");
    };
    // Saving a script goes through the same DoReplace as the replace itself, with the chosen name
    // as its script file.
    btnSaveScript->OnClick = [this](TObject*) {
        if (!FCompleted) return;
        TSaveDialog dlg(nullptr);
        dlg.FTitle = L"Save Replace Script";
        dlg.FDefaultExt = L"sql";
        dlg.FFilter = L"SQL Files (*.sql)|*.sql|All files (*.*)|*.*";
        if (dlg.Execute()) DoReplace(dlg.FFileName);
    };
    btnBrowse->OnClick = [this](TObject*) {
        std::wstring name = cbFile->GetText();
        if (!ChooseLogFile(name)) return;
        cbFile->SetCaption(name);
        chbSaveLog->SetChecked(true);
    };
    // Just a flag: the replace looks at it after each time it has handled the window's messages.
    btnStop->OnClick = [this](TObject*) { FReplaceStop = true; };
    btnBack->OnClick = [this](TObject*) {
        StopThreads(FThreads, FBreak);
        FJob.reset();
        SetPage(0);
    };
    btnClose->OnClick = [this](TObject*) { Close(); };
    chbReplace->OnClick = [this](TObject*) {
        for (TControl* c : std::initializer_list<TControl*>{lblReplaceWith, cbReplaceText, chbReplaceWhole})
            c->SetEnabled(chbReplace->Checked());
    };
    cbSearchType->OnSelect = [this](TObject*) {
        // Only a text can be replaced in part, and only a text search chooses its column types.
        const bool str = ::SendMessageW(cbSearchType->Handle(), CB_GETCURSEL, 0, 0) <= 0;
        if (!str) chbReplaceWhole->SetChecked(false);
        chbReplaceWhole->SetEnabled(str && chbReplace->Checked());
        gbColumnTypes->SetVisible(str);
    };
    chbAllTypes->OnClick = [this](TObject*) {
        for (TCheckBox* c : {chbString, chbNumber, chbDate, chbBinary}) c->SetEnabled(!chbAllTypes->Checked());
    };
    chbSearchViews->OnClick = [this](TObject*) {
        objTree->SetObjTypes(chbSearchViews->Checked() ? ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView)
                                                       : ObjBit(otTable));
    };
    // A table the fetch limit cut off is silver in the results, also without a matching row read.
    tvRes->OnNodeTextColor = [](TTreeNode* node, COLORREF& c) {
        auto* n = node ? static_cast<TResNode*>(node->Data) : nullptr;
        auto* t = n ? dynamic_cast<TDataScanObj*>(n->obj) : nullptr;
        if (!t || t->isLoaded) return false;
        c = RGB(192, 192, 192);
        return true;
    };
    chbRegExpr->OnClick = [this](TObject*) {
        const bool re = chbRegExpr->Checked();
        // A regular expression is matched by a direct scan and without the case option, so both
        // are set and locked. Clearing the box unlocks them but does not bring back their earlier
        // ticks.
        if (re) {
            chbDirectScan->SetChecked(true);
            chbIgnoreCase->SetChecked(false);
        }
        chbDirectScan->SetEnabled(!re);
        chbIgnoreCase->SetEnabled(!re);
    };
    tvRes->OnChange = [this](TObject*) {
        TTreeNode* sel = tvRes->Selected();
        auto* n = sel ? static_cast<TResNode*>(sel->Data) : nullptr;
        // A node above the tables has no table object, and the null passed then hides the grid.
        ShowTable(n ? dynamic_cast<TDataScanObj*>(n->obj) : nullptr);
    };
    OnResize = [this](TObject*) { Layout(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        // This runs inside DoReplace, which is handling messages between two columns. Closing now
        // would take the form away beneath it, so the close is refused and remembered in
        // FCloseAfter.
        if (FReplacing) {
            // The replace stops at its next column and closes the window then.
            FReplaceStop = true;
            FCloseAfter = true;
            a = caNone;
            return;
        }
        StopThreads(FThreads, FBreak);
        FJob.reset();
        CloseForm(a);
    };
    FSink = std::make_unique<TWndScanSink>(Handle());
    InitForm(&gDataSearch, L"Multi-Server Data Search and Replace", 0);
    ::SendMessageW(cbSearchType->Handle(), CB_SETCURSEL, 0, 0);
    ::SendMessageW(cbFetchLimit->Handle(), CB_SETCURSEL, 3, 0); // 10000
    chbAllTypes->OnClick(this);
    ::SendMessageW(cbErrorAct->Handle(), CB_SETCURSEL, 0, 0);
    ::SendMessageW(cbErrorAct->Handle(), CB_SETDROPPEDWIDTH, 190, 0);
    chbReplace->OnClick(this);
    SetPage(0);
}

TBaseForm::TToolInfo TfmDataSearch::GetToolInfo() {
    TToolInfo t;
    t.cmd = cmdDataSearch;
    return t;
}

// The workers end first. ShowTable(nullptr) then returns the grid's rows to their table before the
// grid is destroyed.
TfmDataSearch::~TfmDataSearch() {
    StopThreads(FThreads, FBreak);
    FChecks.reset();
    ShowTable(nullptr);
    if (FTblPan) DestroyPaneWindow(FTblPan);
}

void TfmDataSearch::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    LayoutButtonBar(pnlButtons, btnBack, btnNext, btnClose, w, h);
    const int ph = h - kBarH;
    for (TPanel* p : {pnlPage0, pnlPage1, pnlPage2}) p->SetBounds(0, 0, w, ph);
    objTree->SetBounds(420, kMargin, std::max(100, w - 420 - kMargin), std::max(50, ph - 2 * kMargin));
    lblProgress->SetBounds(kMargin, 8, w - 2 * kMargin, 15);
    // In replace mode the replace options sit below the results tree.
    constexpr int gbH = 176;
    // With a page height of 480 in replace mode the tree is 480 - 30 - 8 - 184 = 258 high. The
    // group box then lies from 296 to 472, 8 pixels above the end of the page.
    const int treeH = std::max(50, ph - 30 - kMargin - (FReplaceMode ? gbH + kMargin : 0));
    tvRes->SetBounds(kMargin, 30, 220, treeH);
    gbReplace->SetBounds(kMargin, 30 + treeH + kMargin, 220, gbH);
    ReplaceProgressBar->SetBounds(110, 10, std::max(50, w - 110 - 2 * kMargin - kButtonW), 16);
    btnStop->SetBounds(w - kMargin - kButtonW, 6, kButtonW, kButtonH);
    logMemo->SetBounds(kMargin, 38, w - 2 * kMargin, std::max(50, ph - 38 - kMargin));
    pnlTable->SetBounds(236, 30, std::max(50, w - 236 - kMargin), std::max(50, ph - 30 - kMargin));
    // The grid is made when the first table is shown, so early layouts have none to size.
    if (FTblPan) {
        FTblPan->site->SetBounds(0, 0, pnlTable->ClientWidth(), pnlTable->ClientHeight());
        FTblPan->OnResize();
    }
}

void TfmDataSearch::SetPage(int p) {
    FPage = p;
    pnlPage0->SetVisible(p == 0);
    pnlPage1->SetVisible(p == 1);
    pnlPage2->SetVisible(p == 2);
    Layout();
    UpdateButtons();
}

// While a replace runs the window still receives clicks, so Next, Back and Save Script are
// disabled by FReplacing and Stop is enabled by it.
void TfmDataSearch::UpdateButtons() {
    const bool replace = FReplaceMode && FPage != 0;
    btnNext->SetCaption(replace ? L"Replace" : L"Search");
    btnNext->SetEnabled(FPage == 0 || (FReplaceMode && FPage == 1 && FCompleted && !FReplacing));
    btnBack->SetEnabled(FPage != 0 && !FReplacing);
    btnSaveScript->SetVisible(FReplaceMode && FPage == 1);
    btnSaveScript->SetEnabled(FCompleted && !FReplacing);
    btnStop->SetEnabled(FReplacing);
    gbReplace->SetVisible(FReplaceMode);
}

TDataSearchOptions TfmDataSearch::OptionsOfControls() const {
    TDataSearchOptions o;
    o.value = cbText->GetText();
    o.type = TDataSearchType(std::max<LRESULT>(0, ::SendMessageW(cbSearchType->Handle(), CB_GETCURSEL, 0, 0)));
    o.regExpr = chbRegExpr->Checked();
    o.wholeValue = chbWholeValue->Checked();
    o.directScan = chbDirectScan->Checked();
    o.ignoreCase = chbIgnoreCase->Checked();
    // All Types overrides the single boxes and also takes in kinds that have no box of their own.
    if (chbAllTypes->Checked()) {
        o.colTypes =
            ObjBit(odtStr) | ObjBit(odtNum) | ObjBit(odtDate) | ObjBit(odtRaw) | ObjBit(odtRecord) | ObjBit(odtLast);
    } else {
        o.colTypes = 0;
        const std::pair<const TCheckBox*, TObjType> boxes[] = {
            {chbString, odtStr}, {chbNumber, odtNum}, {chbDate, odtDate}, {chbBinary, odtRaw}};
        for (const auto& [box, t] : boxes)
            if (box->Checked()) o.colTypes |= ObjBit(t);
    }
    // In the order of the captions of cbFetchLimit, with 0 for Unlimited. Index 3 is 10000, which
    // is also the value used without a valid selection.
    static constexpr int kLimits[] = {0, 1000, 5000, 10000, 50000, 100000, 500000, 1000000};
    const LRESULT li = ::SendMessageW(cbFetchLimit->Handle(), CB_GETCURSEL, 0, 0);
    o.fetchLimit = li >= 0 && li < LRESULT(std::size(kLimits)) ? kLimits[li] : 10000;
    return o;
}

void TfmDataSearch::DoSearch() {
    StopThreads(FThreads, FBreak);
    // The grid may hold rows of a table in FObjs, so they go back before those objects are
    // destroyed further down.
    ShowTable(nullptr);
    FOpt = OptionsOfControls();
    std::wstring err;
    // Checked before the results are cleared, so refused criteria leave the page and the result
    // tree as they are.
    if (!PrepareDataSearch(FOpt, FRegExpr, err)) {
        ShowBox(err, Caption());
        return;
    }
    FCompleted = false;
    FBreak = false;
    // Kept for the whole run: the layout, the check boxes and the replace go by this field and not
    // by the check box on the first page.
    FReplaceMode = chbReplace->Checked();
    FRes.Clear();
    FRes.checkBoxes = FReplaceMode;
    tvRes->Clear();
    FObjs.clear();
    SetPage(1);
    FJob = ListRun(cmdDataSearch, L"Search data (multi-server)", Handle());
    lblProgress->SetCaption(L"Prepare object list...");
    const auto& conns = objTree->tree->DbModel().Connections();
    const auto by = PicksByConnection(*objTree);
    for (size_t c = 0; c < by.size(); ++c) {
        if (by[c].empty()) continue;
        auto th = std::make_unique<TDataScanThread>(*FSink, FOpt, &FBreak);
        for (const auto& p : by[c]) {
            auto o = std::make_unique<TDataScanObj>();
            o->connCaption = conns[c].caption;
            std::vector<TDataColumn> cols;
            // The steps build on each other and stop at the first failure: find the object, read
            // its columns, choose what to search. A table that fails one of them is not counted in
            // the total.
            if (!ResolveScanObject(*o, *p.am, p.name, ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView)) ||
                !CatalogColumns(*p.am, o->database, o->schema, o->name, o->type, cols) ||
                !SetupDataScanObj(*o, cols, FOpt))
                continue;
            th->Add(o.get());
            FObjs.push_back(std::move(o));
        }
        FThreads.push_back(std::move(th));
    }
    FTotal = int(FObjs.size());
    FDone = 0;
    lblProgress->SetCaption(L"Start search threads...");
    // As in the code search, a run without objects would get no message to end it.
    if (FTotal == 0) {
        FThreads.clear();
        SearchFinished();
        return;
    }
    for (auto& t : FThreads) t->Start();
}

void TfmDataSearch::SearchFinished() {
    FCompleted = true;
    int found = 0, ignored = 0;
    for (auto& o : FObjs) {
        // Goes by the matches in the rows. A table listed just because the fetch limit cut it off,
        // with no hit, does not count as found.
        if (o->analyzed && o->hits > 0) ++found;
        if (!o->analyzed) ++ignored;
    }
    lblProgress->SetCaption(SummaryText(found, ignored));
    FJob.reset();
    UpdateButtons();
    // Unlike the pages, this panel shows its caption, so the text is visible while no grid covers
    // it.
    pnlTable->SetCaption(found > 0
                             ? L"Search operation complete. Click an object in the tree to see the data."
                             : L"No data found for the specified search criteria. Change the criteria and try again.");
}

// A table's rows have one owner at a time: the scan object, or the grid while it shows them. Each
// call first returns the rows of the table shown before, so showing the same table twice works and
// a null argument just takes the grid down.
void TfmDataSearch::ShowTable(TDataScanObj* t) {
    // The grid hands the shown table's rows back before it takes the next.
    if (FTblPan && FShown) FShown->td = std::move(FTblPan->tbl);
    FShown = nullptr;
    // A listed table may have no rows to show; the grid is hidden for it as for null.
    if (!t || !t->td) {
        if (FTblPan) FTblPan->site->SetVisible(false);
        return;
    }
    std::unique_ptr<TTableData> td = std::move(t->td);
    if (!FTblPan) {
        FTblPan = CreateTablePan(std::move(td), pnlTable->Handle());
        if (!FTblPan) return;
        // Set once, when the grid is made. They work on FShown and so serve each table shown
        // later.
        FTblPan->OnDrawCell = [this](TPanNode* n, TPaintCanvas& cv, const wchar_t* text, bool, int col, int row,
                                     bool& defaultDraw) {
            TableDrawCell(n, cv, text ? text : L"", col, row, defaultDraw);
        };
        FTblPan->OnMouseDown = [this](TPanNode* n, int col, int row, int x, int, bool& handled) {
            TableMouseDown(n, col, row, x, handled);
        };
    } else {
        FTblPan->SetTbl(std::move(td));
        FTblPan->site->SetVisible(true);
    }
    FShown = t;
    // Every matching cell shows its first occurrence in the grid's match colour.
    FTblPan->fndRes.clear();
    TTableData& tb = *FTblPan->Table();
    std::vector<std::pair<int, int>> fnd;
    // Grid coordinates start at 1 after the header row and the leading column, and so does the
    // text position. A match of length 3 at offset 4 in data column 0, row 2 is stored as {1, 3,
    // 5, 3}.
    for (int r = 0; r < tb.RowsCnt(); ++r)
        for (int c = 0; c < tb.ColsCnt(); ++c)
            if (FindMatches(FOpt, FRegExpr.get(), tb.GetCell(c, r), fnd) > 0)
                FTblPan->fndRes.push_back({c + 1, r + 1, fnd[0].first + 1, fnd[0].second});
    // In replace mode the searched columns make room for their check boxes.
    if (FReplaceMode) {
        // Entry 0 of tblCols is not a data column, so data column c is at c + 1. Columns that were
        // not searched have no box and keep their width.
        for (int c = 0; c < tb.ColsCnt() && c + 1 < int(FTblPan->tblCols.size()); ++c)
            if (t->FindCol(tb.cols[size_t(c)].colName)) FTblPan->tblCols[size_t(c + 1)].width += kCheckRoom;
        // The cells keep their own rectangles, which must be computed again after the widths have
        // changed.
        for (int i = 0; i < FTblPan->RowNodes(); ++i)
            for (int k = 0; k < FTblPan->RowNode(i)->KidCount(); ++k) FTblPan->RowNode(i)->Kid(k)->AdjustRect();
    }
    Layout();
    FTblPan->Repaint();
}

namespace {

TPixmap MakeGridCheck(bool checked) {
    TPixmap p(13, 13, clWhite);
    for (int i = 0; i < 13; ++i) {
        p.SetPixel(i, 0, clGray);
        p.SetPixel(i, 12, clGray);
        p.SetPixel(0, i, clGray);
        p.SetPixel(12, i, clGray);
    }
    if (checked)
        for (int i = 0; i < 7; ++i) { // a tick two pixels thick: down to (5, 9), then up to (9, 3)
            // For i = 0 to 6 y is 6, 7, 8, 7, 5, 4, 2, the division rounding down. Each step is
            // two pixels high, so the tick reaches down to (5, 9) and ends at (9, 2) and (9, 3).
            const int x = 3 + i, y = i <= 2 ? 6 + i : 8 - (i - 2) * 3 / 2;
            p.Fill(x, y, 1, 2, clBlack);
        }
    return p;
}

// The grid's check boxes: included (ticked) or left out of the replace.
const TPixmap& GridCheck(bool checked) {
    static const TPixmap boxes[2] = {MakeGridCheck(false), MakeGridCheck(true)};
    return boxes[checked ? 1 : 0];
}

} // namespace

// Draws the header boxes and the matching cells in replace mode. Elsewhere it returns with
// defaultDraw unchanged, and the grid draws the cell itself. Row 0 is the header, and data cells
// count from 1.
void TfmDataSearch::TableDrawCell(TPanNode* sender, TPaintCanvas& cv, const std::wstring& text, int col, int row,
                                  bool& defaultDraw) {
    if (!FReplaceMode || !FShown || !FTblPan || !FTblPan->Table() || col < 1) return;
    TTableData& tb = *FTblPan->Table();
    if (col > tb.ColsCnt() || row > tb.RowsCnt()) return;
    const TRect r = sender->Rect2();
    // Centres the 13 pixel box: a cell 21 high puts it 4 pixels down. A cell lower than the box
    // keeps it at the top edge.
    const int boxTop = r.top + std::max(0, (r.bottom - r.top - 13) / 2);
    TDataScanObj::TCol* c = FShown->FindCol(tb.cols[size_t(col - 1)].colName);
    constexpr std::uint32_t flags = dtSingleLine | dtNoPrefix | dtEndEllipsis;
    if (row == 0) {
        if (!c) return;
        defaultDraw = false;
        cv.FillRect({r.left - 1, r.top, r.right + 1, r.bottom});
        cv.Draw(r.left + 1, boxTop, GridCheck(!c->excluded));
        TRect tr{r.left + 1 + kCheckRoom, r.top + 1, r.right - 2, r.bottom};
        // The header text is drawn without a background, and the setting is put back for the cells
        // drawn after it.
        cv.brushClear = true;
        cv.DrawText(tr, text, flags);
        cv.brushClear = false;
        return;
    }
    std::vector<std::pair<int, int>> fnd;
    const std::wstring cell = tb.GetCell(col - 1, row - 1);
    // The same test as in TableMouseDown, so a box is drawn exactly where a click can toggle it.
    if (FindMatches(FOpt, FRegExpr.get(), cell, fnd) == 0) return;
    defaultDraw = false;
    const TColor bg = MatchCellBackground(cv.brushColor, FTblPan->clr.row1, FTblPan->clr.row2);
    cv.brushColor = bg;
    cv.FillRect({r.left - 1, r.top, r.right + 1, r.bottom});
    // A cell is left out when it was unticked itself or when its whole column is excluded.
    const bool off = FShown->IsUnchecked(col - 1, row - 1) || (c && c->excluded);
    cv.Draw(r.left + 1, boxTop, GridCheck(!off));
    const TRect tr{r.left + 1 + kCheckRoom, r.top + 1, r.right - 1, r.bottom};
    const std::vector<TCellPiece> pieces = CellPieces(cell, fnd);
    int x = tr.left + 2;
    const bool numeric = col < int(FTblPan->tblCols.size()) && FTblPan->tblCols[size_t(col)].typ == odtNum;
    // Numbers are aligned right if they fit. Between 100 and 160, a text 40 wide starts at 120,
    // while one 90 wide stays at 102 so that its first digits can be read.
    if (numeric) {
        const int w = cv.TextExtent(cell).x;
        if (w <= tr.right - tr.left) x = tr.right - w;
    }
    // Each piece starts where the one before it ended, matches in their own colours. Drawing stops
    // at the first piece beyond the right edge.
    for (const TCellPiece& p : pieces) {
        if (p.text.empty()) continue;
        if (x >= tr.right) break;
        TRect pr{x, tr.top, tr.right, tr.bottom};
        cv.fontColor = p.hit ? clRed : clBlack;
        cv.brushColor = p.hit ? MatchPieceBackground(bg) : bg;
        cv.DrawText(pr, p.text, flags);
        x += cv.TextExtent(p.text).x;
    }
}

void TfmDataSearch::TableMouseDown(TPanNode* sender, int col, int row, int x, bool& handled) {
    if (!FReplaceMode || !FShown || !FTblPan || !FTblPan->Table() || col < 1) return;
    TTableData& tb = *FTblPan->Table();
    if (col > tb.ColsCnt() || row > tb.RowsCnt()) return;
    // The node's position does not include the scrolling. With left = 300 and an offset of 120 the
    // cell appears at 180, and its box answers to x from 180 to 197.
    const int left = sender->left - (sender->canScroll && sender->pan ? sender->pan->offs.x : 0);
    // A click beside the box stays unhandled, so the grid treats it as usual.
    if (x < left || x - left >= kCheckRoom) return;
    if (row == 0) {
        TDataScanObj::TCol* c = FShown->FindCol(tb.cols[size_t(col - 1)].colName);
        // A column that was not searched has no box in its header.
        if (!c) return;
        c->excluded = !c->excluded;
        FShown->ClearCol(col - 1);
        handled = true;
    } else {
        std::vector<std::pair<int, int>> fnd;
        if (FindMatches(FOpt, FRegExpr.get(), tb.GetCell(col - 1, row - 1), fnd) == 0) return;
        FShown->ToggleCheck(col - 1, row - 1);
        handled = true;
    }
    FTblPan->Repaint();
}

// Runs the replace on the window's thread and returns when it has ended. The window stays usable
// because needBreak handles its messages between columns. The result is false when the replace
// could not begin, else what Run returned.
bool TfmDataSearch::DoReplace(const std::wstring& fileName) {
    // FReplacing also bars a second replace from being started by a message that the running one
    // handles.
    if (!FCompleted || !FReplaceMode || FReplacing) return false;
    TDataReplaceOptions ro;
    ro.replaceText = cbReplaceText->GetText();
    ro.replaceWhole = chbReplaceWhole->Checked();
    // Without a selection the -1 becomes 0, the first choice in the list.
    ro.onError = TDataErrorAction(std::clamp<LRESULT>(::SendMessageW(cbErrorAct->Handle(), CB_GETCURSEL, 0, 0), 0, 4));
    ro.scriptFile = fileName;
    // Uses the options and the expression kept from the search, not the controls, which may have
    // changed since the results were made.
    TDataReplace rep(FOpt, FRegExpr.get(), ro);
    std::wstring err;
    if (!rep.Validate(err)) {
        ShowBox(err, Caption());
        cbReplaceText->SetFocus();
        cbReplaceText->SelectAll();
        return false;
    }
    // The grid hands back the rows it shows: the replace reads every checked table's rows.
    TDataScanObj* shown = FShown;
    ShowTable(nullptr);
    std::vector<TDataScanObj*> tables;
    int total = 0;
    for (TScanObject* o : FRes.CheckedObjects())
        if (auto* t = dynamic_cast<TDataScanObj*>(o)) {
            tables.push_back(t);
            // The progress counts columns: a table with 5 columns, 2 of them excluded, adds 3
            // steps.
            for (const auto& c : t->cols) total += c.excluded ? 0 : 1;
        }
    FReplacing = true;
    FReplaceStop = false;
    SetPage(2);
    logMemo->Lines()->Clear();
    ReplaceProgressBar->SetPosition(0);
    FJob = ListRun(cmdDataSearch, L"Replace data (multi-server)", Handle());
    int step = 0;
    rep.onLog = [this](const std::wstring& text, int kind) { AppendScanLog(*logMemo, text, kind); };
    // Once a column: the window handles its messages (Stop, the job list's Cancel, Close).
    rep.needBreak = [&] {
        PumpWindowMessages();
        // Tested after the messages were handled, so a click on Stop that was waiting takes effect
        // before the next column.
        if (!FReplaceStop) {
            ++step;
            // The third of 8 columns gives 3 * 1000 / 8 = 375. The limit covers more calls than
            // counted columns, and the test of total avoids a division by zero.
            ReplaceProgressBar->SetPosition(total > 0 ? std::min(1000, step * 1000 / total) : 0);
            if (FJob) FJob->Progress(step, total);
        }
        return FReplaceStop;
    };
    const bool ok = rep.Run(tables);
    ReplaceProgressBar->SetPosition(1000);
    // Cleared before the buttons are updated and before WM_CLOSE is posted below, as the close
    // handler refuses while it is set.
    FReplacing = false;
    FJob.reset();
    UpdateButtons();
    if (!rep.lastError.empty()) ShowBox(rep.lastError, Caption());
    const std::wstring logFile = TrimStr(cbFile->GetText());
    if (chbSaveLog->Checked() && !logFile.empty()) {
        if (!SaveFileWhole(logFile, EncodeUtf8(logMemo->Lines()->Text())).empty())
            ShowBox(L"Can not create file " + logFile, Caption());
    }
    // A window about to close does not fill its grid again.
    if (shown && !FCloseAfter) ShowTable(shown);
    // Posted and not called, because this method is still running on the form; the message is
    // handled after it has returned.
    if (FCloseAfter) ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return ok;
}

void TfmDataSearch::SelectResult(TScanObject* obj) {
    if (SelectViewNode(tvRes, obj)) ShowTable(dynamic_cast<TDataScanObj*>(obj));
}

// Works like the code window's handler, with one page that scans: the replace reports through its
// own callbacks and not through these messages.
void TfmDataSearch::WndProc(TMessage& m) {
    if (m.Msg == WM_APP_SCANPROGRESS) {
        auto* obj = reinterpret_cast<TScanObject*>(m.WParam);
        if (obj) {
            ++FDone;
            // INT_MAX marks a table that is to be listed without a number of rows. It shows as 0
            // rows in the text, but being above 0 it still gets a node.
            const int rows = m.LParam == INT_MAX ? 0 : int(m.LParam);
            lblProgress->SetCaption(L"Scanning object " + obj->objName() + L" (" + std::to_wstring(FDone) + L"/" +
                                    std::to_wstring(FTotal) + L") ... " + CountNoun(rows, L"row") + L" found.");
            if (m.LParam > 0) AddResultNode(tvRes, FRes, obj);
        } else {
            FDone += int(m.LParam);
        }
        if (FJob) FJob->Progress(FDone, FTotal);
        if (FDone >= FTotal && !FCompleted) SearchFinished();
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_APP_CANCELJOB) { // Cancel in the process's job list
        // Both flags are set, so the same cancel ends whichever is running, the search or the
        // replace.
        FBreak = true;
        FReplaceStop = true;
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_APP_SCANMESSAGE) {
        const auto* line = reinterpret_cast<const TScanLine*>(m.WParam);
        // A report from within a table: LParam is the number of rows read so far. The table is not
        // finished yet, so it is shown as number FDone + 1.
        if (line && line->obj)
            lblProgress->SetCaption(L"Scan object " + line->obj->objName() + L" (" + std::to_wstring(FDone + 1) + L"/" +
                                    std::to_wstring(FTotal) + L") ... " + std::to_wstring(m.LParam) +
                                    L" rows processed.");
        m.Result = 0;
        return;
    }
    if (!ShowScanError(*this, m)) TBaseForm::WndProc(m);
}

TfmDataSearch* OpenDataSearch() { return static_cast<TfmDataSearch*>(gDataSearch); }

TfmDataSearch* ShowDataSearch(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx) {
    return ShowSearchForm<TfmDataSearch>(gDataSearch, std::move(conns), ctxConn, ctx);
}

} // namespace qv
