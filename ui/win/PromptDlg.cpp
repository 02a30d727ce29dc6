#include "ui/win/PromptDlg.h"

#include <cstring>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "ui/PromptValues.h"

namespace qv {

namespace {

TBaseForm* gPrompt = nullptr;

} // namespace

QV_IMPLEMENT_CLASS(TfmPromptDlg);
void TfmPromptDlg::DefineProps(TClassBuilder<TfmPromptDlg>&) {}

TfmPromptDlg::TfmPromptDlg(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmPromptDlg");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(420);
    SetClientHeight(105);
    LabelText = NewControl<TLabel>(this, this, L"LabelText", 10, 12, 400, 13, L"Prompt");
    LabelText->FAutoSize = false;
    LabelText->FWordWrap = true;
    LabelText->SetBounds(10, 12, 400, 13); // the caption above sized it to one word
    Edit = NewControl<TEdit>(this, this, L"Edit", 10, 32, 400, 21);
    ComboBox = NewControl<TComboBox>(this, this, L"ComboBox", 10, 32, 400, 21);
    ComboBox->SetStyle(csDropDownList);
    ComboBox->SetVisible(false);
    btnOk = NewControl<TButton>(this, this, L"btnOk", 254, 70, 75, 25, L"Ok");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 335, 70, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    InitForm(reinterpret_cast<TBaseForm**>(&gPrompt), L"", bfSaveState);
    OnCloseQuery = [this](TObject*, bool& canClose) {
        if (ModalResult() != mrOk || !FValSel) return;
        const std::wstring text = Edit->Visible() ? Edit->GetText() : ComboBox->GetText();
        try {
            FValSel(text);
        } catch (const std::exception& e) {
            ShowError(ExceptionText(e));
            canClose = false;
        } catch (...) {
            canClose = false; // not an exception: refused without a message
        }
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
}

void TfmPromptDlg::FitPrompt() {
    // The prompt's height wrapped at the label's width.
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, LabelText->Font()->Handle());
    RECT r{0, 0, LabelText->Width(), 0};
    const std::wstring& t = LabelText->Caption();
    ::DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    const int h = std::max<int>(13, r.bottom);
    LabelText->SetHeight(h);
    const int extra = h - 13;
    if (extra <= 0) return;
    SetClientHeight(ClientHeight() + extra);
    for (TControl* c : std::initializer_list<TControl*>{Edit, ComboBox, btnOk, btnCancel}) c->SetTop(c->Top() + extra);
}

TfmPromptDlg* OpenPromptDialog() { return static_cast<TfmPromptDlg*>(gPrompt); }

bool PromptValue(std::wstring& value, const wchar_t* prompt, const wchar_t* caption, const wchar_t* def,
                 const wchar_t* values, const wchar_t* names, const TValidateSel& validate) {
    auto* f = new TfmPromptDlg(nullptr);
    f->LabelText->SetCaption(prompt && *prompt ? prompt : L"Enter value:");
    f->SetCaption(caption && *caption ? caption : L"Input");
    f->FValSel = validate;
    const bool list = values != nullptr;
    std::vector<std::wstring> items;
    if (!list) {
        if (def) f->Edit->SetText(def);
        f->SetActiveControl(f->Edit);
    } else {
        f->Edit->SetVisible(false);
        f->ComboBox->SetVisible(true);
        items = SplitDelimitedText(names ? names : values);
        for (const std::wstring& s : items) f->ComboBox->Items()->Add(s);
        const int index = PromptDefaultIndex(def);
        f->ComboBox->SetItemIndex(index >= 0 && index < static_cast<int>(items.size()) ? index : -1);
        f->SetActiveControl(f->ComboBox);
    }
    f->FitPrompt();
    const int r = f->ShowModal();
    if (r != mrOk) return false;
    if (!list) {
        value = f->Edit->GetText();
        return true;
    }
    const int index = f->ComboBox->ItemIndex();
    if (names) items = SplitDelimitedText(values);
    if (index < 0 || index >= static_cast<int>(items.size())) return false;
    value = items[static_cast<std::size_t>(index)];
    return true;
}

} // namespace qv
