/*
 * Turns a pivot slice into series of numbers, and those into pixel rectangles, polylines and label
 * positions. PivotChartData fills the value table, with NaN for a cell that has no value, and
 * LayoutPivotChart reads it back by series and category. Vertical positions go through
 * TPivotChartGeometry::Y, so the axis range and the plot must be set before its first call.
 * Nothing is kept between calls.
 */
#include "ui/pivot/PivotChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qv {

TPivotChartData PivotChartData(const TPivotSlice& s, int maxCategories) {
    TPivotChartData d;
    if (s.measures.empty() || s.RowKeyCount() == 0) return d;
    const int nCat = std::min(s.RowKeyCount(), maxCategories);
    for (int r = 0; r < nCat; ++r) d.categories.push_back(s.rowFields.empty() ? s.MeasureCaption(0) : s.RowKeyText(r));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The result has nCat entries whatever cells are missing; the layout indexes it by category
    // without a check.
    auto column = [&](int c, int m) {
        std::vector<double> v;
        for (int r = 0; r < nCat; ++r) {
            double x = 0;
            v.push_back(s.Value(r, c, m, x) ? x : nan);
        }
        return v;
    };
    if (s.colFields.empty()) {
        for (int m = 0; m < int(s.measures.size()); ++m) {
            d.series.push_back(s.MeasureCaption(m));
            d.values.push_back(column(0, m));
        }
    } else {
        // Stops after 39 columns, three rounds of the 13 colours: series 0, 13 and 26 look alike.
        for (int c = 0; c < s.ColKeyCount() && c < 13 * 3; ++c) {
            d.series.push_back(s.ColKeyText(c));
            d.values.push_back(column(c, 0));
        }
    }
    return d;
}

TColor PivotSeriesColor(int series) {
    static const TColor palette[13] = {
        RGBColor(0x4F, 0x81, 0xBD), RGBColor(0xC0, 0x50, 0x4D), RGBColor(0x9B, 0xBB, 0x59), RGBColor(0x80, 0x64, 0xA2),
        RGBColor(0x4B, 0xAC, 0xC6), RGBColor(0xF7, 0x96, 0x46), RGBColor(0x2C, 0x4D, 0x75), RGBColor(0x77, 0x2C, 0x2A),
        RGBColor(0x5F, 0x75, 0x30), RGBColor(0x4D, 0x3B, 0x62), RGBColor(0x27, 0x6A, 0x7C), RGBColor(0xB6, 0x57, 0x08),
        RGBColor(0x7F, 0x7F, 0x7F)};
    return palette[size_t(std::abs(series) % 13)];
}

int TPivotChartGeometry::Y(double v) const {
    // A flat axis would divide by zero below. Pixels grow downwards, hence the subtraction: with
    // top 24, bottom 224 and axis 0 to 100, the value 25 lands at 224 - 50 = 174.
    if (axisMax <= axisMin) return plot.bottom;
    return plot.bottom - int(std::lround((v - axisMin) * double(plot.bottom - plot.top) / (axisMax - axisMin)));
}

namespace {

// A step of 1, 2 or 5 times a power of ten giving about five intervals.
double NiceStep(double span) {
    // Keeps log10 away from zero. For a span of 37, raw is 7.4 and p is 1, so 10 is the first
    // candidate that is large enough.
    if (span <= 0) return 1;
    const double raw = span / 5, p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw) return m * p;
    return 10 * p;
}

// Near-whole values lose their decimals, which hides the error built up by adding the step
// repeatedly.
std::wstring AxisText(double v) {
    wchar_t b[48];
    if (std::fabs(v - std::round(v)) < 1e-9)
        std::swprintf(b, 48, L"%.0f", v);
    else
        std::swprintf(b, 48, L"%g", v);
    return b;
}

} // namespace

