/*
 * Runs a window that edits one database model through three diagrams sharing a panel, with tabs
 * choosing which is visible. The model lives in dbModel, built by MakeModel on the panel's host
 * and filled by Load; FDiagObj points into it at the current diagram, and must be cleared or set
 * again whenever the model is replaced. Menu commands go through CurrentDesigner and CurrentView,
 * which start from that pointer. Edits come back as window messages in WndProc, which sets the
 * modified flag that AskSave later tests. Load and Save do not ask about unsaved changes
 * themselves: the callers run AskSave first.
 */
#include "modeler/win/DiagEditor.h"

#include <algorithm>
#include <filesystem>

#include "assist/cache/AssistUnit.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "modeler/DatabaseModelEx.h"
#include "modeler/DiagramEx.h"
#include "modeler/win/DiagramHostWin.h"
#include "ui/diagram/win/DiagramExport.h"
#include "ui/diagram/win/DiagramView.h"
#include "ui/vcl/win/ComCtrls.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/Menus.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

namespace {

// Each window's number, for the name of its unsaved model.
int gToolCounter = 0;

const wchar_t* const kModelFilter = L"Quorvane Database Model (*.dbmodel)|*.dbmodel";
const wchar_t* const kPictureFilter =
    L"PNG image (*.png)|*.png|JPEG image (*.jpg)|*.jpg|GIF image (*.gif)|*.gif|Bitmap (*.bmp)|*.bmp|"
    L"Enhanced metafile (*.emf)|*.emf|PDF document (*.pdf)|*.pdf";
// Indexed by tab page, and the page index is also the index into dbModel->diagrams, so the order
// here must match the model's order of diagrams.
const wchar_t* const kTabCaptions[] = {L"Entity Relationship", L"Data Access Dependencies", L"Data Flow"};
// The caption's diagram words; each ends in a blank, so two blanks stand before the dash.
const wchar_t* const kKindWords[] = {L"Schema ER Diagram ", L"Data Access & Interfaces Diagram ",
                                     L"Data Flow Diagram "};

} // namespace

QV_IMPLEMENT_CLASS(TfmDiagramEditor);
void TfmDiagramEditor::DefineProps(TClassBuilder<TfmDiagramEditor>&) {}

// The order matters: the host needs the panel, and MakeModel needs the host, the tabs and the
// loaded themes, so it comes last. WndProc can already run once the handle exists, which is why it
// tests dbModel before using it.
TfmDiagramEditor::TfmDiagramEditor(TComponent* owner) : TBaseForm(owner) {
    InitModelerWin();
    FToolID = ++gToolCounter;
    SetName(L"fmDiagramEditor" + std::to_wstring(FToolID));
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(1000);
    SetClientHeight(680);
    tabs = NewControl<TPageControl>(this, this, L"tabs", 0, 0, 1000, 26);
    tabs->SetAlign(alTop);
    for (int i = 0; i < 3; ++i) {
        auto* ts = new TTabSheet(this);
        ts->SetName(L"tsDiagram" + std::to_wstring(i));
        ts->SetPageControl(tabs);
        ts->SetCaption(kTabCaptions[i]);
    }
    pnlDiagram = NewControl<TPanel>(this, this, L"pnlDiagram", 0, 26, 1000, 654);
    pnlDiagram->FBevelOuter = bvNone;
    pnlDiagram->FShowCaption = false;
    pnlDiagram->SetAlign(alClient);
    // SetCurrentDiagram moves the tab only when its index differs, so a change that began at the
    // tabs does not set them again.
    tabs->OnChange = [this](TObject*) { SetCurrentDiagram(tabs->ActivePageIndex()); };
    host = std::make_unique<TDiagramHostWin>(pnlDiagram);
    themes.Load(DiagramThemesFile());
    if (!themes.LoadError.empty()) ShowWarning(themes.LoadError);
    BuildMenu();
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    InitForm(nullptr, L"", bfSaveState);
    MakeModel();
}

TfmDiagramEditor::~TfmDiagramEditor() {
    // The diagram views are children of the panel and owned by their controls: the model goes
    // before the panel does.
    FDiagObj = nullptr;
    // Left to member destruction, themes would go first, being declared after dbModel, while the
    // designers still hold the pointer to it that MakeModel gave them.
    dbModel.reset();
}

