// A report built band by band at run time and laid out into pages: our own small report layer,
// knowing nothing of the features that fill it. Units are report units (pixels at 96 dpi);
// a page's size is in millimetres. Bands print in this order: the report title (page 1),
// every page's header with its child bands and the column header, one master-data band per
// row of its data set, the data footer, the summary, and every page's footer at its bottom.
// Prepare lays the bands out into TPreparedReport pages, which the PDF writer, the preview
// and printing draw; no output here.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SysColors.h"

namespace qv {

enum TRepBandKind : std::uint8_t {
    bkReportTitle,
    bkPageHeader,
    bkChild,
    bkColumnHeader,
    bkMasterData,
    bkFooter,
    bkSummary,
    bkPageFooter
};
enum TRepHAlign : std::uint8_t { haLeft, haCenter, haRight };
enum TRepVAlign : std::uint8_t { vaTop, vaCenter, vaBottom };
enum : std::uint8_t { frLeft = 1, frTop = 2, frRight = 4, frBottom = 8, frAll = 15 };
enum TRepObjKind : std::uint8_t { okMemo, okLine, okCross };
constexpr TColor clRepNone = static_cast<TColor>(0x1FFFFFFF); // no fill

struct TRepFont {
    std::wstring name = L"Arial";
    double size = 10; // points
    bool bold = false;
    TColor color = clBlack;
};

// Rows of a data set as the master-data band reads them; values are texts.
class IRepDataSet {
public:
    virtual ~IRepDataSet() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() = 0;
    virtual std::wstring Value(const std::wstring& field) = 0;
};

// A table of cells printed as a framed grid (a cross view): headers tinted, totals bold.
class IRepCross {
public:
    virtual ~IRepCross() = default;
    enum TCellKind : std::uint8_t { ckValue, ckHeader, ckTotal };
    virtual int ColCount() = 0;
    virtual int RowCount() = 0;
    virtual std::wstring CellText(int col, int row) = 0;
    virtual TCellKind CellKind(int col, int row) = 0;
    virtual bool RightAligned(int col, int row) = 0;
};

struct TRepObject {
    TRepObjKind kind = okMemo;
    std::wstring name;
    double left = 0, top = 0, width = 100, height = 20;
    std::wstring text; // [Date] [Time] [Page#] [TotalPages#] replaced when expressions is on
    bool expressions = true;
    std::wstring dataSet, dataField; // a memo bound to a field prints that field's value
    TRepFont font;
    TRepHAlign hAlign = haLeft;
    TRepVAlign vAlign = vaTop;
    std::uint8_t frame = 0; // fr* sides
    TColor frameColor = clBlack;
    TColor fill = clRepNone;
    double gapX = 2, gapY = 1;  // text inset
    bool autoHeight = false;    // grows to its text's height (never below height)
    bool stretchToMax = false;  // takes the band's height after the band stretched
    TColor lineColor = clBlack; // okLine: a horizontal line from (left, top), width long
    IRepCross* cross = nullptr; // okCross: not owned; printed as its cells
    bool autoCellSize = true;   // okCross: column widths from the texts
};

struct TRepBand {
    TRepBandKind kind = bkMasterData;
    std::wstring name;
    double height = 20;
    bool stretch = false;
    bool visible = true;  // the before-print handler may hide a band for one printing
    double width = 0;     // the page's printable width, set when the page is arranged
    std::wstring dataSet; // master data: the data set; empty: printed once
    std::vector<TRepObject> objects;
    std::unique_ptr<TRepBand> child; // printed right after this band
    TRepObject& AddMemo(const std::wstring& text, double left, double top, double width, double height = 20);
    TRepBand& AddChild(const std::wstring& name);
};

struct TRepPage {
    double paperWidth = 210, paperHeight = 297; // mm, portrait
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    bool landscape = false;
    std::vector<std::unique_ptr<TRepBand>> bands;
    TRepBand& AddBand(TRepBandKind kind, const std::wstring& name, double height = 20);
    void RemoveBand(const TRepBand* band);
    // Band widths := the printable width of the page in its orientation.
    void Arrange();
    double WidthPx() const; // the paper in its orientation
    double HeightPx() const;
    double PrintableWidth() const;
};

// One laid-out object on a page, ready to draw: absolute page coordinates, text resolved and
// broken into lines.
struct TPrepObject {
    TRepObjKind kind = okMemo; // okMemo (text, frame and fill) or okLine
    double x = 0, y = 0, w = 0, h = 0;
    std::vector<std::wstring> lines;
    TRepFont font;
    TRepHAlign hAlign = haLeft;
    TRepVAlign vAlign = vaTop;
    std::uint8_t frame = 0;
    TColor frameColor = clBlack, fill = clRepNone, lineColor = clBlack;
    double gapX = 2, gapY = 1;
};
struct TPrepPage {
    double width = 0, height = 0;
    std::vector<TPrepObject> objects;
};
struct TPreparedReport {
    std::vector<TPrepPage> pages;
    // Every memo text of a page, top to bottom (tests and the find of the preview).
    std::wstring PageText(int page) const;
};

class TReport {
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    std::wstring title, author, subject; // document information of the outputs
    TRepPage& AddPage();
    std::vector<std::unique_ptr<TRepPage>> pages;
    // Data sets by name (not owned).
    void AddDataSet(const std::wstring& name, IRepDataSet* ds);
    IRepDataSet* DataSet(const std::wstring& name) const;
    // Called before each band is printed (the band may be changed or hidden for this printing).
    std::function<void(TRepBand&)> onBeforePrint;
    // Pages prepared so far, the one being filled included (valid inside onBeforePrint).
    int PreparedPages() const { return int(prepared.pages.size()); }
    // Lays every page out anew; the result stays in `prepared`. The date and time texts are
    // fixed at the start.
    void Prepare();
    TPreparedReport prepared;
    std::wstring dateText, timeText; // empty: taken from the clock when Prepare starts

private:
    struct TDataSetRef {
        std::wstring name;
        IRepDataSet* ds;
    };
    std::vector<TDataSetRef> dataSets_;
};

} // namespace qv
