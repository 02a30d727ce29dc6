/*
 * Shows a modal dialog filled from a chart control's public fields and copies the values back when
 * it is closed with OK. EditProperties is the way in: it builds the form on the stack, runs it and
 * calls Apply on mrOk. The form keeps a reference to the chart, so the chart has to outlive it.
 */
#include "ui/pivot/win/PivotChartEditor.h"

namespace qv {

QV_IMPLEMENT_CLASS(TfrmPivotChartEditor);
void TfrmPivotChartEditor::DefineProps(TClassBuilder<TfrmPivotChartEditor>&) {}

TfrmPivotChartEditor::TfrmPivotChartEditor(TComponent* owner, TPivotChartCtrl& chart, TPivotChartPart part)
    : TForm(owner), chart_(chart) {
    SetName(L"frmPivotChartEditor");
    SetCaption(L"Chart Visual Properties");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(300);
    SetClientHeight(150);
    NewControl<TLabel>(this, this, L"lblTitle", 10, 12, 60, 16, L"Title:");
    edTitle = NewControl<TEdit>(this, this, L"edTitle", 80, 10, 210, 22);
    edTitle->SetCaption(chart.title);
    rbBars = NewControl<TRadioButton>(this, this, L"rbBars", 80, 40, 100, 20, L"Bars");
    rbLines = NewControl<TRadioButton>(this, this, L"rbLines", 180, 40, 100, 20, L"Lines");
    (chart.kind == pckBars ? rbBars : rbLines)->SetChecked(true);
    cbLegend = NewControl<TCheckBox>(this, this, L"cbLegend", 80, 68, 150, 20, L"Show legend");
    cbLegend->SetChecked(chart.showLegend);
    btnOK = NewControl<TButton>(this, this, L"btnOK", 130, 112, 75, 25, L"OK");
    btnOK->FDefault = true;
    btnOK->FModalResult = mrOk;
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 215, 112, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    if (TWinControl* c = FocusFor(part)) SetActiveControl(c);
}

// The series has two controls, so the focus goes to the radio button of the current kind; cpChart
// and cpAxis have none of their own and land on rbBars.
TWinControl* TfrmPivotChartEditor::FocusFor(TPivotChartPart part) {
    switch (part) {
        case cpTitle:
            return edTitle;
        case cpLegend:
            return cbLegend;
        case cpSeries:
            return chart_.kind == pckBars ? rbBars : rbLines;
        default:
            return rbBars;
    }
}

bool TfrmPivotChartEditor::Apply() {
    const TPivotChartKind kind = rbLines->Checked() ? pckLines : pckBars;
    const std::wstring title = edTitle->GetText();
    const bool legend = cbLegend->Checked();
    // Compared before the assignments below, which would erase the difference; an OK without edits
    // causes no repaint.
    const bool changed = kind != chart_.kind || title != chart_.title || legend != chart_.showLegend;
    chart_.kind = kind;
    chart_.title = title;
    chart_.showLegend = legend;
    if (changed) chart_.Invalidate();
    return changed;
}

bool TPivotChartCtrl::EditProperties(TPivotChartPart part) {
    TfrmPivotChartEditor f(nullptr, *this, part);
    // The && skips Apply on Cancel, so the chart keeps its values.
    return f.ShowModal() == mrOk && f.Apply();
}

} // namespace qv
