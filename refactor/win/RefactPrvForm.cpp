#include "refactor/win/RefactPrvForm.h"

#include "module/TextCompare.h"

#include "Scintilla.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "ui/win/PromptDlg.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/UserFile.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Dialogs.h"

namespace qv {

namespace {

TBaseForm* gRefactPrv = nullptr;
constexpr int kMargin = 8, kButtonW = 80, kButtonH = 25, kBarH = 40;
constexpr UINT wmFocusName = WM_APP + 0x3A1;

} // namespace

QV_IMPLEMENT_CLASS(TfmRefactPreview);
void TfmRefactPreview::DefineProps(TClassBuilder<TfmRefactPreview>&) {}

TfmRefactPreview::TfmRefactPreview(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmRefactPreview");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    FKeyPreview = true;
    Constraints().MinWidth = 420;
    Constraints().MinHeight = 260;
    HandleNeeded();
    SetClientWidth(620);
    SetClientHeight(420);
    lbName = NewControl<TLabel>(this, this, L"lbName", kMargin, 12, 120, 13, L"Name:");
    edName = NewControl<TEdit>(this, this, L"edName", 130, 9, 300, 21);
    edName->SetHint(L"Enter name for newly created object");
    edName->SetShowHint(true);
    lbCode = NewControl<TLabel>(this, this, L"lbCode", kMargin, 40, 200, 13, L"Code:");
    RegisterSynMemoClasses();
    CodePreview = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, 0, 0,
                                    100, 100, Handle(), nullptr, nullptr, nullptr);
    if (!CodePreview) throw std::runtime_error("the preview's code editor could not be created");
    SharedRes().InitEditor(CodePreview);
    ::SendMessageW(CodePreview, SCI_SETTABWIDTH, 4, 0);
    Panel1 = NewControl<TPanel>(this, this, L"Panel1", 0, 0, 100, kBarH);
    Panel1->FBevelOuter = bvNone;
    Panel1->FShowCaption = false;
    btnSave = NewControl<TButton>(this, Panel1, L"btnSave", kMargin, 8, kButtonW, kButtonH, L"Save as...");
    btnOk = NewControl<TButton>(this, Panel1, L"btnOk", 0, 8, kButtonW, kButtonH, L"OK");
    btnCancel = NewControl<TButton>(this, Panel1, L"btnCancel", 0, 8, kButtonW, kButtonH, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    btnOk->OnClick = [this](TObject*) {
        if (!btnOkClick()) return;
        if (onOk) onOk();
        SetModalResult(mrOk);
    };
    btnSave->OnClick = [this](TObject*) { btnSaveClick(); };
    edName->OnChange = [this](TObject*) { edNameChange(); };
    // Enter creates the object, except in the code, where it stays a line break.
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN && ::GetFocus() != CodePreview) {
            key = 0;
            if (!btnOkClick()) return;
            if (onOk) onOk();
            SetModalResult(mrOk);
        }
    };
    OnResize = [this](TObject*) { Layout(); };
    OnShow = [this](TObject*) { ::PostMessageW(Handle(), wmFocusName, 0, 0); };
    InitForm(&gRefactPrv, L"Refactoring Code Preview", bfSaveState);
    Layout();
}

TfmRefactPreview::~TfmRefactPreview() {
    if (CodePreview && ::IsWindow(CodePreview)) ::DestroyWindow(CodePreview);
}

