/*
 * Carries out the object tree's commands that need a window or a question: collecting statistics,
 * choosing a kind for a new object, dropping an object, and handing out generated SQL as clipboard
 * text or a new document. Both dialogs live the same way: the opener creates the form, InitForm
 * gets the address of a file-level pointer, OnClose only hides, and the opener reads the result
 * after ShowModal and then deletes the form. Statistics run on the window's own thread, so that
 * run pumps messages between steps, with running_ barring re-entry and closing and stop_ carrying
 * the user's wish to end it.
 */
#include "explorer/win/OEActions.h"

#include "assist/cache/AssistUnit.h"
#include "assist/cache/SchCmpTypes.h"
#include "exec/worker/ProcessList.h"
#include "explorer/DbTree.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

TBaseForm* gUpdateStat = nullptr;
TBaseForm* gNewObject = nullptr;

// With kH = 200 the log area is kH - 57 = 143 high. The progress panel starts at kH - 89 = 111 and
// is 32 high, so it ends exactly at 143; during progress the memo shrinks to kH - 93 = 107, which
// leaves a gap of 4.
constexpr int kW = 520, kH = 200; // the statistics dialog's client size

COLORREF LogColor(TStatLogKind k) {
    switch (k) {
        case slError:
        case slFailed:
        case slSummaryErr:
            return RGB(192, 0, 0);
        case slNotice:
            return RGB(128, 0, 128);
        case slOk:
            return RGB(0, 0, 192);
        case slSummaryOk:
            return RGB(0, 128, 0);
        default:
            return ::GetSysColor(COLOR_WINDOWTEXT);
    }
}

// Lets the dialog paint and its Stop button work while the statements run on this thread.
void PumpPending() {
    // Messages are dispatched from inside the caller, for each window of this thread, so handlers
    // of the same form can run before this returns. A caller must have its state set first, as
    // btnExecClick does with running_.
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
}

// A null typedQV means that the caller keeps no count. The length is in wchar_t units, line ends
// included.
void CountTyped(int32_t* typedQV, const std::wstring& text) {
    if (typedQV) *typedQV += static_cast<int32_t>(text.size());
}

} // namespace

// ---- TfrmUpdateStat

QV_IMPLEMENT_CLASS(TfrmUpdateStat);
void TfrmUpdateStat::DefineProps(TClassBuilder<TfrmUpdateStat>&) {}

TfrmUpdateStat::TfrmUpdateStat(TComponent* owner) : TBaseForm(owner) {
    SetName(L"frmUpdateStat");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(kW);
    SetClientHeight(kH);
    RadioGroup = NewControl<TGroupBox>(this, this, L"RadioGroup", 8, 8, kW - 16, kH - 57, L"Statement");
    // Shares its rectangle with RadioGroup. btnExecClick swaps which of the two is visible, so
    // their bounds must stay equal.
    pnlLog = NewControl<TPanel>(this, this, L"pnlLog", 8, 8, kW - 16, kH - 57);
    pnlLog->FBevelOuter = bvNone;
    pnlLog->FShowCaption = false;
    pnlLog->SetVisible(false);
    logMemo = NewControl<TRichEdit>(this, pnlLog, L"logMemo", 0, 0, kW - 16, kH - 57);
    logMemo->SetReadOnly(true);
    pnlProgress = NewControl<TPanel>(this, pnlLog, L"pnlProgress", 0, kH - 89, kW - 16, 32);
    pnlProgress->FBevelOuter = bvNone;
    pnlProgress->FShowCaption = false;
    pnlProgress->SetVisible(false);
    ProgressBar = NewControl<TProgressBar>(this, pnlProgress, L"ProgressBar", 0, 7, kW - 105, 18);
    btnStop = NewControl<TButton>(this, pnlProgress, L"btnStop", kW - 91, 4, 75, 25, L"Stop");
    btnExec = NewControl<TButton>(this, this, L"btnExec", kW - 164, kH - 37, 75, 25, L"Execute");
    btnExec->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", kW - 83, kH - 37, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    btnExec->OnClick = [this](TObject*) { btnExecClick(); };
    btnStop->OnClick = [this](TObject*) { btnStopClick(); };
    // The run writes to this form's controls and pumps messages, so a close request arriving in
    // the middle is refused until running_ is cleared.
    OnCloseQuery = [this](TObject*, bool& canClose) { canClose = !running_; };
    OnClose = [this](TObject*, TCloseAction& a) {
        CloseForm(a);
        a = caHide; // Execute reads the result, then frees the form
    };
}

