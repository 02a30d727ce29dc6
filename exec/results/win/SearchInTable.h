// The dialog "Search in Table" of the results grids' search object: the text (with the
// history of earlier texts), case, whole cells, regular expressions, direction, scope and
// origin, and the buttons OK, Cancel and "Search &All".
#pragma once
#include "ui/win/BaseForm.h"

namespace qv {

class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TRadioButton;
class TTableSearch;
struct TSearchInTableValues;

class TfmSearchInTable : public TBaseForm {
public:
    // The controls made and filled from s (history, text, options), not shown.
    explicit TfmSearchInTable(const TTableSearch& s);
    // The values as the controls hold them.
    TSearchInTableValues Values() const;

    TLabel* Label1 = nullptr;
    TComboBox* cbText = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TCheckBox *chbCaseSense = nullptr, *chbWholeCell = nullptr, *chbRegExpr = nullptr;
    TGroupBox *rgDirection = nullptr, *rgScope = nullptr, *rgOrigin = nullptr;
    TRadioButton *rbForward = nullptr, *rbBackward = nullptr, *rbWholeTable = nullptr, *rbSelRange = nullptr;
    TRadioButton *rbFromCurrent = nullptr, *rbEntireRange = nullptr;
    TButton *btnOk = nullptr, *btnCancel = nullptr, *btnAll = nullptr;

    // "OK" is enabled while the text is not empty; "Search &All" follows it.
    void cbTextChange();
    // Enter alone presses OK when it is enabled, Ctrl+Enter breaks the text's line, Esc
    // cancels; each of them is consumed (key := 0).
    void cbTextKeyDown(unsigned short& key, bool ctrl);
};

} // namespace qv
