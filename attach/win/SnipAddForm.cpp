#include "attach/win/SnipAddForm.h"

#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

TBaseForm* gAddSnippet = nullptr;

// The trigger keys in the order the list shows them: the group's, then key codes 0 to 6.
const wchar_t* const KeyChoices[] = {
    L"Snippet group's default",    L"Ctrl+Enter", L"Space", L"Tab", L"Enter", L"Space or Tab",
    L"Last character of the name", L"Shift+Enter"};
const wchar_t* const ActionChoices[] = {L"Insert into the editor", L"Execute and Display Output Results"};

bool NameTaken(const TSnipsPref* g, const std::wstring& name) {
    if (!g) return false;
    for (int i = 0; i < g->Count(); ++i)
        if (EqualText(g->Kid(i)->Caption(), name)) return true;
    return false;
}

} // namespace

uint8_t AddSnippetKeyOf(int index) { return index > 0 && index < int(std::size(KeyChoices)) ? uint8_t(index) : 0; }
int AddSnippetActionOf(int index) { return index == 1 ? 2 : 0; }

QV_IMPLEMENT_CLASS(TfmAddSnippet);
void TfmAddSnippet::DefineProps(TClassBuilder<TfmAddSnippet>&) {}

TfmAddSnippet::TfmAddSnippet(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmAddSnippet");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(460);
    SetClientHeight(336);
    lblName = NewControl<TLabel>(this, this, L"lblName", 10, 13, 80, 13, L"Name:");
    edName = NewControl<TEdit>(this, this, L"edName", 100, 10, 350, 21);
    lblKey = NewControl<TLabel>(this, this, L"lblKey", 10, 42, 80, 13, L"Trigger key:");
    cbKey = NewControl<TComboBox>(this, this, L"cbKey", 100, 39, 220, 21);
    cbKey->SetStyle(csDropDownList);
    for (const wchar_t* k : KeyChoices) cbKey->Items()->Add(k);
    cbKey->SetItemIndex(0);
    lblAction = NewControl<TLabel>(this, this, L"lblAction", 10, 71, 80, 13, L"Action:");
    cbAction = NewControl<TComboBox>(this, this, L"cbAction", 100, 68, 220, 21);
    cbAction->SetStyle(csDropDownList);
    for (const wchar_t* a : ActionChoices) cbAction->Items()->Add(a);
    cbAction->SetItemIndex(0);
    lblBody = NewControl<TLabel>(this, this, L"lblBody", 10, 100, 200, 13, L"Snippet code:");
    memBody = NewControl<TMemo>(this, this, L"memBody", 10, 118, 440, 172);
    memBody->FWordWrap = false;
    memBody->FWantTabs = true;
    memBody->FScrollBars = TMemo::ssBoth;
    btnOk = NewControl<TButton>(this, this, L"btnOk", 294, 302, 75, 25, L"OK");
    btnOk->SetDefault(true);
    btnOk->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 375, 302, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    InitForm(&gAddSnippet, L"Add Snippet", bfSaveState);
    OnCloseQuery = [this](TObject*, bool& canClose) {
        if (ModalResult() != mrOk) return;
        const std::wstring name = TrimStr(edName->GetText());
        std::wstring error;
        if (name.empty())
            error = L"Please enter the name of the snippet.";
        else if (NameTaken(group, name))
            error = L"A snippet named \"" + name + L"\" already exists.";
        else if (TrimStr(memBody->GetText()).empty())
            error = L"Please enter the snippet code.";
        if (error.empty()) return;
        ShowError(error);
        canClose = false;
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
}

TfmAddSnippet* OpenAddSnippetForm() { return static_cast<TfmAddSnippet*>(gAddSnippet); }

bool ShowAddSnippet(TTargetManager& trm, const std::wstring& body) {
    TSnipsPref* g = trm.pref ? trm.pref->snips : nullptr;
    if (!g || !TargetList || gAddSnippet) return false;
    auto* f = new TfmAddSnippet(nullptr);
    f->group = g;
    f->memBody->Lines()->SetText(body);
    f->SetActiveControl(f->edName);
    if (f->ShowModal() != mrOk) return true;
    const std::wstring name = TrimStr(f->edName->GetText());
    const std::wstring code = f->memBody->GetText();
    const uint8_t key = AddSnippetKeyOf(f->cbKey->ItemIndex());
    const int action = AddSnippetActionOf(f->cbAction->ItemIndex());
    // Into the stored options, then every target's managers take the new groups.
    std::unique_ptr<TPrefsRoot> copy = LoadPrefsRoot();
    auto* saved = copy->Load() && copy->snips ? dynamic_cast<TSnipsPref*>(copy->snips->FindKid(g->Caption())) : nullptr;
    if (!saved) {
        ShowError(L"The snippet could not be saved: the options have no snippet group \"" + g->Caption() + L"\".");
        return true;
    }
    auto* s = static_cast<TSnipPref*>(saved->AddKid());
    s->FCaption = name;
    s->body = code;
    s->_keyChar = key;
    s->action = action;
    if (!copy->SaveChange()) {
        ShowError(L"The snippet could not be saved to the options file.");
        return true;
    }
    TargetList->PrefsReloadSnips(*copy);
    Trace(L"Snippet \"" + name + L"\" added to " + g->Caption(), 2);
    return true;
}

} // namespace qv