TfrmUpdateStat::~TfrmUpdateStat() {
    if (gUpdateStat == this) gUpdateStat = nullptr;
}

bool TfrmUpdateStat::SuppotsDB(TDbType dbType) { return UpdateStatSupports(dbType); }

bool TfrmUpdateStat::Execute(TAssistManager* am, PAssistData ad) {
    // Level 2 of the request is the schema and level 3 the table. The schema must be there;
    // without a table the request is for the whole schema.
    if (!am || !am->pref || !ad || !ad->pobj[2]) return false;
    const TDbType k = am->pref->dbType;
    const bool schema = !ad->pobj[3];
    auto rows = UpdateStatRows(k);
    if (rows.empty()) return false;
    auto* f = new TfrmUpdateStat(nullptr);
    f->FAm = am;
    f->FAd = ad;
    // rows_ and choices are filled in the same order: btnExecClick uses the index of the checked
    // button as the index of the row.
    f->rows_ = rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::wstring name = L"rbChoice" + std::to_wstring(i);
        // The buttons stand 26 pixels apart from 22 down, so the third one (i = 2) is at 74.
        auto* rb = NewControl<TRadioButton>(f, f->RadioGroup, name.c_str(), 12, 22 + static_cast<int>(i) * 26, kW - 44,
                                            20, UpdateStatCaption(*rows[i], schema).c_str());
        f->choices.push_back(rb);
    }
    f->choices.front()->SetChecked(true);
    const std::wstring db = ad->pobj[1] ? ad->pobj[1]->name() : std::wstring();
    f->InitForm(&gUpdateStat, UpdateStatFormCaption(k, db, ad->pobj[2]->name(), schema ? L"" : ad->pobj[3]->name()),
                bfSaveState);
    f->SetActiveControl(f->btnExec);
    // mrOk can come from btnCancel only after btnExecClick has turned it into the Close button;
    // before that the button gives mrCancel.
    const bool ok = f->ShowModal() == mrOk;
    delete f;
    return ok;
}

void TfrmUpdateStat::Log(const std::wstring& text, TStatLogKind kind) {
    // Text of kind slTable is appended just as it comes; the other kinds get a line end here.
    logMemo->AppendText(kind == slTable ? text : text + L"\r\n", LogColor(kind));
}

