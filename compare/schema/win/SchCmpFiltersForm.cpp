/*
 * Runs a modal dialog that picks one saved filter and can also edit the whole list.
 * EditSchCmpFilters loads the filters into the grid, waits for the dialog to end and, after OK,
 * lets Accept turn the selected row into an index. The modified flag decides what Accept does:
 * without it the caller's list stays untouched, with it the list is rebuilt from the grid's rows.
 */
#include "compare/schema/win/SchCmpFiltersForm.h"

#include <algorithm>

#include "ui/synedit/win/SharedRes.h"
#include "ui/vtv/win/GridToolbar.h"
#include "ui/vtv/win/StringGrid.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {
constexpr int kMargin = 8, kButtonW = 80, kButtonH = 25, kBarW = 26;
TBaseForm* gFilters = nullptr;
TfrmSchCmpFilters* gRunning = nullptr;
} // namespace

QV_IMPLEMENT_CLASS(TfrmSchCmpFilters);
void TfrmSchCmpFilters::DefineProps(TClassBuilder<TfrmSchCmpFilters>&) {}

TfrmSchCmpFilters::TfrmSchCmpFilters(TComponent* owner) : TBaseForm(owner) {
    SetName(L"frmSchCmpFilters");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    Constraints().MinWidth = 480;
    Constraints().MinHeight = 240;
    // The window handle is asked for before the client size is set below.
    HandleNeeded();
    SetClientWidth(740);
    SetClientHeight(320);
    grid = new TStringGrid(this);
    grid->SetName(L"grid");
    grid->SetParent(this);
    std::vector<TStringGrid::TCol> cols;
    for (int i = 0; i < 7; ++i) {
        TStringGrid::TCol c;
        c.title = TscFilterGrid::kColumns[i];
        c.width = TscFilterGrid::kWidths[i];
        // Column 1 offers the filter types as a pick list, columns 3 to 6 are check boxes, and 0
        // and 2 hold plain text.
        c.kind = i == 1 ? TStringGrid::gcPickList : i >= 3 ? TStringGrid::gcCheck : TStringGrid::gcText;
        if (i == 1) c.picks.assign(std::begin(kScFilterTypeTexts), std::end(kScFilterTypeTexts));
        cols.push_back(c);
    }
    grid->SetColumns(cols);
    grid->OnRowDblClick = [this] {
        // While cells are being edited a double click must not close the dialog. The button is
        // created further down, which is fine because the handler reads the member when it runs.
        if (!grid->EditMode()) btnOK->Click();
    };
    toolbar = new TGridToolbar(this);
    toolbar->SetName(L"toolbar");
    toolbar->SetParent(this);
    toolbar->SetGrid(grid);
    toolbar->SetButtons(GridButtonBit(gbNew) | GridButtonBit(gbDelete) | GridButtonBit(gbCopy) |
                        GridButtonBit(gbMoveUp) | GridButtonBit(gbMoveDown));
    toolbar->SetButtonsAlign(alRight);
    toolbar->SetAlign(alNone); // its buttons stand in a column; Layout places it beside the grid
    SharedRes().ilGridToolbar.Register(FillGridToolbarImages);
    toolbar->SetImages(SharedRes().ilGridToolbar.Handle());
    toolbar->OnNewRow = [this](TObject*) {
        // The grid has already added the row at the end; its cells are replaced with the defaults
        // and it becomes the current row.
        const int row = int(grid->rows.size()) - 1; // New appends
        grid->rows[std::size_t(row)] = TscFilterGrid::NewRow();
        grid->Refill();
        grid->SetRow(row);
    };
    toolbar->SetVisible(false);
    chbEditMode = NewControl<TCheckBox>(this, this, L"chbEditMode", 0, 0, 140, 18, L"Edit Filters");
    chbEditMode->OnClick = [this](TObject*) {
        // The click alone sets the flag, even if no cell changes afterwards. The first
        // SetEditMode(false) finds the box already clear and so does not touch it.
        modified = true;
        SetEditMode(chbEditMode->Checked());
    };
    btnOK = NewControl<TButton>(this, this, L"btnOK", 0, 0, kButtonW, kButtonH, L"OK");
    btnOK->FModalResult = mrOk;
    btnOK->FDefault = true;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 0, 0, kButtonW, kButtonH, L"Cancel");
    btnCancel->FModalResult = mrCancel;
    btnCancel->FCancel = true;
    OnResize = [this](TObject*) { Layout(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        SaveFormState();
        // The form is a local variable of EditSchCmpFilters, which still reads the grid after
        // closing, so closing hides it instead of freeing it.
        a = caHide;
    };
    InitForm(&gFilters, L"Schema Compare Filters", bfSaveState);
    // SetEditMode and Layout use the grid, toolbar, check box and buttons, so they come after all
    // of these exist.
    SetEditMode(false);
    Layout();
}

