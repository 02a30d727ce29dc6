// The chart's property editor: its kind (bars or lines), the legend and the title, opened on
// the part of the chart that was hit (that part's control takes the focus).
#pragma once
#include "ui/pivot/win/PivotGridWnd.h"

namespace qv {

class TfrmPivotChartEditor : public TForm {
    QV_CLASS(TfrmPivotChartEditor, TForm)
public:
    TfrmPivotChartEditor(TComponent* owner, TPivotChartCtrl& chart, TPivotChartPart part);
    // The controls' values into the chart (repainted); true when something changed.
    bool Apply();
    TRadioButton *rbBars = nullptr, *rbLines = nullptr;
    TCheckBox* cbLegend = nullptr;
    TEdit* edTitle = nullptr;
    TButton *btnOK = nullptr, *btnCancel = nullptr;
    TWinControl* FocusFor(TPivotChartPart part);

private:
    TPivotChartCtrl& chart_;
};

} // namespace qv
