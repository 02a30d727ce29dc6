// The dialog "Search in Table" of the results grids' search object: the text (with the
// history of earlier texts), case, whole cells, regular expressions, direction, scope and
// origin, and the buttons OK, Cancel and "Search &All". The text is typed into a syntax memo
// laid over the combo box's edit (the combo keeps the history's drop-down and follows the
// memo's text), which colours the text as a regular expression while that option is ticked.
#pragma once
#include <windows.h>

#include <memory>

#include "ui/win/BaseForm.h"

namespace qv {

class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TRadioButton;
class TRegexStyler;
class TSubclass;
class TTableSearch;
struct TSearchInTableValues;

class TfmSearchInTable : public TBaseForm {
public:
    // The controls made and filled from s (history, text, options), not shown.
    explicit TfmSearchInTable(const TTableSearch& s);
    ~TfmSearchInTable() override;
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
    // While "Reg&ular expressions" is ticked the text is coloured as a pattern, else plain.
    void chbRegExprClick();
    // The memo the text is typed into (EDIT messages in UTF-16), and its colouring.
    HWND TextBox() const { return textBox; }
    TRegexStyler* Styler() const { return styler.get(); }
    // The memo's text changed: the combo follows it, and OK with it.
    void TextBoxChanged();

private:
    HWND textBox = nullptr;
    std::unique_ptr<TRegexStyler> styler;
    std::unique_ptr<TSubclass> textKeys;
    bool syncing = false;
};

} // namespace qv