void TfrmSchCmpFilters::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    const bool bar = toolbar->Visible();
    // With the bar shown the grid gives up its width and a gap of 4: at a client width of 740 the
    // grid is 694 wide and ends at 702, and the bar starts at 706. Without the bar it is 724 wide.
    grid->SetBounds(kMargin, kMargin, std::max(50, w - 2 * kMargin - (bar ? kBarW + 4 : 0)),
                    std::max(50, h - 3 * kMargin - kButtonH));
    toolbar->SetBounds(w - kMargin - kBarW, kMargin, kBarW, std::max(50, h - 3 * kMargin - kButtonH));
    const int by = h - kMargin - kButtonH;
    chbEditMode->SetBounds(kMargin, by + 4, 140, 18);
    btnCancel->SetBounds(w - kMargin - kButtonW, by, kButtonW, kButtonH);
    btnOK->SetBounds(w - kMargin - 2 * kButtonW - 6, by, kButtonW, kButtonH);
}

void TfrmSchCmpFilters::SetEditMode(bool on) {
    grid->SetEditMode(on);
    toolbar->SetVisible(on);
    // Setting the box just when it differs keeps a click on it from setting it again through this
    // method.
    if (chbEditMode->Checked() != on) chbEditMode->SetChecked(on);
    Layout();
}

void TfrmSchCmpFilters::Load(const std::vector<TscFilter>& filters) {
    TscFilterGrid g = TscFilterGrid::FromFilters(filters);
    // Row 0 of the filter grid holds the column titles, which the control keeps apart from its
    // data rows.
    grid->rows.assign(g.rows.begin() + 1, g.rows.end());
    grid->Refill();
    grid->SetRow(filters.empty() ? -1 : 0);
}

int TfrmSchCmpFilters::Accept(TscFilters& filters) const {
    const int row = grid->Row(); // 0-based data row
    // Nothing was edited, so the grid's row number is also the index in the list; no row, or one
    // out of range, gives -1.
    if (!modified) return row >= 0 && row < int(filters.items.size()) ? row : -1;
    TscFilterGrid g;
    g.rows.emplace_back(std::begin(TscFilterGrid::kColumns), std::end(TscFilterGrid::kColumns));
    g.rows.insert(g.rows.end(), grid->rows.begin(), grid->rows.end());
    // The titles put in front move each data row down by one, so data row 2 is passed as row 3.
    const int result = g.Rebuild(filters.items, row + 1);
    filters.Modified = true;
    return result;
}

int EditSchCmpFilters(TscFilters& filters) {
    TfrmSchCmpFilters dlg(nullptr);
    dlg.Load(filters.items);
    // Set just while the dialog is modal, so the pointer does not outlive the local form.
    gRunning = &dlg;
    const int r = dlg.ShowModal();
    gRunning = nullptr;
    return r == mrOk ? dlg.Accept(filters) : -1;
}

TfrmSchCmpFilters* OpenSchCmpFilters() { return gRunning; }

} // namespace qv