void TfmRefactPreview::WndProc(TMessage& m) {
    if (m.Msg == wmFocusName) {
        if (reviewOnly)
            ::SetFocus(CodePreview);
        else {
            edName->SetFocus();
            edName->SelectAll();
        }
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

void TfmRefactPreview::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    edName->SetBounds(130, 9, std::max(100, w - 130 - kMargin), 21);
    const int top = reviewOnly ? 30 : 58;
    if (CodePreview)
        ::MoveWindow(CodePreview, kMargin, top, std::max(0, w - 2 * kMargin), std::max(0, h - top - kBarH), TRUE);
    Panel1->SetBounds(0, h - kBarH, w, kBarH);
    btnCancel->SetBounds(w - kMargin - kButtonW, 8, kButtonW, kButtonH);
    btnOk->SetBounds(w - kMargin - 2 * kButtonW - 6, 8, kButtonW, kButtonH);
    btnSave->SetBounds(kMargin, 8, kButtonW, kButtonH);
}

std::wstring TfmRefactPreview::Code() const {
    const int n = int(::SendMessageW(CodePreview, WM_GETTEXTLENGTH, 0, 0));
    std::wstring s(size_t(n) + 1, L'\0');
    s.resize(size_t(::SendMessageW(CodePreview, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

void TfmRefactPreview::SetCode(const std::wstring& code) {
    ::SendMessageW(CodePreview, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(code.c_str()));
}

void TfmRefactPreview::Setup() {
    if (!rfObj) return;
    SetCaption(L"Quorvane - " + rfObj->GetCaptions(0));
    lbName->SetCaption(rfObj->GetCaptions(2));
    lbCode->SetCaption(rfObj->GetCaptions(3));
    TSqlDialect d;
    if (SqlDialectFor(int(rfObj->DbType()), d)) SetMemoSqlLexer(CodePreview, d);
    const std::wstring name = rfObj->GetCaptions(1);
    SetCode(rfObj->GetSQL(name));
    edName->SetText(name); // after the code: the change handler finds the name in it
    ::SendMessageW(CodePreview, SCI_EMPTYUNDOBUFFER, 0, 0);
}

void TfmRefactPreview::ReviewMode(const std::wstring& caption) {
    SetCaption(L"Quorvane - " + caption);
    lbName->SetVisible(false);
    edName->SetVisible(false);
    lbCode->SetTop(12);
    reviewOnly = true;
    Layout();
}

void TfmRefactPreview::edNameChange() {
    if (!rfObj) return;
    const std::wstring old = rfObj->FStmtObj;
    rfObj->SetObjName(edName->GetText());
    if (old == rfObj->FStmtObj || old.empty()) return;
    SetCode(ReplaceObjName(Code(), old, rfObj->FStmtObj));
}

bool TfmRefactPreview::btnOkClick() {
    if (!rfObj) return true; // a review: OK takes the text
    if (rfObj->Execute(Code())) return true;
    const std::wstring err = rfObj->LastError();
    ShowError(err.empty() ? L"Can't create procedure" : err, true);
    edName->SetFocus();
    edName->SelectAll();
    return false;
}

void TfmRefactPreview::btnSaveClick() {
    TSaveDialog dlg(nullptr);
    dlg.FFilter = L"SQL Script (*.sql)|*.sql|All Files (*.*)|*.*";
    dlg.FDefaultExt = L"sql";
    dlg.FFileName = MakeStampedFileName(L"sql", edName->GetText());
    if (!dlg.Execute()) return;
    // UTF-8 with its mark, so every name of the script survives; a read-only file is refused.
    if (const std::wstring error = WriteUserText(dlg.FFileName, Code()); !error.empty()) ShowError(error, true);
}

static int RunModal(TfmRefactPreview* f);

bool ShowRefactPreview(std::unique_ptr<TRefactoringObj> obj) {
    if (gRefactPrv || !obj) return false;
    auto* f = new TfmRefactPreview(nullptr);
    f->rfObj = std::move(obj);
    f->Setup();
    f->SetActiveControl(f->edName);
    RunModal(f);
    return true;
}

TfmRefactPreview* OpenRefactPreview() { return static_cast<TfmRefactPreview*>(gRefactPrv); }

// Runs the dialog's modal loop and frees it; the result of ShowModal.
static int RunModal(TfmRefactPreview* f) {
    f->OnClose = nullptr; // freed here, with the refactoring object, once the loop ends
    int r = mrCancel;
    try {
        r = f->ShowModal();
    } catch (...) {
        gRefactPrv = nullptr;
        delete f;
        throw;
    }
    f->SaveFormState();
    gRefactPrv = nullptr;
    delete f;
    return r;
}

bool ShowQualifyPreview(std::wstring& text, TDbType dbType, int changes) {
    if (gRefactPrv) return false;
    auto* f = new TfmRefactPreview(nullptr);
    f->ReviewMode(L"Qualify Object Names (" + std::to_wstring(changes) + L" names)");
    TSqlDialect d;
    if (SqlDialectFor(int(dbType), d)) SetMemoSqlLexer(f->CodePreview, d);
    f->SetCode(text);
    std::wstring out;
    f->onOk = [&out, f] { out = f->Code(); };
    if (RunModal(f) != mrOk) return false;
    text = out;
    return true;
}

bool RunRefactorCommand(int cmd, TRefactorCmdEnv env) {
    if (!env.em || !env.em->ec) return false;
    TRefactorUi& ui = env.ui;
    if (!ui.info) ui.info = [](const std::wstring& s) { ShowInfo(s); };
    if (!ui.error) ui.error = [](const std::wstring& s, bool box) { ShowError(s, box); };
    if (!ui.prompt)
        ui.prompt = [](const std::wstring& caption, const std::wstring& prompt, std::wstring& value) {
            const std::wstring def = value;
            return PromptValue(value, prompt.c_str(), caption.c_str(), def.c_str(), nullptr, nullptr, {});
        };
    TEditCtrl& ec = *env.em->ec;
    switch (cmd) {
        case cmdQualifyNames: {
            const std::wstring text = ec.GetText();
            std::wstring result;
            const TDbType db = env.am && env.am->pref ? env.am->pref->dbType : env.em->dbType;
            const int n = QualifyNames(env.am, db, env.mode, env.addDelim, env.batchDelim, text, result);
            ui.info(
                L"Code refactoring completed. " + std::to_wstring(n) +
                L" object name(s) modified according to Code Refactoring -> Qualify Object Names Refactoring Rule.");
            // The user reviews the qualified text beside the original in the text compare (the
            // preview where no compare is installed) and accepts it with Ok.
            if (n > 0) {
                ITextCompare* compare = TextCompare();
                if (compare ? compare->ShowTextDiff(result, text) : ShowQualifyPreview(result, db, n))
                    ec.SetText(result);
            }
            return true;
        }
        case cmdRenameVariable: {
            TEditPos caret;
            ec.GetCurSel(&caret);
            TEditToken w;
            w.pos = TEditPos{caret.sPos, caret.sLine, caret.sPos, caret.sLine};
            ec.ResetLine();
            if (!ec.GetTokenL(w, 1) || w.len == 0) {
                ui.info(L"\"\" is not a variable/parameter name");
                return true;
            }
            RenameLocalVar(*env.em, w, ui);
            return true;
        }
        case cmdExtractView:
        case cmdExtractProcedure: {
            if (!env.am) return false;
            std::unique_ptr<TRefactoringObj> obj;
            if (cmd == cmdExtractView)
                obj = std::make_unique<TExtractView>(env.em, env.am, env.rules, ui);
            else
                obj = std::make_unique<TExtractProcedure>(env.em, env.am, env.rules, ui);
            if (obj->GetTemplate(obj->GetCaptions(-1)).empty()) return true; // no template: nothing to do
            if (gRefactPrv) return true;                                     // one preview at a time
            if (!obj->CheckSelection()) return true;
            ShowRefactPreview(std::move(obj));
            return true;
        }
        default:
            return false;
    }
}

} // namespace qv
