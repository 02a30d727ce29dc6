#include "explorer/win/ExportDialog.h"

#include <commctrl.h>

#include <cstdio>
#include <filesystem>

#include "assist/cache/AssistExport.h"
#include "assist/cache/AssistUnit.h"
#include "db/sql/dbUtils.h"
#include "exec/export/win/CodePagesWin.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/win/MyShellApi.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

TfmExport* gExport = nullptr;

constexpr int kW = 480, kH = 470;

// The kinds the tree lists per command.
TObjSet ObjectKindsOf(int cmd) {
    if (cmd != cmdScriptDdl) return ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otSynonym);
    return ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otProc) | ObjBit(otFunc) | ObjBit(otTblFunc) |
           ObjBit(otSynonym) | ObjBit(otSequence) | ObjBit(otObjType) | ObjBit(otPackage) | ObjBit(otTrigger);
}

void FillCombo(TComboBox* cb, const std::vector<std::wstring>& items) {
    cb->Items()->Clear();
    for (const auto& s : items) cb->Items()->Add(s);
}

} // namespace

bool TDbKindCombo::DrawItem(const DRAWITEMSTRUCT& dis) {
    // The item's text, moved right of the picture of its kind (the items stand in TDbType order,
    // as the shared list's database pictures do).
    DRAWITEMSTRUCT text = dis;
    text.rcItem.left += 18;
    TComboBox::DrawItem(text);
    RECT pad{dis.rcItem.left, dis.rcItem.top, dis.rcItem.left + 18, dis.rcItem.bottom};
    ::FillRect(dis.hDC, &pad, ::GetSysColorBrush((dis.itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    HIMAGELIST images = SharedRes().ilSchCmpObj.Handle();
    if (images && dis.itemID != UINT(-1) && int(dis.itemID) < kDbTypeCount)
        ImageList_Draw(images, int(dis.itemID), dis.hDC, dis.rcItem.left + 1,
                       dis.rcItem.top + (dis.rcItem.bottom - dis.rcItem.top - 16) / 2, ILD_TRANSPARENT);
    return true;
}

QV_IMPLEMENT_CLASS(TfmExport);
void TfmExport::DefineProps(TClassBuilder<TfmExport>&) {}

TfmExport::TfmExport(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmExport");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(kW);
    SetClientHeight(kH);
    pcMain = NewControl<TPageControl>(this, this, L"pcMain", 8, 8, kW - 16, kH - 52);
    tsObjects = new TTabSheet(this);
    tsObjects->SetName(L"tsObjects");
    tsObjects->SetPageControl(pcMain);
    tsObjects->SetCaption(L"Objects");
    tsOptions = new TTabSheet(this);
    tsOptions->SetName(L"tsOptions");
    tsOptions->SetPageControl(pcMain);
    tsOptions->SetCaption(L"Export Options");
    const int pageW = kW - 16 - 10, pageH = kH - 52 - 30;
    fmSelObjs = NewControl<TfrmDBTree>(this, tsObjects, L"fmSelObjs", 4, 4, pageW - 8, pageH - 8);
    fmSelObjs->SetAnchors({akLeft, akTop, akRight, akBottom});
    lblCount = NewControl<TLabel>(this, this, L"lblCount", 10, kH - 34, 200, 17, L"0 objects selected");
    btnExport = NewControl<TButton>(this, this, L"btnExport", kW - 170, kH - 38, 75, 25, L"Export");
    btnExport->SetDefault(true);
    btnExport->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", kW - 88, kH - 38, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;

    // "Output".
    gbOutput = NewControl<TGroupBox>(this, tsOptions, L"gbOutput", 6, 4, pageW - 12, 178, L"Output");
    lblOutputFile = NewControl<TLabel>(this, gbOutput, L"lblOutputFile", 10, 18, 150, 15, L"Output File:");
    cbFile = NewControl<TComboBox>(this, gbOutput, L"cbFile", 10, 34, pageW - 62, 21);
    btnBrowse = NewControl<TButton>(this, gbOutput, L"btnBrowse", pageW - 48, 33, 24, 23, L"...");
    lblFileFormat = NewControl<TLabel>(this, gbOutput, L"lblFileFormat", 10, 67, 150, 15, L"Output Format:");
    cbFileFormat = NewControl<TComboBox>(this, gbOutput, L"cbFileFormat", 100, 63, 230, 21);
    cbFileFormat->SetStyle(csDropDownList);
    FillCombo(cbFileFormat, ExportFormatItems());
    lblCodePage = NewControl<TLabel>(this, gbOutput, L"lblCodePage", 10, 94, 150, 15, L"Code Page:");
    cbCodePage = NewControl<TComboBox>(this, gbOutput, L"cbCodePage", 100, 90, 300, 21);
    cbCodePage->SetStyle(csDropDownList);
    cbCodePage->FDropDownCount = 16;
    cbSaveLog = NewControl<TCheckBox>(this, gbOutput, L"cbSaveLog", 10, 118, pageW - 40, 17,
                                      L"Save Log File  (log file will be saved in the selected output folder)");
    cbOutCode = NewControl<TCheckBox>(this, gbOutput, L"cbOutCode", 10, 137, 200, 17, L"Output to New Code Pane");
    cbSaveSingle =
        NewControl<TCheckBox>(this, gbOutput, L"cbSaveSingle", 10, 156, 200, 17, L"Save All to a Single File");

    // "Date/Time Data" and "Format" (table data).
    gbDateTime = NewControl<TGroupBox>(this, tsOptions, L"gbDateTime", 6, 188, pageW - 12, 52, L"Date/Time Data");
    NewControl<TLabel>(this, gbDateTime, L"lblDateFormat", 10, 23, 80, 15, L"Date Format:");
    cbDateFormat = NewControl<TComboBox>(this, gbDateTime, L"cbDateFormat", 95, 19, 120, 21);
    FillCombo(cbDateFormat, ExportDateFormats());
    NewControl<TLabel>(this, gbDateTime, L"lblTimeFormat", 230, 23, 75, 15, L"Time Format:");
    cbTimeFormat = NewControl<TComboBox>(this, gbDateTime, L"cbTimeFormat", 310, 19, 120, 21);
    FillCombo(cbTimeFormat, ExportTimeFormats());
    gbFormat = NewControl<TGroupBox>(this, tsOptions, L"gbFormat", 6, 246, pageW - 12, 110, L"Format");
    NewControl<TLabel>(this, gbFormat, L"lblValueSeparator", 10, 23, 95, 15, L"Value Separator:");
    cbValueSeparator = NewControl<TComboBox>(this, gbFormat, L"cbValueSeparator", 110, 19, 70, 21);
    FillCombo(cbValueSeparator, ExportValueSeparators());
    NewControl<TLabel>(this, gbFormat, L"lblValueDelimiter", 200, 23, 100, 15, L"Value Delimiters:");
    cbValueDelimiter = NewControl<TComboBox>(this, gbFormat, L"cbValueDelimiter", 310, 19, 70, 21);
    FillCombo(cbValueDelimiter, ExportValueDelimiters());
    chbIncHeaders = NewControl<TCheckBox>(this, gbFormat, L"chbIncHeaders", 10, 50, 200, 17, L"Include Column Headers");
    NewControl<TLabel>(this, gbFormat, L"lblNullValue", 10, 80, 150, 15, L"Null Values Substitution:");
    edNullValue = NewControl<TEdit>(this, gbFormat, L"edNullValue", 160, 76, 120, 21);

    // "Binary Data" and "Control" (data scripts), in the same place.
    gbBinary = NewControl<TGroupBox>(this, tsOptions, L"gbBinary", 6, 188, pageW - 12, 52, L"Binary Data");
    rbAsNull = NewControl<TRadioButton>(this, gbBinary, L"rbAsNull", 10, 22, 150, 17, L" Export as NULL");
    rbAsHex = NewControl<TRadioButton>(this, gbBinary, L"rbAsHex", 170, 22, 240, 17, L" Export as HEX Data  (0x...)");
    gbControl = NewControl<TGroupBox>(this, tsOptions, L"gbControl", 6, 246, pageW - 12, 110, L"Control");
    cbInsertBatch =
        NewControl<TCheckBox>(this, gbControl, L"cbInsertBatch", 10, 22, 190, 17, L"Insert Batch Delimiters After:");
    cbBatchRows = NewControl<TComboBox>(this, gbControl, L"cbBatchRows", 205, 19, 80, 21);
    FillCombo(cbBatchRows, ExportBatchSizes());
    NewControl<TLabel>(this, gbControl, L"lblRows", 292, 23, 150, 15, L"rows");
    cbAddComments =
        NewControl<TCheckBox>(this, gbControl, L"cbAddComments", 10, 48, 250, 17, L"Add Progress of Work Messages");
    NewControl<TLabel>(this, gbControl, L"lblDestDB", 10, 79, 150, 15, L"Destination DBMS:");
    SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
    cbDestDB = NewControl<TDbKindCombo>(this, gbControl, L"cbDestDB", 120, 75, 200, 21);
    cbDestDB->SetStyle(csOwnerDrawFixed);
    cbDestDB->FDropDownCount = kDbTypeCount;
    for (int t = 0; t < kDbTypeCount; ++t) cbDestDB->Items()->Add(DbTypeName(t));

    // What the user changes goes to the model, and the model's state back to the controls.
    auto changed = [this](auto&& apply) {
        return [this, apply](TObject*) {
            if (showing_ || !model_) return;
            ReadControls();
            apply();
            ShowState();
        };
    };
    cbSaveSingle->OnClick = changed([this] { model_->SetSaveSingle(cbSaveSingle->Checked()); });
    cbOutCode->OnClick = changed([this] { model_->SetOutCode(cbOutCode->Checked()); });
    cbFileFormat->OnChange =
        changed([this] { model_->SetFormat(TExportFileFormat(std::max(cbFileFormat->ItemIndex(), 0))); });
    cbFile->OnChange = changed([this] { model_->SetFile(cbFile->GetText()); });
    rbAsNull->OnClick = changed([this] {
        model_->SetFlags(chbIncHeaders->Checked(), false, cbInsertBatch->Checked(), cbAddComments->Checked());
    });
    rbAsHex->OnClick = changed([this] {
        model_->SetFlags(chbIncHeaders->Checked(), true, cbInsertBatch->Checked(), cbAddComments->Checked());
    });
    btnBrowse->OnClick = [this](TObject*) { BrowseClick(); };
    fmSelObjs->tree->OnChange = [this](TObject*) { SelCountChanged(); };
    OnCloseQuery = [this](TObject*, bool& canClose) { FormCloseQuery(canClose); };
    OnClose = [this](TObject*, TCloseAction& a) {
        CloseForm(a);
        a = caHide; // ExecExportDialog reads the choice, then frees the form
    };
}

TfmExport::~TfmExport() {
    if (gExport == this) gExport = nullptr;
}

TfmExport* OpenExportDialog() { return gExport; }

void TfmExport::Setup(int cmd, const TExportFormat& fmt, const std::wstring& objName) {
    expCmd = cmd;
    model_ = std::make_unique<TExportDialogModel>(cmd, fmt, objName, 0);
    codePages_ = CodePageList();
    cbCodePage->Items()->Clear();
    for (const auto& p : codePages_) cbCodePage->Items()->Add(p.text);
    const TExportDlgState& s = model_->State();
    SetCaption(s.caption);
    // The options page keeps only what the command shows; the rest of the page stays free.
    lblFileFormat->SetVisible(s.showFileFormat);
    cbFileFormat->SetVisible(s.showFileFormat);
    gbDateTime->SetVisible(s.showDateTime);
    gbFormat->SetVisible(s.showFormatGroup);
    gbBinary->SetVisible(s.showBinary);
    gbControl->SetVisible(s.showControl);
    cbOutCode->SetVisible(s.showOutCode);
    showing_ = true;
    cbDateFormat->SetCaption(s.dateFmt);
    cbTimeFormat->SetCaption(s.timeFmt);
    cbValueSeparator->SetCaption(s.valueSep);
    cbValueDelimiter->SetCaption(s.valueDel);
    edNullValue->SetCaption(s.nullValue);
    chbIncHeaders->SetChecked(s.incHeaders);
    rbAsHex->SetChecked(s.asHex);
    rbAsNull->SetChecked(!s.asHex);
    cbBatchRows->SetCaption(s.batchRows);
    cbInsertBatch->SetChecked(s.insertBatch);
    cbAddComments->SetChecked(s.addComments);
    cbDestDB->SetItemIndex(s.destDb);
    cbCodePage->SetItemIndex(CodePageIndex(codePages_, s.codePage));
    cbSaveLog->SetChecked(s.saveLog);
    showing_ = false;
    ShowState();
}

void TfmExport::ShowState() {
    const TExportDlgState& s = model_->State();
    showing_ = true;
    lblOutputFile->SetCaption(s.outputLabel);
    if (cbFile->GetText() != s.file) {
        cbFile->SetCaption(s.file);
        if (HWND ed = cbFile->EditHandle()) ::SendMessageW(ed, EM_SETSEL, s.file.size(), s.file.size());
    }
    cbFileFormat->SetItemIndex(int(s.format));
    cbOutCode->SetChecked(s.outCode);
    cbSaveSingle->SetChecked(s.saveSingle);
    cbSaveSingle->SetEnabled(s.saveSingleEnabled && s.outputEnabled);
    for (TControl* c : {static_cast<TControl*>(lblOutputFile), static_cast<TControl*>(cbFile),
                        static_cast<TControl*>(btnBrowse), static_cast<TControl*>(cbSaveLog)})
        c->SetEnabled(s.outputEnabled);
    cbValueSeparator->SetEnabled(s.valueSepEnabled);
    cbValueDelimiter->SetEnabled(s.valueDelEnabled);
    chbIncHeaders->SetEnabled(s.incHeadersEnabled);
    lblCount->SetCaption(s.counter);
    btnExport->SetEnabled(s.exportEnabled);
    showing_ = false;
}

void TfmExport::ReadControls() {
    model_->SetTexts(cbDateFormat->GetText(), cbTimeFormat->GetText(), cbValueSeparator->GetText(),
                     cbValueDelimiter->GetText(), edNullValue->GetText());
    model_->SetFlags(chbIncHeaders->Checked(), rbAsHex->Checked(), cbInsertBatch->Checked(), cbAddComments->Checked());
    model_->SetBatchRows(cbBatchRows->GetText());
    model_->SetDestDb(std::max(cbDestDB->ItemIndex(), 0));
    model_->SetSaveLog(cbSaveLog->Checked());
    const int cp = cbCodePage->ItemIndex();
    model_->SetCodePage(cp >= 0 && cp < int(codePages_.size()) ? codePages_[size_t(cp)].cp : 0);
    if (cbFile->GetText() != model_->State().file) model_->SetFile(cbFile->GetText());
}

void TfmExport::SelCountChanged() {
    if (!model_) return;
    ReadControls();
    model_->SetSelCount(int(fmSelObjs->tree->GetSelectedObjects(false).size()));
    ShowState();
}

void TfmExport::FormCloseQuery(bool& canClose) {
    if (ModalResult() != mrOk || !model_) return;
    ReadControls();
    const auto err = model_->CheckClose(ExportFileCreatable);
    if (err.text.empty()) return;
    canClose = false;
    ShowError(err.text);
    pcMain->SetActivePage(tsOptions);
    TWinControl* focus = err.focus == ectDateFormat   ? static_cast<TWinControl*>(cbDateFormat)
                         : err.focus == ectTimeFormat ? static_cast<TWinControl*>(cbTimeFormat)
                                                      : static_cast<TWinControl*>(cbFile);
    SetActiveControl(focus);
}

void TfmExport::BrowseClick() {
    ReadControls();
    const TExportDlgState& s = model_->State();
    if (s.fldMode) {
        std::wstring folder = s.file;
        if (!BrowseForFolder(Handle(), L"Select Output Folder", folder)) return;
        model_->SetFile(folder);
    } else {
        TSaveDialog dlg(nullptr);
        dlg.FFilter = ExportSaveFilter(expCmd);
        dlg.FDefaultExt = L"sql";
        dlg.FFileName = s.file;
        if (!dlg.Execute()) return;
        model_->SetFile(dlg.FFileName);
    }
    ShowState();
}

std::wstring ExecExportDialog(TAssistManager& am, std::vector<std::wstring>& objects, const std::wstring& objName,
                              int cmd, TObjType objType, TExportFormat& fmt) {
    (void)objType; // the tree names objects by "schema.object" whatever their kind
    auto* f = new TfmExport(nullptr);
    gExport = f;
    f->InitForm(nullptr, L"", bfSaveState);
    f->Setup(cmd, fmt, objName);
    TqvDbTreeView* tree = f->fmSelObjs->tree;
    const TDbType db = am.dbm ? am.dbm->dbType : am.pref->dbType;
    if (!objName.empty() && IsSystemObjectName(objName, db)) tree->DbModel().SetShowSystem(true);
    tree->SetCheckBoxes(true);
    tree->Init(nullptr, &am, dtkDBObjects);
    f->fmSelObjs->SetObjTypes(ObjectKindsOf(cmd));
    if (!objName.empty()) tree->SelectObjects(objName, true);
    f->SelCountChanged();
    f->pcMain->SetActivePage(f->Model().State().selCount > 0 ? f->tsOptions : f->tsObjects);
    std::wstring result;
    if (f->ShowModal() == mrOk) {
        const std::vector<std::wstring> chosen = tree->GetSelectedObjects(false);
        objects.insert(objects.end(), chosen.begin(), chosen.end());
        result = f->Model().Apply(fmt, int(chosen.size()));
    }
    delete f;
    return result;
}

void InstallExportDialog() {
    InstallSystemCodePages();
    ExportDialog() = [](TAssistManager& am, int cmd, const std::wstring& tblName, TObjType defObjs,
                        std::vector<std::wstring>& objects, std::wstring& path, TExportFormat& fmt) {
        path = ExecExportDialog(am, objects, tblName, cmd, defObjs, fmt);
        return !objects.empty();
    };
}

} // namespace qv