TPivotChartGeometry LayoutPivotChart(const TPivotChartData& d, TPivotChartKind kind, const TRect& area,
                                     int (*textWidth)(const std::wstring&), bool legend) {
    TPivotChartGeometry g;
    if (d.Empty()) {
        g.title = kChartNotCorrect;
        g.plot = area;
        return g;
    }
    // Starting at zero keeps zero on the axis: values from 40 to 90 give an axis from 0 to 100 in
    // steps of 20.
    double lo = 0, hi = 0;
    for (const auto& s : d.values)
        for (double v : s)
            if (!std::isnan(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    // Equal only when every value is zero or NaN; the axis then runs from 0 to 1.
    if (hi == lo) hi = lo + 1;
    g.step = NiceStep(hi - lo);
    // Both ends move outwards to whole steps: -12 to 37 has step 10 and becomes -20 to 40.
    g.axisMin = std::floor(lo / g.step) * g.step;
    g.axisMax = std::ceil(hi / g.step) * g.step;
    int axisW = 0;
    // The labels are measured first because their width fixes the plot's left edge. The extra half
    // step keeps the last label when the sum drifts slightly past axisMax.
    for (double v = g.axisMin; v <= g.axisMax + g.step / 2; v += g.step)
        axisW = std::max(axisW, textWidth(AxisText(v)));
    int legendW = 0;
    if (legend) {
        for (const std::wstring& s : d.series) legendW = std::max(legendW, textWidth(s) + 20);
        legendW = std::min(legendW, std::max(40, (area.right - area.left) / 3));
    }
    g.plot = {area.left + axisW + 10, area.top + 24, area.right - 10 - (legendW ? legendW + 10 : 0), area.bottom - 22};
    // Too little room: the axis and plot are set, but labels, bars, lines and legend stay empty.
    if (g.plot.right <= g.plot.left + 10 || g.plot.bottom <= g.plot.top + 10) return g;
    for (double v = g.axisMin; v <= g.axisMax + g.step / 2; v += g.step)
        g.axisLabels.push_back({{g.plot.left - 6 - textWidth(AxisText(v)), g.Y(v) - 7}, AxisText(v)});
    const int nCat = int(d.categories.size()), nSer = int(d.series.size());
    // Kept as a double so that rounding does not add up: three categories in 100 pixels start at
    // 0, 33 and 67.
    const double slot = double(g.plot.right - g.plot.left) / nCat;
    for (int c = 0; c < nCat; ++c) {
        const int x0 = g.plot.left + int(std::lround(slot * c));
        g.categoryLabels.push_back({{x0 + int(slot / 2) - textWidth(d.categories[size_t(c)]) / 2, g.plot.bottom + 4},
                                    d.categories[size_t(c)]});
    }
    const int zero = g.Y(std::max(g.axisMin, 0.0));
    if (kind == pckBars) {
        // A tenth of the slot stays free on each side. With a slot of 100 and two series, the bars
        // start at 10 and 50 and are 39 wide, one pixel being left as a gap.
        const double barW = slot * 0.8 / nSer;
        for (int c = 0; c < nCat; ++c)
            for (int s = 0; s < nSer; ++s) {
                const double v = d.values[size_t(s)][size_t(c)];
                if (std::isnan(v)) continue;
                const int x = g.plot.left + int(std::lround(slot * c + slot * 0.1 + barW * s));
                const int w = std::max(1, int(std::lround(barW)) - 1), y = g.Y(v);
                // A negative value has its y below the zero line, so min and max keep the top
                // above the bottom.
                g.bars.push_back({{x, std::min(y, zero), x + w, std::max(y, zero)}, s});
            }
    } else {
        for (int s = 0; s < nSer; ++s) {
            std::vector<TPoint> pts;
            for (int c = 0; c < nCat; ++c) {
                const double v = d.values[size_t(s)][size_t(c)];
                // A missing value adds no point, so the line joins its neighbours directly.
                if (!std::isnan(v)) pts.push_back({g.plot.left + int(std::lround(slot * c + slot / 2)), g.Y(v)});
            }
            // Added even when empty, so that the index in lines remains the series number.
            g.lines.push_back(std::move(pts));
        }
    }
    if (legendW) {
        g.legendArea = {g.plot.right + 10, g.plot.top, area.right - 4, g.plot.top + 18 * nSer + 6};
        for (int s = 0; s < nSer; ++s) {
            const int y = g.legendArea.top + 4 + 18 * s;
            g.legend.push_back({{g.legendArea.left + 4, y + 2, g.legendArea.left + 14, y + 12}, s});
        }
    }
    return g;
}

} // namespace qv
