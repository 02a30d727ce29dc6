// The plain editor's find-and-replace dialog: one per process, reused for every search, so
// its choices and the find history last while the program runs.
#pragma once
#include "editors/plain/PlainRules.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

class TfrmSearchDialog : public TForm {
public:
    explicit TfrmSearchDialog(TComponent* owner);
    TComboBox *FindTextComboBox, *NewTextComboBox;
    TLabel *FindLabel, *NewTextLabel;
    TRadioButton *SearchRadioButton, *ReplaceRadioButton;
    TCheckBox *CaseCheckBox, *WholeWordCheckBox, *NonSpacingCheckBox, *CompressCheckBox, *RECheckBox, *PromptCheckBox;
    TRadioButton *ForwardRadioButton, *BackwardRadioButton, *GlobalRadioButton, *SelectedRadioButton;
    TRadioButton *CursorRadioButton, *HomeRadioButton;
    TButton *OKButton, *AllButton, *CancelButton;

    // The choices as they stand; `all` when the dialog ended through "Replace all".
    TPlainSearchChoice Choice(bool all) const;
    // The enabled states that follow the choices (run on activation and by every handler).
    void OperationChanged();
    void OptionsChanged();
    void FindTextChanged();
    // OK and Replace all: the find text moves to the top of the history.
    void RememberFindText();
};

} // namespace qv