void TfmDiagramEditor::MakeModel() {
    FDiagObj = nullptr;
    // The explicit reset destroys the old model before the new one is built on the same host; the
    // assignment alone would have both alive at once. FDiagObj is cleared beforehand so that
    // nothing reaches a dying diagram through it.
    dbModel.reset();
    dbModel = std::make_unique<TDatabaseModelEx>(host.get());
    dbModel->dbType = dbType;
    for (int i = 0; i < 3; ++i) dbModel->Designer(i)->SetThemeMng(&themes);
    // All three designers get the theme manager, but just the first two are given a theme by name
    // here.
    for (int i = 0; i < 2; ++i) dbModel->Designer(i)->SetTheme(L"Default");
    SetCurrentDiagram(std::max(0, tabs->ActivePageIndex()));
}

void TfmDiagramEditor::BuildMenu() {
    mnuMain = new TMainMenu(this);
    mnuMain->SetName(L"mnuMain");
    // Adds one entry under parent. The handler keeps its own copy of run, because the parameter is
    // gone by the time the user clicks; separators and top-level menus pass nullptr and get no
    // handler.
    auto item = [&](TMenuItem* parent, const std::wstring& caption, TShortCut sc, std::function<void()> run) {
        auto* mi = new TMenuItem(mnuMain);
        mi->FCaption = caption;
        mi->FShortCut = sc;
        if (run) mi->OnClick = [run](TObject*) { run(); };
        parent->Add(mi);
        return mi;
    };
    TMenuItem* file = item(mnuMain->Items(), L"&File", 0, nullptr);
    item(file, L"&New Model", 0, [this] { NewModel(); });
    item(file, L"&Open...", scCtrl + 'O', [this] {
        // The save question comes before the file dialog. Answering No and then cancelling the
        // dialog leaves the model in place, still marked modified.
        if (!AskSave()) return;
        TOpenDialog dlg(nullptr);
        dlg.FTitle = L"Open Database Model";
        dlg.FFilter = kModelFilter;
        dlg.FDefaultExt = L"dbmodel";
        if (dlg.Execute()) Load(dlg.FFileName);
    });
    item(file, L"-", 0, nullptr);
    item(file, L"&Save", scCtrl + 'S', [this] { SaveModel(); });
    item(file, L"Save &As...", 0, [this] { SaveModelAs(); });
    item(file, L"&Export...", 0, [this] {
        TSaveDialog dlg(nullptr);
        dlg.FTitle = L"Export Diagram";
        dlg.FFilter = kPictureFilter;
        dlg.FDefaultExt = L"png";
        dlg.FOptions.Include(ofOverwritePrompt);
        if (dlg.Execute()) ExportPicture(dlg.FFileName);
    });
    item(file, L"-", 0, nullptr);
    item(file, L"&Close", 0, [this] { Close(); });
    TMenuItem* edit = item(mnuMain->Items(), L"&Edit", 0, nullptr);
    item(edit, L"Automatic &Layout", 0, [this] { AutoLayout(); });
    item(edit, L"-", 0, nullptr);
    item(edit, L"Select &All", scCtrl + 'A', [this] {
        if (TatDiagramEx* d = CurrentDesigner()) d->SelectAll();
    });
    TMenuItem* view = item(mnuMain->Items(), L"&View", 0, nullptr);
    item(view, L"Zoom &In", scCtrl + VK_ADD, [this] { ZoomIn(); });
    item(view, L"Zoom &Out", scCtrl + VK_SUBTRACT, [this] { ZoomOut(); });
    item(view, L"&Fit to Screen", 0, [this] {
        if (TDiagramView* v = CurrentView()) v->ZoomToFit();
    });
    SetMenu(mnuMain);
}

TatDiagramEx* TfmDiagramEditor::CurrentDesigner() const { return TatDiagramEx::GetDiagram(FDiagObj); }

TDiagramView* TfmDiagramEditor::CurrentView() const {
    TatDiagramEx* d = CurrentDesigner();
    return d ? DiagramViewOf(*d) : nullptr;
}

