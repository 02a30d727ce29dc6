// The pivot grid and the pivot chart as controls of the forms layer. The grid paints the
// slice's layout (ui/pivot/PivotGridPaint), scrolls with the wheel and offers the field
// commands on a right click; the chart draws the slice's chart geometry with GDI+ and opens
// its property editor on a double click, on the part that was hit.
#pragma once
#include <windows.h>

#include <functional>

#include "ui/pivot/PivotChart.h"
#include "ui/pivot/PivotGridPaint.h"
#include "ui/vcl/win/Vcl.h"

namespace qv {

class TPivotGridCtrl : public TCustomControl {
    QV_CLASS(TPivotGridCtrl, TCustomControl)
public:
    explicit TPivotGridCtrl(TComponent* owner) : TCustomControl(owner) {}
    TPivotSlice* slice = nullptr; // not owned
    TPivotGridStyle style;
    TPivotGridPainter painter;
    TPivotLayout layout;
    std::function<void()> OnSliceChanged;
    // The slice was built anew: lay out and repaint.
    void Rebuild();
    // Runs one of the field commands (as the right-click menu does).
    void RunFieldCommand(int id);
    void WndProc(TMessage& m) override;

protected:
    void Paint(HDC dc, const RECT& client) override;
};

enum TPivotChartPart : std::uint8_t { cpChart, cpTitle, cpSeries, cpLegend, cpAxis };

class TPivotChartCtrl : public TCustomControl {
    QV_CLASS(TPivotChartCtrl, TCustomControl)
public:
    explicit TPivotChartCtrl(TComponent* owner) : TCustomControl(owner) {}
    TPivotSlice* slice = nullptr; // not owned
    TPivotChartKind kind = pckBars;
    bool showLegend = true;
    std::wstring title; // shown above the chart when it has something to show
    TColor backColor = 15790320;
    TPivotChartGeometry geometry; // as last painted
    // The part of the chart at a client point.
    TPivotChartPart PartAt(int x, int y) const;
    // The property editor on a part (modal); true when something changed.
    bool EditProperties(TPivotChartPart part);
    void WndProc(TMessage& m) override;

protected:
    void Paint(HDC dc, const RECT& client) override;
};

} // namespace qv
