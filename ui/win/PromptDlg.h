// The one-value prompt shared by many features: an edit box, or a drop-down list of values
// shown by their names; an optional check refuses the text by raising.
#pragma once
#include "ui/win/BaseForm.h"

#include <functional>
#include <string>

namespace qv {

// Raises (an exception with its message) to refuse the text.
using TValidateSel = std::function<void(const std::wstring& text)>;

class TfmPromptDlg : public TBaseForm {
    QV_CLASS(TfmPromptDlg, TBaseForm)
public:
    explicit TfmPromptDlg(TComponent* owner);
    TLabel* LabelText;
    TEdit* Edit;
    TComboBox* ComboBox;
    TButton* btnOk;
    TButton* btnCancel;
    TValidateSel FValSel;
    // A wrapped prompt makes the form taller and moves the boxes and buttons down.
    void FitPrompt();
};

// The prompt open now (tests drive it), else nullptr.
TfmPromptDlg* OpenPromptDialog();

// prompt, caption, def, values and names may be null. Without values: the edit box, filled
// with def. With values (";"-separated, quotes for blanks): a list showing names (else the
// values), def the number of the item selected. True on OK with value set.
bool PromptValue(std::wstring& value, const wchar_t* prompt, const wchar_t* caption, const wchar_t* def,
                 const wchar_t* values, const wchar_t* names, const TValidateSel& validate);

} // namespace qv
