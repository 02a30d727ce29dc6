// The "Schema Compare Filters" dialog: the saved filters of the compare's result trees in an
// editable grid (compare/schema/SchCmpFilters.h decides its rows and what OK makes of them).
// It starts in selection mode (whole rows, a double click is OK); "Edit Filters" switches to
// cell editing with the grid's button bar (New, Delete, Copy, Move up, Move down) on its right.
#pragma once
#include "compare/schema/SchCmpFilters.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TStringGrid;
class TGridToolbar;

class TfrmSchCmpFilters : public TBaseForm {
    QV_CLASS(TfrmSchCmpFilters, TBaseForm)
public:
    explicit TfrmSchCmpFilters(TComponent* owner);
    TStringGrid* grid = nullptr;
    TGridToolbar* toolbar = nullptr;
    TCheckBox* chbEditMode = nullptr;
    TButton *btnOK = nullptr, *btnCancel = nullptr;
    bool modified = false; // any click on "Edit Filters"
    void SetEditMode(bool on);
    // Fills the grid from the list.
    void Load(const std::vector<TscFilter>& filters);
    // OK: the index of the filter to apply (-1 none); with the modified mark the list is rebuilt.
    int Accept(TscFilters& filters) const;

private:
    void Layout();
};

// Runs the dialog modally: the index of the filter to apply, or -1 (Cancel changes nothing).
int EditSchCmpFilters(TscFilters& filters);
// The dialog while it runs (tests drive it), else nullptr.
TfrmSchCmpFilters* OpenSchCmpFilters();

} // namespace qv