// An index outside the model's diagrams, such as -1 for no active page, is ignored and the current
// diagram stays.
void TfmDiagramEditor::SetCurrentDiagram(int index) {
    if (!dbModel || index < 0 || index >= int(dbModel->diagrams.size())) return;
    if (tabs->ActivePageIndex() != index) tabs->SetActivePageIndex(index);
    // Must precede CurrentView and UpdateCaption below, which both read FDiagObj.
    FDiagObj = dbModel->diagrams[std::size_t(index)].get();
    for (int i = 0; i < int(dbModel->diagrams.size()); ++i)
        if (TDiagramView* v = DiagramViewOf(*dbModel->Designer(i))) v->SetVisible(i == index);
    if (TDiagramView* v = CurrentView()) {
        v->UpdateScrollBars();
        v->Invalidate();
    }
    UpdateCaption();
}

// The number belongs to the window, not the model: in the window numbered 2, each unsaved model is
// "Unnamed2.dbmodel", also after New Model.
std::wstring TfmDiagramEditor::ModelDisplayName() const {
    if (dbModel && !dbModel->FileName().empty()) return dbModel->FileName();
    return L"Unnamed" + std::to_wstring(FToolID) + L".dbmodel";
}

void TfmDiagramEditor::UpdateCaption() {
    std::wstring kind = L"No Diagram";
    // The range test guards the array index; a null diagram or a type outside it keeps "No
    // Diagram".
    if (FDiagObj && FDiagObj->diagramType >= dmdPhysical && FDiagObj->diagramType <= dmdConceptual)
        kind = kKindWords[FDiagObj->diagramType];
    SetCaption(L"Database Model - " + kind + L" - [" + ModelDisplayName() + L"]");
}

// Replaces the content without asking. After an EModelFileError it carries on, so that the type,
// scroll bars, current diagram and caption match whatever the model now holds, and shows the error
// after that.
bool TfmDiagramEditor::Load(const std::wstring& AFileName) {
    std::wstring error;
    try {
        dbModel->Load(AFileName);
    } catch (const EModelFileError& e) {
        error = ExceptionText(e);
    }
    // The window takes over the file's database kind, so a later New Model starts with that kind
    // too.
    dbType = dbModel->dbType;
    for (int i = 0; i < 3; ++i)
        if (TDiagramView* v = DiagramViewOf(*dbModel->Designer(i))) v->UpdateScrollBars();
    SetCurrentDiagram(std::max(0, tabs->ActivePageIndex()));
    // A bound file name is the test of a whole load; without it the modified flag is left as it
    // stands.
    const bool whole = !dbModel->FileName().empty();
    if (whole) dbModel->modified = false;
    if (!error.empty()) ShowError(error);
    // Warnings go to the log and do not change the result.
    for (const std::wstring& w : dbModel->LoadWarnings) Trace(AFileName + L": " + w, 1);
    return whole;
}