std::wstring TfrmUpdateStat::LogText() const {
    const int n = ::GetWindowTextLengthW(logMemo->Handle());
    // The extra character takes the terminating null that GetWindowTextW writes; the resize below
    // cuts it off again.
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    ::GetWindowTextW(logMemo->Handle(), s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

void TfrmUpdateStat::btnExecClick() {
    if (running_ || !FAm || !FAd) return;
    std::size_t chosen = 0;
    // choices and rows_ match by index. If no button were checked, chosen would stay 0, the first
    // row.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i]->Checked()) chosen = i;
    RadioGroup->SetVisible(false);
    pnlLog->SetVisible(true);
    btnCancel->SetCaption(L"Close");
    // From here on closing with this button makes Execute return true, even if the run is stopped
    // halfway.
    btnCancel->FModalResult = mrOk;
    // Not enabled again afterwards: one dialog does one run, and its log stays on screen until it
    // is closed.
    btnExec->SetEnabled(false);
    btnCancel->SetEnabled(false);
    running_ = true;
    // Cleared before the first messages are pumped, so a stop request left from before the run
    // does not count, while one that arrives during the pumping does.
    stop_ = false;
    HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    PumpPending();
    // Listed as a job while it runs: the Task Manager's Cancel stops it as Stop does
    // (WM_APP_CANCELJOB to the dialog).
    TListedJob job(0, L"Update statistics", reinterpret_cast<uintptr_t>(Handle()), nullptr,
                   FAm->GetConnInfo(true, nullptr));
    RunUpdateStatistics(
        *FAm, *FAd, *rows_[chosen], [this](const std::wstring& s, TStatLogKind k) { Log(s, k); },
        [this, &job](int done, int total) {
            job.Progress(done, total);
            // Only a run of more than one step shows the bar and the Stop button. The memo is made
            // shorter at the same time, since the panel lies over its lower part.
            if (done == 0 && total > 1) {
                ProgressBar->SetRange(0, total);
                pnlProgress->SetVisible(true);
                logMemo->SetBounds(0, 0, kW - 16, kH - 93);
            }
            ProgressBar->SetPosition(done);
            // This is where a click on Stop or a cancel message gets in. It sets stop_, which
            // RunUpdateStatistics was given by address.
            PumpPending();
        },
        &stop_);
    ::SetCursor(old);
    // Must come after the run has returned and before the user can press Close, because
    // OnCloseQuery refuses while it is set.
    running_ = false;
    pnlProgress->SetVisible(false);
    logMemo->SetBounds(0, 0, kW - 16, kH - 57);
    btnCancel->SetEnabled(true);
    SetActiveControl(btnCancel);
}

void TfrmUpdateStat::WndProc(TMessage& m) {
    // Only sets the flag, so it does no harm when nothing runs: btnExecClick clears stop_ before
    // it starts.
    if (m.Msg == WM_APP_CANCELJOB) { // Cancel in the process's job list
        btnStopClick();
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

TfrmUpdateStat* OpenUpdateStatDialog() { return static_cast<TfrmUpdateStat*>(gUpdateStat); }

// ---- TfrmNewDBObject

QV_IMPLEMENT_CLASS(TfrmNewDBObject);
void TfrmNewDBObject::DefineProps(TClassBuilder<TfrmNewDBObject>&) {}

TfrmNewDBObject::TfrmNewDBObject(TComponent* owner) : TBaseForm(owner) {
    SetName(L"frmNewDBObject");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(300);
    SetClientHeight(320);
    ListView = NewControl<TListView>(this, this, L"ListView", 8, 8, 284, 263);
    ListView->FViewStyle = vsReport;
    ListView->FReadOnly = true;
    ListView->FRowSelect = true;
    ListView->AddColumn(L"Object type", 260);
    pnlBottom = NewControl<TPanel>(this, this, L"pnlBottom", 0, 279, 300, 41);
    pnlBottom->FBevelOuter = bvNone;
    pnlBottom->FShowCaption = false;
    btnOk = NewControl<TButton>(this, pnlBottom, L"btnOk", 136, 6, 75, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnClose = NewControl<TButton>(this, pnlBottom, L"btnClose", 217, 6, 75, 25, L"Cancel");
    btnClose->FCancel = true;
    btnClose->FModalResult = mrCancel;
    ListView->OnChange = [this](TObject*) { ListViewChange(); };
    ListView->OnDblClick = [this](TObject*) {
        // Goes through the button, so a double click ends the dialog with the same mrOk, and does
        // nothing while no row is selected.
        if (btnOk->Enabled()) btnOk->Click();
    };
    OnClose = [this](TObject*, TCloseAction& a) {
        CloseForm(a);
        a = caHide;
    };
}

void TfrmNewDBObject::ListViewChange() { btnOk->SetEnabled(ListView->Selected() != nullptr); }

TfrmNewDBObject* OpenNewDBObjectDialog() { return static_cast<TfrmNewDBObject*>(gNewObject); }

int OEChooseNewObject(const std::vector<std::wstring>& objectTypes, const std::wstring& preselect) {
    // A second chooser is refused while one is open. The caller sees the same -1 as for Cancel.
    if (objectTypes.empty() || gNewObject) return -1;
    auto* f = new TfrmNewDBObject(nullptr);
    f->InitForm(&gNewObject, L"New DB Object", bfSaveState);
    // Each type in its schema-compare picture; a type the compare does not know gets the plain
    // object page just before the table's pictures.
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
    f->ListView->SetSmallImages(SharedRes().ilSchCmpObj.Handle());
    for (const auto& t : objectTypes) f->ListView->AddItem(t)->ImageIndex = SchCmpTypeIndex(t) + kSchCmpObjImageBase;
    // Stays 0 when preselect is empty or matches nothing; with duplicates the first match wins.
    int first = 0;
    for (size_t i = 0; i < objectTypes.size(); ++i)
        if (!preselect.empty() && EqualText(objectTypes[i], preselect)) {
            first = int(i);
            break;
        }
    f->ListView->SetItemIndex(first);
    // Called directly so that the state of OK is right even if SetItemIndex raises no change
    // event.
    f->ListViewChange();
    f->SetActiveControl(f->ListView);
    int chosen = -1;
    if (f->ShowModal() == mrOk) chosen = f->ListView->ItemIndex();
    // This class has no destructor of its own that clears the pointer, so it is done here, before
    // the form goes.
    if (gNewObject == f) gNewObject = nullptr;
    delete f;
    return chosen;
}

// ---- Entry points

bool OECanDrop(const TDbTreeModel& model, PVirtualNode node, const TrfRulesPref* rules) {
    return OECanDropNode(model, node, rules);
}

bool OEDropNode(HWND target, TDbTreeModel& model, PVirtualNode node, int32_t* typedQV, const TrfRulesPref* rules) {
    const TDbTreeNode* d = node ? model.NodeData(node) : nullptr;
    TOEDropStatement s;
    if (d && d->nodeType == dbeObject && d->type == otExObject) {
        // An extended object: its type's template in the connection's rules, or a warning.
        std::wstring warning;
        s = OEExObjectDrop(model, node, warning);
        if (!warning.empty()) {
            ShowWarning(warning);
            return false;
        }
    } else {
        s = OEBuildDrop(model, node, rules);
    }
    TOEDropTarget t;
    // The target is looked up before the question is asked, so the user is not asked about a drop
    // that cannot be run.
    if (s.sql.empty() || !OEDropTargetOf(model, node, t)) return false;
    if (AskQuestion(s.question) != mb::IdYes) return false;
    // Counted once the user has said Yes and before the run, so a statement the server rejects
    // counts too.
    CountTyped(typedQV, s.sql);
    HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    std::wstring error;
    const bool ok = OERunDrop(model, t, s, error);
    ::SetCursor(old);
    if (!ok) ShowError(error);
    if (s.notifyTarget && target) ::PostMessageW(target, WM_APP + 282, 0, 0);
    return ok;
}

namespace {

// Fills ad for a schema or table node. A true result also promises that the node's manager and its
// pref are not null, which both callers below rely on.
bool StatRequest(const TDbTreeModel& model, PVirtualNode node, TAssistData& ad) {
    TAssistManager* am = model.NodeManager(node);
    const TDbTreeNode* d = model.NodeData(node);
    if (!am || !am->pref || !d || d->nodeType != dbeObject || !d->obj) return false;
    const TObjType t = d->obj->OType();
    if (t != otSchema && t != otTable) return false;
    return am->FindObjContext(ad, d->obj, true) && ad.pobj[2];
}

} // namespace

bool OECanUpdateStatistics(const TDbTreeModel& model, PVirtualNode node) {
    TAssistData ad;
    return StatRequest(model, node, ad) && TfrmUpdateStat::SuppotsDB(model.NodeManager(node)->pref->dbType);
}

bool OEUpdateStatistics(TDbTreeModel& model, PVirtualNode node) {
    // The dialog keeps a pointer to this local. That holds because Execute is modal and deletes
    // the form before it returns.
    TAssistData ad;
    if (!StatRequest(model, node, ad)) return false;
    return TfrmUpdateStat::Execute(model.NodeManager(node), &ad);
}

bool OECopySqlAs(TDbTreeModel& model, PVirtualNode node, int k, wchar_t addDelim, const TCopySqlPref* style,
                 int32_t* typedQV) {
    std::wstring text = OEGenerateForNode(model, node, k, addDelim);
    if (text.empty()) return false;
    // Counts the generated SQL itself, before style wraps or converts it.
    CountTyped(typedQV, text);
    if (style) text = style->Exec(text);
    return CopyTextToClipboard(text);
}

bool OEExecuteDocument(TDbTreeModel& model, PVirtualNode node, std::wstring& text, std::wstring& fileName,
                       int32_t* typedQV) {
    text = OEGenerateForNode(model, node, oskExecute, 0);
    // Cleared first, so that on false both outputs are empty and no earlier name is left behind.
    fileName.clear();
    if (text.empty()) return false;
    CountTyped(typedQV, text);
    const TDbTreeNode* d = model.NodeData(node);
    fileName = MakeStampedFileName(L"sql", d && d->obj ? d->obj->name() : std::wstring(L"call"));
    return true;
}

} // namespace qv
