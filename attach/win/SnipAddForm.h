// "Add Snippet": a new snippet of the target's snippet group made from the editor's selection,
// its name, trigger key and action chosen by the user; OK saves it into the options file and
// the targets' snippet managers take it at once.
#pragma once
#include "ui/win/BaseForm.h"

#include <string>

namespace qv {

class TSnipsPref;
class TTargetManager;

class TfmAddSnippet : public TBaseForm {
    QV_CLASS(TfmAddSnippet, TBaseForm)
public:
    explicit TfmAddSnippet(TComponent* owner);
    TLabel* lblName;
    TEdit* edName;
    TLabel* lblKey;
    TComboBox* cbKey;
    TLabel* lblAction;
    TComboBox* cbAction;
    TLabel* lblBody;
    TMemo* memBody;
    TButton* btnOk;
    TButton* btnCancel;
    TSnipsPref* group = nullptr; // names already taken
};

// The form open now (tests drive it), else nullptr.
TfmAddSnippet* OpenAddSnippetForm();

// The stored trigger key (key + 1, 0 the group's) and action of the choices' positions.
uint8_t AddSnippetKeyOf(int index);
int AddSnippetActionOf(int index);

// Shows the form for body; on OK the snippet goes to the end of the target's group in the
// options file and the snippet managers are renewed. False when the target has no snippet group.
bool ShowAddSnippet(TTargetManager& trm, const std::wstring& body);

} // namespace qv
