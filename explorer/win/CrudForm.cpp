/*
 * Runs the code generator wizard, a form with an Objects, a Variables and a Log page. Prepare
 * clones the caller's manager and loads the generators that fit its DBMS; picking one fills the
 * first page, and UpdateState then derives captions and enabled buttons from the active page.
 * ExecuteClick drives both ways forward: it either opens the Variables page or reads the entries,
 * collects the ticked objects and calls RunBulkGenerator. The run works on the form's own thread
 * and reaches the form through TCrudSite, which logs, moves the progress bar and dispatches
 * messages so that Stop can set the shared stop flag.
 */
#include "explorer/win/CrudForm.h"

#include <commctrl.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>

#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "exec/worker/ProcessList.h"
#include "ui/vcl/win/LogFileDialog.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/vcl/win/Dialogs.h"

namespace qv {

namespace {

// The form shown last, not owned here: a form frees itself on close, and its destructor clears
// this pointer if it still refers to that form.
TfmCRUD* gCrud = nullptr;
constexpr int kW = 560, kH = 500;

// Kinds without a case of their own are written in black.
COLORREF LogColor(TBulkLog c) {
    switch (c) {
        case TBulkLog::Blue:
            return RGB(0, 0, 0xFF);
        case TBulkLog::Green:
            return RGB(0, 0x80, 0);
        case TBulkLog::Red:
            return RGB(0xFF, 0, 0);
        case TBulkLog::Purple:
            return RGB(0x80, 0, 0x80);
        default:
            return RGB(0, 0, 0);
    }
}

// A whole decimal number (blanks around it allowed); fallback for anything else.
long long WholeNumber(const std::wstring& s, long long fallback) {
    const wchar_t* b = s.c_str();
    wchar_t* e = nullptr;
    errno = 0;
    const long long v = std::wcstoll(b, &e, 10);
    // No digits at all leaves e at b, and a number too large for 64 bits sets ERANGE, which is why
    // errno is cleared before the call.
    if (e == b || errno == ERANGE) return fallback;
    while (*e == L' ' || *e == L'\t') ++e;
    // Text left after the trailing blanks rejects the whole string: "12 " gives 12, while "12x"
    // gives the fallback.
    return *e ? fallback : v;
}

bool ListChecked(TListView* lv, int i) { return ListView_GetCheckState(lv->Handle(), i) != 0; }
void SetListChecked(TListView* lv, int i, bool on) { ListView_SetCheckState(lv->Handle(), i, on); }

} // namespace

// One hook for the whole process, made on first use and empty until someone assigns it. While it
// is empty, Expand returns false without touching its output.
TBulkExpander& BulkExpander() {
    static TBulkExpander e;
    return e;
}

// What a run asks of the wizard: the cloned manager's connection and catalogue, the target's
// snippet engine, the log page and the progress.
class TCrudSite : public TBulkSite {
public:
    explicit TCrudSite(TfmCRUD& f) : f_(f) {}
    TDBManager& Db() override { return *f_.am->dbm; }
    std::wstring CurrentDb() override { return f_.am->GetCtxName(1); }
    bool ChangeDb(const std::wstring& db) override { return f_.am->changeDb(db, false, false); }
    bool Expand(const std::wstring& body, const std::vector<std::wstring>& names,
                const std::function<std::wstring(size_t)>& value, std::wstring& out) override {
        if (!BulkExpander()) return false;
        return BulkExpander()(f_.trgWnd, body, names, value, out);
    }
    std::wstring ObjectDdl(const TBulkObject& o) override {
        TAssistData ad;
        // The name is looked up among objects of every kind, and an object that is not found gives
        // an empty text. The error text of GetObjectDDL is not passed on, so the caller sees only
        // the returned DDL.
        if (!f_.am->InitAssistData(ad) || !f_.am->FindObject(o.qualName, ad, ~TObjSet{0}, 3)) return {};
        std::wstring err;
        return f_.am->GetObjectDDL(ad, &err, false, false, 0);
    }
    void Log(const std::wstring& text, TBulkLog c) override { f_.Log(text, c); }
    // The run occupies the thread that owns the form, so the waiting messages are handled here.
    // Without that, neither a click on Stop nor a repaint would get through. Returning true tells
    // the run that a stop was asked for.
    bool Step(int done, int total) override {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        // The upper end is at least 1, so a total of 0 does not give the bar an empty range.
        f_.pbProgress->SetRange(0, std::max(1, total));
        f_.pbProgress->SetPosition(done);
        return f_.stop;
    }
    void Advanced(int done, int total) override {
        f_.pbProgress->SetRange(0, std::max(1, total));
        f_.pbProgress->SetPosition(done);
        if (job) job->Progress(done, total);
    }
    TListedJob* job = nullptr; // the run's entry in the process's job list

private:
    TfmCRUD& f_;
};

QV_IMPLEMENT_CLASS(TfmCRUD);
void TfmCRUD::DefineProps(TClassBuilder<TfmCRUD>&) {}

TfmCRUD::TfmCRUD(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmCRUD");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    // The window is made before the controls, so each control gets its handle as it is created.
    // The header style change on lvObjs below depends on that.
    HandleNeeded();
    SetClientWidth(kW);
    SetClientHeight(kH);
    pcMain = NewControl<TPageControl>(this, this, L"pcMain", 8, 8, kW - 16, kH - 52);
    pcMain->SetAnchors({akLeft, akTop, akRight, akBottom});
    auto page = [&](TTabSheet*& ts, const wchar_t* name, const wchar_t* caption) {
        ts = new TTabSheet(this);
        ts->SetName(name);
        ts->SetPageControl(pcMain);
        ts->SetCaption(caption);
    };
    // The order of these three calls sets the page indexes that UpdateState and ExecuteClick test:
    // 0 for Objects, 1 for Variables, 2 for Log.
    page(tsObjects, L"tsObjects", L"Objects");
    page(tabVars, L"tabVars", L"Variables");
    page(tsLog, L"tsLog", L"Log");
    // The usable area inside a page, after the margins, the tab row and the buttons: 560 - 16 - 10
    // = 534 wide and 500 - 52 - 30 = 418 high. The snippet list is then 418 - 68 - 112 = 238 high
    // and ends at 306, just above the options group at 314.
    const int pageW = kW - 16 - 10, pageH = kH - 52 - 30, half = 250;
    NewControl<TLabel>(this, tsObjects, L"lblWork", 6, 8, 100, 15, L"Code Generator:");
    cbWork = NewControl<TComboBox>(this, tsObjects, L"cbWork", 6, 24, half - 12, 21);
    cbWork->SetStyle(csDropDownList);
    NewControl<TLabel>(this, tsObjects, L"lblObjs", 6, 52, 100, 15, L"Code Snippets:");
    lvObjs = NewControl<TListView>(this, tsObjects, L"lvObjs", 6, 68, half - 12, pageH - 68 - 112);
    lvObjs->FShowColumnHeaders = false;
    if (HWND h = lvObjs->Handle()) // made with its parent already: the header goes here
        ::SetWindowLongPtrW(h, GWL_STYLE, ::GetWindowLongPtrW(h, GWL_STYLE) | LVS_NOCOLUMNHEADER);
    lvObjs->AddColumn(L"", half - 40);
    gbOptions = NewControl<TGroupBox>(this, tsObjects, L"gbOptions", 6, pageH - 104, half - 12, 98, L"Options");
    chbSaveLog = NewControl<TCheckBox>(this, gbOptions, L"chbSaveLog", 8, 18, 150, 17, L"Save Log File");
    cbFile = NewControl<TComboBox>(this, gbOptions, L"cbFile", 8, 37, half - 60, 21);
    btnBrowse = NewControl<TButton>(this, gbOptions, L"btnBrowse", half - 48, 36, 24, 23, L"...");
    chbErrorStop = NewControl<TCheckBox>(this, gbOptions, L"chbErrorStop", 8, 62, 110, 17, L"Abort on Error");
    chbFilePerObject =
        NewControl<TCheckBox>(this, gbOptions, L"chbFilePerObject", 120, 62, 110, 17, L"File per Object");
    fmSelObjs = NewControl<TfrmDBTree>(this, tsObjects, L"fmSelObjs", half, 8, pageW - half - 6, pageH - 14);
    fmSelObjs->SetAnchors({akLeft, akTop, akRight, akBottom});
    NewControl<TLabel>(this, tsLog, L"lblLog", 6, 8, 100, 15, L"Process Log:");
    pbProgress = NewControl<TProgressBar>(this, tsLog, L"pbProgress", 6, 26, pageW - 100, 18);
    btnStop = NewControl<TButton>(this, tsLog, L"btnStop", pageW - 86, 22, 75, 25, L"Stop");
    reLog = NewControl<TRichEdit>(this, tsLog, L"reLog", 6, 52, pageW - 18, pageH - 64);
    reLog->SetAnchors({akLeft, akTop, akRight, akBottom});
    btnBack = NewControl<TButton>(this, this, L"btnBack", kW - 340, kH - 38, 75, 25, L"Back");
    btnNext = NewControl<TButton>(this, this, L"btnNext", kW - 258, kH - 38, 75, 25, L"Next");
    btnSave = NewControl<TButton>(this, this, L"btnSave", kW - 176, kH - 38, 85, 25, L"Save Script...");
    btnClose = NewControl<TButton>(this, this, L"btnClose", kW - 83, kH - 38, 75, 25, L"Close");
    for (TControl* b : {static_cast<TControl*>(btnBack), static_cast<TControl*>(btnNext),
                        static_cast<TControl*>(btnSave), static_cast<TControl*>(btnClose)})
        b->SetAnchors({akRight, akBottom});
    cbWork->OnChange = [this](TObject*) { cbWorkChange(); };
    // The file name and its browse button can be used only while logging is ticked; cbWorkChange
    // applies the same rule after loading a generator.
    chbSaveLog->OnClick = [this](TObject*) {
        cbFile->SetEnabled(chbSaveLog->Checked());
        btnBrowse->SetEnabled(chbSaveLog->Checked());
    };
    btnBrowse->OnClick = [this](TObject*) {
        std::wstring name = cbFile->GetText();
        if (ChooseLogFile(name)) SetLogFile(name);
    };
    btnNext->OnClick = [this](TObject*) { ExecuteClick(false); };
    btnSave->OnClick = [this](TObject*) { ExecuteClick(true); };
    btnBack->OnClick = [this](TObject*) { BackClick(); };
    // Only sets the flag. The run learns of it from the next Step, so the work in progress is not
    // cut off in the middle.
    btnStop->OnClick = [this](TObject*) { stop = true; };
    btnClose->OnClick = [this](TObject*) {
        stop = true;
        Close();
    };
    fmSelObjs->tree->OnChange = [this](TObject*) { UpdateState(); };
    // If a run executed anything, the target window is told to refresh its cache, provided it
    // still exists. The message is sent, so it is handled before the form goes. The action is set
    // last and so overrides whatever CloseForm chose, and the form is freed.
    OnClose = [this](TObject*, TCloseAction& a) {
        CloseForm(a);
        if (updCache && trgWnd && ::IsWindow(trgWnd)) ::SendMessageW(trgWnd, WM_COMMAND, cmdRefreshCache, 0);
        a = caFree;
    };
}

TfmCRUD::~TfmCRUD() {
    // A newer form may have taken over the pointer, and closing an older one must not clear it.
    if (gCrud == this) gCrud = nullptr;
}

TfmCRUD* OpenCRUDForm() { return gCrud; }

// The result points into gens_, so it is valid until Prepare loads that list again. It is null
// when no entry is selected.
const TBulkGenerator* TfmCRUD::Generator() const {
    const int i = cbWork->ItemIndex();
    return i >= 0 && size_t(i) < gens_.size() ? &gens_[size_t(i)].gen : nullptr;
}

// Returns false before anything is cloned if no generator fits the DBMS, and the caller then
// deletes the form. The order below matters: the tree must be initialised on the clone before
// objects can be ticked in it, and cbWorkChange needs the chosen index.
bool TfmCRUD::Prepare(TAssistManager& src, const TPrefGroup* bulks, HWND target, const std::wstring& objects,
                      int genIndex) {
    const TDbType kind = src.dbm ? src.dbm->dbType : src.pref->dbType;
    gens_ = BulkGeneratorsFor(bulks, kind);
    if (gens_.empty()) return false;
    int chosen = 0;
    for (size_t i = 0; i < gens_.size(); ++i) {
        cbWork->Items()->Add(gens_[i].gen.name);
        // genIndex is compared with the index stored in the entry, not with its place in the
        // filtered list. If none matches, the first generator is chosen.
        if (gens_[i].index == genIndex) chosen = int(i);
    }
    // The form keeps a manager of its own, so the database switches in ExecuteClick are made on
    // this clone.
    am = src.Clone(false);
    trgWnd = target;
    fmSelObjs->tree->DbModel().SetShowSystem(false);
    fmSelObjs->tree->SetCheckBoxes(true);
    fmSelObjs->tree->Init(nullptr, am.get(), dtkDBObjects);
    if (!objects.empty()) fmSelObjs->tree->SelectObjects(objects, true);
    cbWork->SetItemIndex(chosen);
    cbWorkChange();
    return true;
}

// Loads the first page from the chosen generator's settings, replacing ticks and options set by
// hand for the one before.
void TfmCRUD::cbWorkChange() {
    const TBulkGenerator* g = Generator();
    lvObjs->ClearItems();
    if (!g) return;
    ListView_SetExtendedListViewStyle(lvObjs->Handle(), LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    for (size_t i = 0; i < g->templates.size(); ++i) {
        const TBulkTemplate& t = g->templates[i];
        lvObjs->AddItem(t.enabled ? t.caption : t.caption + L" (disabled)");
        // A disabled template marked as used is ticked here for a moment, and UpdateState at the
        // end of this method unticks it again. An enabled one with usage 0 starts ticked even if
        // it is not marked as used.
        SetListChecked(lvObjs, int(i), t.used || (t.enabled && t.usageMode == 0));
    }
    chbErrorStop->SetChecked(g->stopOnError);
    chbSaveLog->SetChecked(g->saveLog);
    fmSelObjs->SetObjTypes(g->objTypes);
    if (!g->objFilter.empty()) fmSelObjs->cbFilter->SetCaption(g->objFilter);
    fmSelObjs->pnlTop->SetVisible(g->changeFilter);
    // A variable whose values come from a query runs in one database: the picks stay in one.
    fmSelObjs->tree->DbModel().SetSingleDatabase(g->SingleDatabase());
    // Comes after saveLog has been applied, because a log file name that is not empty ticks the
    // box itself. The two lines below then read the final state: saveLog off with a file name set
    // ends with the box ticked and the name field enabled.
    SetLogFile(g->logFile);
    cbFile->SetEnabled(chbSaveLog->Checked());
    btnBrowse->SetEnabled(chbSaveLog->Checked());
    // The inputs on the Variables page belong to the previous generator, so the page must be built
    // anew before it is shown.
    varsBuilt_ = false;
    UpdateState();
}

void TfmCRUD::SetLogFile(const std::wstring& name) {
    if (name.empty()) {
        cbFile->SetCaption(L"");
        return;
    }
    // A new name goes to the top of the list, and one already there is not added twice.
    if (cbFile->Items()->IndexOf(name) < 0) cbFile->Items()->Insert(0, name);
    cbFile->SetCaption(name);
    chbSaveLog->SetChecked(true);
}

// Has to be called after every change of page, generator, object or template, since it works out
// all the buttons and the caption from the current state and remembers nothing.
void TfmCRUD::UpdateState() {
    const TBulkGenerator* g = Generator();
    const int page = pcMain->ActivePageIndex();
    // Templates of usage 0 stay ticked, disabled ones unticked, whatever the click did.
    bool anyTemplate = false;
    // The list can hold fewer rows than the generator has templates, so both counts limit the
    // loop; without a generator it does not run at all.
    for (size_t i = 0; g && i < g->templates.size() && int(i) < lvObjs->ItemCount(); ++i) {
        const TBulkTemplate& t = g->templates[i];
        if (!t.enabled && ListChecked(lvObjs, int(i))) SetListChecked(lvObjs, int(i), false);
        if (t.enabled && t.usageMode == 0 && !ListChecked(lvObjs, int(i))) SetListChecked(lvObjs, int(i), true);
        anyTemplate = anyTemplate || ListChecked(lvObjs, int(i));
    }
    // On the first page a generator with variables offers Next and no Save, because its values
    // have not been entered yet. Without variables the same button already reads Execute.
    const bool withVars = g && !g->vars.empty() && page == 0;
    // The Variables page counts as ready without looking at the ticks again. The first page needs
    // at least one ticked object and one ticked template.
    const bool ready = page == 1 || (!fmSelObjs->tree->GetSelectedObjects(false).empty() && anyTemplate);
    btnNext->SetCaption(withVars ? L"Next" : L"Execute");
    btnNext->SetEnabled(ready && page != 2);
    btnSave->SetEnabled(ready && !withVars && page != 2);
    btnBack->SetEnabled(page != 0);
    const int steps = g && !g->vars.empty() ? 3 : 2;
    // With variables, pages 0, 1 and 2 are steps 1, 2 and 3. Without them the Variables page is
    // skipped, so the Log page, index 2, is step 2 of 2.
    const int n = steps == 3 ? page + 1 : (page == 0 ? 1 : 2);
    SetCaption(L"SQL Code Generator - Step " + std::to_wstring(n) + L" of " + std::to_wstring(steps) + L" (" +
               (am ? am->GetConnName() : std::wstring()) + L")");
}

// Builds one label and one input per variable, top to bottom, with y as the running position. A
// page already built is kept, so entries survive a return to it unless varsBuilt_ was reset.
void TfmCRUD::BuildVariablesPage() {
    if (varsBuilt_) return;
    // The inputs are deleted through their own list, which is then emptied so that no dead pointer
    // is left in it. What remains on the page is the labels, and deleting each one takes it off
    // the page, which ends the loop below.
    for (TWinControl* c : inputs_) delete c;
    inputs_.clear();
    while (tabVars->ControlCount() > 0) delete tabVars->Controls(0);
    const TBulkGenerator* g = Generator();
    int y = 8;
    const int w = kW - 16 - 10 - 16;
    for (size_t i = 0; g && i < g->vars.size(); ++i) {
        const TBulkVariable& v = g->vars[i];
        NewControl<TLabel>(this, tabVars, L"", 8, y, w, 15, v.Label().c_str());
        y += 19;
        std::wstring err;
        // The default may depend on the database, so it is resolved on the connection, and its
        // plain text serves if there is none. An error is shown, but the input is still created so
        // that a value can be typed.
        const std::wstring value = am && am->dbm ? BulkResolve(*am->dbm, v, v.defValue, &err) : v.defValue;
        if (!err.empty()) ShowError(err);
        std::vector<std::wstring> items;
        if (v.editType == veDropDown || v.editType == veDropDownList || v.editType == veOptions) {
            const std::wstring list = am && am->dbm ? BulkResolve(*am->dbm, v, v.values, nullptr) : v.values;
            // Splits the list at either line-end character and drops empty pieces, so CR LF does
            // not give a blank item. For "A\r\nB" the pieces are "A" from 0 to 1, an empty one at
            // 2 that is skipped, and "B" from 3 to 4; b then becomes 5 and the loop ends.
            for (size_t b = 0; b <= list.size();) {
                size_t e = list.find_first_of(L"\r\n", b);
                if (e == std::wstring::npos) e = list.size();
                if (e > b) items.push_back(list.substr(b, e - b));
                b = e + 1;
            }
        }
        TWinControl* input = nullptr;
        switch (v.editType) {
            case veSimple:
            case veNumber: {
                auto* e = NewControl<TEdit>(this, tabVars, L"", 8, y, w, 21);
                std::wstring s = value;
                if (v.editType == veNumber) {
                    // Brings the default to a plain number first: "12 " becomes "12", and "abc"
                    // becomes "0". ES_NUMBER limits typing to digits but leaves text set from code
                    // alone, so a default of "-5" stays.
                    s = std::to_wstring(WholeNumber(value, 0));
                    ::SetWindowLongPtrW(e->Handle(), GWL_STYLE,
                                        ::GetWindowLongPtrW(e->Handle(), GWL_STYLE) | ES_NUMBER);
                }
                e->SetCaption(s);
                input = e;
                y += 25;
                break;
            }
            case veDropDown:
            case veDropDownList: {
                auto* c = NewControl<TComboBox>(this, tabVars, L"", 8, y, w, 21);
                if (v.editType == veDropDownList) c->SetStyle(csDropDownList);
                for (const std::wstring& s : items) c->Items()->Add(s);
                // An editable box shows the value even if the list lacks it. A fixed list can only
                // select an existing item, so an unknown value leaves nothing selected, and
                // ReadVariables then asks for a choice.
                if (v.editType == veDropDown)
                    c->SetCaption(value);
                else if (!value.empty())
                    c->SetItemIndex(c->Items()->IndexOf(value));
                input = c;
                y += 25;
                break;
            }
            case veOptions: {
                auto* lv =
                    NewControl<TListView>(this, tabVars, L"", 8, y, w, 10 + 17 * std::clamp(int(items.size()), 2, 10));
                lv->FShowColumnHeaders = false;
                lv->AddColumn(L"", w - 30);
                ListView_SetExtendedListViewStyle(lv->Handle(), LVS_EX_CHECKBOXES);
                // The value is a bit mask with item 0 in the lowest bit: 5 ticks the first and
                // third items. Items from the 64th on stay unticked, which keeps the shift within
                // the positive bits of a 64-bit number.
                const long long mask = WholeNumber(value, 0);
                for (size_t k = 0; k < items.size(); ++k) {
                    lv->AddItem(items[k]);
                    SetListChecked(lv, int(k), k < 63 && (mask >> k) & 1);
                }
                input = lv;
                // Four pixels more than the list's height, the same gap the 21-pixel inputs get
                // from their step of 25. Three items make a list 10 + 51 = 61 high and move y by
                // 65.
                y += 14 + 17 * std::clamp(int(items.size()), 2, 10);
                break;
            }
            default:
                throw std::runtime_error("Invalid variable type " + std::to_string(int(v.editType)));
        }
        // Ties the input to its variable, and ReadVariables uses the tag to find the variable and
        // the slot for its value.
        input->SetTag(std::intptr_t(i));
        inputs_.push_back(input);
        y += 8;
    }
    varsBuilt_ = true;
}

// Stops at the first value that is refused, shows why, moves the focus to that input and returns
// false; varValues is then only partly filled and must not be used for a run.
bool TfmCRUD::ReadVariables() {
    const TBulkGenerator* g = Generator();
    if (!g) return false;
    // One slot per variable, in the generator's order. A variable without an input keeps an empty
    // text.
    varValues.assign(g->vars.size(), std::wstring());
    for (TWinControl* input : inputs_) {
        const size_t i = size_t(input->Tag());
        if (i >= g->vars.size()) continue;
        const TBulkVariable& v = g->vars[i];
        std::wstring value;
        if (auto* lv = dynamic_cast<TListView*>(input)) {
            long long mask = 0;
            // The reverse of the mask read in BuildVariablesPage, with the same limit of 63 items:
            // ticks on the first and third give 1 + 4 = 5.
            for (int k = 0; k < lv->ItemCount() && k < 63; ++k)
                if (ListChecked(lv, k)) mask |= 1LL << k;
            value = std::to_wstring(mask);
        } else if (auto* c = dynamic_cast<TComboBox*>(input)) {
            if (v.editType == veDropDownList && c->ItemIndex() < 0) {
                ShowError(L"Value must be selected.");
                SetActiveControl(c);
                return false;
            }
            value = c->GetText();
        } else if (auto* e = dynamic_cast<TEdit*>(input)) {
            value = e->GetText();
        }
        if (am && am->dbm) {
            // An empty answer means the value is accepted; other text is the message to show.
            // Without a connection this check is skipped.
            const std::wstring err = BulkValidate(*am->dbm, v, value);
            if (!err.empty()) {
                ShowError(err);
                SetActiveControl(input);
                return false;
            }
        }
        varValues[i] = value;
    }
    return true;
}

// Turns the picks of the tree into the records the run works on, in the same order. A pick that
// cannot be resolved is not dropped but described from its name alone.
std::vector<TBulkObject> TfmCRUD::TickedObjects() {
    std::vector<TBulkObject> out;
    const TDbType kind = am->dbm ? am->dbm->dbType : am->pref->dbType;
    for (const TDbTreePick& pick : fmSelObjs->tree->DbModel().GetPickedObjects(false)) {
        const std::wstring& qn = pick.name;
        TBulkObject o;
        o.qualName = qn;
        TAssistData ad;
        // The ticked object itself: its name may hold ".", which the joined name cannot tell.
        const bool found = pick.obj ? am->FindObjContext(ad, pick.obj, true)
                                    : am->InitAssistData(ad) && am->FindObject(qn, ad, ~TObjSet{0}, 3);
        if (found && ad.pobj[3]) {
            o.database = ad.pobj[1] ? ad.pobj[1]->name() : std::wstring();
            o.schema = ad.pobj[2] ? ad.pobj[2]->name() : std::wstring();
            o.name = ad.pobj[3]->name();
            o.kind = ad.pobj[3]->OType();
            o.typeName = ad.pobj[3]->GetObjTypeName(kind);
            // The catalogue's id where its objects query gives one (0 for the kinds whose
            // catalogue has no object ids in the cache).
            if (ad.pobj[3]->raw) o.id = ad.pobj[3]->raw->objId;
            // PostgreSQL allows several functions with the same name, so the argument list is
            // needed to tell which one is meant.
            if (kind == dbPostgre && (o.kind == otFunc || o.kind == otProc)) o.proto = am->pgFunctionArgs(ad);
        } else {
            // Only the name is left to go by, so its parts are read from the right: "db.sch.t"
            // gives name t, schema sch and database db, and "t" gives just the name. Kind, type
            // name, id and arguments keep their defaults.
            TStringArr parts = SplitQualName(qn, true);
            o.name = parts.empty() ? qn : parts.back();
            if (parts.size() >= 2) o.schema = parts[parts.size() - 2];
            if (parts.size() >= 3) o.database = parts[parts.size() - 3];
        }
        // Done after both branches, so no database is passed on for a DBMS whose names have two
        // parts, wherever it came from.
        if (IsTwoPartNaming(kind)) o.database.clear();
        out.push_back(std::move(o));
    }
    return out;
}

// In the window the line break goes before each line except the first, so the log does not end in
// an empty line. In the file it follows each line.
void TfmCRUD::Log(const std::wstring& text, TBulkLog color) {
    const bool first = ::GetWindowTextLengthW(reLog->Handle()) == 0;
    reLog->AppendText((first ? L"" : L"\r\n") + text, LogColor(color));
    if (chbSaveLog->Checked() && !cbFile->GetText().empty()) {
        // Opened for each line and closed again, so the lines written so far are on disk while the
        // run goes on. Append mode keeps the text of earlier runs, and binary mode writes the line
        // ends as given. If the file cannot be opened, the line appears in the window alone.
        if (FILE* f = _wfopen(cbFile->GetText().c_str(), L"ab")) {
            const std::string s = EncodeUtf8(text + L"\r\n");
            fwrite(s.data(), 1, s.size(), f);
            fclose(f);
        }
    }
}

std::wstring TfmCRUD::LogText() const {
    // One character more than the length leaves room for the terminating null. GetWindowTextW
    // returns the count without it, and the resize cuts the text to that.
    std::wstring s(size_t(::GetWindowTextLengthW(reLog->Handle())) + 1, L'\0');
    s.resize(size_t(::GetWindowTextW(reLog->Handle(), s.data(), int(s.size()))));
    return s;
}

// Serves Next, Execute and Save Script. On the first page of a generator with variables it only
// moves to the Variables page; otherwise it runs. A scriptFile passed in skips the save dialog.
void TfmCRUD::ExecuteClick(bool asScript, const std::wstring& scriptFile) {
    const TBulkGenerator* g0 = Generator();
    if (!g0 || !am) return;
    // The single-database tree's database becomes current for the run and goes back after it.
    std::wstring switchedFrom;
    // Also needed when the click only opens the Variables page, because queries behind defaults
    // and lists are resolved there in the current database.
    if (g0->SingleDatabase() && !IsTwoPartNaming(g0->dbType)) {
        const auto& sel = fmSelObjs->tree->GetSelectedObjects(false);
        const std::wstring db = sel.empty() ? std::wstring() : DbNameOfQualName(sel.front());
        const std::wstring cur = am->GetCtxName(1);
        // The old name is remembered only if the switch was needed and worked, so the last line of
        // this method has nothing to restore in the other cases.
        if (!db.empty() && !EqualText(db, cur) && am->changeDb(db, false, false)) switchedFrom = cur;
    }
    if (!g0->vars.empty() && pcMain->ActivePageIndex() == 0) {
        BuildVariablesPage();
        pcMain->SetActivePage(tabVars);
    } else if (g0->vars.empty() || ReadVariables()) {
        // The run gets a copy carrying the current ticks, so the stored generator keeps its own
        // settings.
        TBulkGenerator g = *g0;
        for (size_t i = 0; i < g.templates.size() && int(i) < lvObjs->ItemCount(); ++i)
            g.templates[i].used = ListChecked(lvObjs, int(i));
        TBulkRunOptions opt;
        opt.asScript = asScript;
        opt.delim = am->pref ? am->pref->batchDelim : std::wstring();
        opt.abortOnError = chbErrorStop->Checked();
        opt.filePerObject = chbFilePerObject->Checked();
        opt.scriptFile = scriptFile;
        bool go = true;
        if (asScript && opt.scriptFile.empty()) {
            TSaveDialog dlg(nullptr);
            dlg.FTitle = L"Save Import Data Script";
            dlg.FDefaultExt = L"sql";
            dlg.FFilter = L"SQL Files (*.sql)|*.sql|All files (*.*)|*.*";
            // Cancelling the dialog leaves go false: nothing runs, the page stays, and only the
            // state update and the database switch back follow.
            go = dlg.Execute();
            opt.scriptFile = dlg.FFileName;
        }
        if (go) {
            // Step handles messages during the run, so these buttons would answer clicks in the
            // middle of it; Next, for one, would start a second run inside the first.
            for (TButton* b : {btnNext, btnSave, btnBack, btnClose}) b->SetEnabled(false);
            btnStop->SetEnabled(true);
            pcMain->SetActivePage(tsLog);
            // Cleared before each run, since a flag left over from an earlier Stop would end this
            // one at its first Step.
            stop = false;
            // Listed as a background job while it runs: the Task Manager shows it and its
            // Cancel stops it as the Stop button does.
            TListedJob job(cmdCodeGenerator, L"SQL code generate", reinterpret_cast<uintptr_t>(Handle()), &stop,
                           am->GetConnInfo(true, nullptr));
            TCrudSite site(*this);
            // The job is declared before the site, so it is destroyed after it and the pointer
            // stays valid for the whole run.
            site.job = &job;
            lastRun_ = RunBulkGenerator(site, g, TickedObjects(), varValues, opt);
            // Remembered across runs until the form closes. Saving a script executes nothing on
            // the server, so it does not ask for a cache refresh.
            if (!asScript && lastRun_.executed > 0) updCache = true;
            btnStop->SetEnabled(false);
            btnBack->SetEnabled(true);
            btnClose->SetEnabled(true);
        }
    }
    // The Log page is still active after a run, so this leaves Next and Save disabled, and Back is
    // the way to another run.
    UpdateState();
    if (!switchedFrom.empty()) am->changeDb(switchedFrom, false, false);
}

// Goes to the first page from either of the others. For a generator bound to one database the
// Variables page is rebuilt next time, because objects of another database may be picked and its
// queries would give other values. Otherwise the entries are kept.
void TfmCRUD::BackClick() {
    pcMain->SetActivePage(tsObjects);
    const TBulkGenerator* g = Generator();
    if (g && g->SingleDatabase()) varsBuilt_ = false;
    UpdateState();
}

TBaseForm::TToolInfo TfmCRUD::GetToolInfo() {
    TToolInfo i;
    i.cmd = cmdCodeGenerator;
    i.fileName = Generator() ? Generator()->name : std::wstring();
    i.connInfo = am ? am->GetConnName() : std::wstring();
    return i;
}

// Takes the generators from the preferences root. A manager without preferences or without a root
// passes null on as the group.
TfmCRUD* ShowCRUDForm(TAssistManager& am, HWND target, const std::wstring& objects, int genIndex) {
    auto* root = am.pref && am.pref->root ? static_cast<TPrefsRoot*>(am.pref->root) : nullptr;
    return ShowCRUDForm(am, root ? root->bulks.get() : nullptr, target, objects, genIndex);
}

// The caller does not own the result: the form frees itself when closed. Null means that no
// generator fits the DBMS, and the user has been told so.
TfmCRUD* ShowCRUDForm(TAssistManager& am, const TPrefGroup* bulks, HWND target, const std::wstring& objects,
                      int genIndex) {
    auto* f = new TfmCRUD(nullptr);
    f->InitForm(nullptr, L"", bfSaveState);
    if (!f->Prepare(am, bulks, target, objects, genIndex)) {
        delete f;
        ShowWarning(
            L"There are no code generation templates available in Quorvane Options for the current DBMS "
            L"type. Please define one or more templates and try again.");
        return nullptr;
    }
    // Set only once Prepare has succeeded, so OpenCRUDForm does not hand out a form that is about
    // to be deleted.
    gCrud = f;
    f->Show();
    return f;
}

} // namespace qv