bool TfmDiagramEditor::Save(const std::wstring& AFileName) {
    try {
        dbModel->Save(AFileName);
    } catch (const EModelFileError& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    // The name may be new after Save As, and the caption shows it.
    UpdateCaption();
    return true;
}

bool TfmDiagramEditor::SaveModel() {
    if (dbModel->FileName().empty()) return SaveModelAs();
    return Save(dbModel->FileName());
}

bool TfmDiagramEditor::SaveModelAs() {
    TSaveDialog dlg(nullptr);
    dlg.FTitle = L"Save Database Model";
    dlg.FFilter = kModelFilter;
    dlg.FDefaultExt = L"dbmodel";
    dlg.FOptions.Include(ofOverwritePrompt);
    if (dbModel->FileName().empty()) {
        dlg.FInitialDir = GetUserVerDir();
        dlg.FFileName = ModelDisplayName();
    } else {
        // A bound model offers its own place again: C:\m\shop.dbmodel gives the folder C:\m and
        // the name shop.dbmodel.
        const std::filesystem::path p(dbModel->FileName());
        dlg.FInitialDir = p.parent_path().wstring();
        dlg.FFileName = p.filename().wstring();
    }
    // Cancelling the dialog returns false without calling Save.
    return dlg.Execute() && Save(dlg.FFileName);
}

bool TfmDiagramEditor::AskSave() {
    if (!dbModel || !dbModel->modified) return true;
    switch (MessageDlg(L"Would you like to save changes in current model?", mtConfirmation, mbYesNoCancel)) {
        case mrYes:
            // Yes lets the caller go on only if the save succeeds; a cancelled Save As or a failed
            // write counts as a refusal, so the changes are not dropped.
            return SaveModel();
        case mrNo:
            return true;
        default:
            return false;
    }
}

bool TfmDiagramEditor::NewModel() {
    if (!AskSave()) return false;
    MakeModel();
    return true;
}

bool TfmDiagramEditor::CloseQuery() {
    // With noPrompt set the question is skipped, but the base class can still refuse the close.
    if (!noPrompt && !AskSave()) return false;
    return TBaseForm::CloseQuery();
}

void TfmDiagramEditor::AutoLayout() {
    TatDiagramEx* d = CurrentDesigner();
    if (!d) return;
    d->AutoLayoutDBDiagram({10, 10}, 0, false);
    if (TDiagramView* v = CurrentView()) {
        v->UpdateScrollBars();
        v->Invalidate();
    }
}

void TfmDiagramEditor::ZoomIn() {
    // Steps by 25 up to a ceiling of 1000, so 990 becomes 1000 rather than 1015.
    if (TatDiagramEx* d = CurrentDesigner()) d->SetZoom(std::min(1000, d->Zoom() + 25));
    if (TDiagramView* v = CurrentView()) v->UpdateScrollBars();
}

void TfmDiagramEditor::ZoomOut() {
    // Stops at 10: from 30 the step would give 5, so 10 is set. Zooming in again then gives 35,
    // not 30.
    if (TatDiagramEx* d = CurrentDesigner()) d->SetZoom(std::max(10, d->Zoom() - 25));
    if (TDiagramView* v = CurrentView()) v->UpdateScrollBars();
}

bool TfmDiagramEditor::ExportPicture(const std::wstring& path) {
    TatDiagramEx* d = CurrentDesigner();
    if (!d) return false;
    // Just EDiagramExport is turned into a message and false; other exceptions pass on to the
    // caller.
    try {
        ExportDiagramToFile(*d, path);
    } catch (const EDiagramExport& e) {
        ShowError(e.Message());
        return false;
    }
    return true;
}

TBaseForm::TToolInfo TfmDiagramEditor::GetToolInfo() {
    return {cmdDatabaseModel, L"", dbModel ? dbModel->FileName() : std::wstring()};
}

void TfmDiagramEditor::WndProc(TMessage& m) {
    if (m.Msg == WM_APP_DIAGRAMOPEN) {
        // A block that links to another diagram of the model: that diagram becomes current.
        for (int i = 0; dbModel && i < int(dbModel->diagrams.size()); ++i)
            if (dbModel->diagrams[std::size_t(i)].get() == reinterpret_cast<TdmDiagram*>(m.WParam)) {
                // WParam is merely compared with the model's own diagrams, never dereferenced. A
                // pointer that matches none falls through to the base class with Result untouched.
                SetCurrentDiagram(i);
                m.Result = 1;
                return;
            }
    }
    if (m.Msg == WM_APP_DIAGRAMCHANGED && m.WParam == 3 && dbModel) {
        // A block's object was edited: the two model diagrams follow the model.
        dbModel->modified = true;
        // There is no return after this loop, so the base class sees the message as well.
        for (int i = 0; i < 2; ++i)
            if (TatDiagramEx* d = dbModel->Designer(i)) d->ModelChanged();
    }
    TBaseForm::WndProc(m);
}

TfmDiagramEditor* ShowDiagramEditor(TAssistManager* am) {
    auto* f = new TfmDiagramEditor(nullptr);
    if (am && am->pref) {
        // The constructor has already built a model of the default kind, so both copies are set:
        // the window's for later New Model calls, the model's for the one now open.
        f->dbType = am->pref->dbType;
        f->Model()->dbType = f->dbType;
    }
    f->Show();
    return f;
}

} // namespace qv
