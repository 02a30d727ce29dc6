// Laying a report out into pages: bands in their printing order, memos grown to their texts,
// page breaks before a band that no longer fits above the page footer.
#include "ui/report/Report.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "foundation/MySysUtilsEx.h"
#include "ui/report/RepFonts.h"

namespace qv {

namespace {

// An inch is 25.4 mm, so a paper width of 210 mm is about 793.7 units.
constexpr double kPxPerMm = 96.0 / 25.4;
constexpr wchar_t kTotalPagesMark = 0xE000; // stands for [TotalPages#] until the count is known

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again without end.
void ReplaceAll(std::wstring& s, const std::wstring& what, const std::wstring& with) {
    for (size_t p = s.find(what); p != std::wstring::npos; p = s.find(what, p + with.size()))
        s.replace(p, what.size(), with);
}

} // namespace

// The reference points into the objects vector, and a later AddMemo may move its elements: finish
// setting up one memo before adding the next.
TRepObject& TRepBand::AddMemo(const std::wstring& text, double left, double top, double width, double height) {
    TRepObject o;
    o.text = text;
    o.left = left;
    o.top = top;
    o.width = width;
    o.height = height;
    objects.push_back(o);
    return objects.back();
}

// A band has one child; calling this again destroys the earlier child together with its own
// children. Longer chains are made by calling AddChild on the returned band.
TRepBand& TRepBand::AddChild(const std::wstring& childName) {
    child = std::make_unique<TRepBand>();
    child->kind = bkChild;
    child->name = childName;
    child->width = width;
    return *child;
}

// Bands are held by pointer, so the returned reference stays valid while more bands are added,
// until RemoveBand or the page's end. The width follows the margins and orientation of this
// moment; Arrange sets it again before layout.
TRepBand& TRepPage::AddBand(TRepBandKind kind, const std::wstring& name, double height) {
    auto b = std::make_unique<TRepBand>();
    b->kind = kind;
    b->name = name;
    b->height = height;
    b->width = PrintableWidth();
    bands.push_back(std::move(b));
    return *bands.back();
}

// Compares addresses of the page's own bands only, so a child band passed here is not found and
// nothing happens. A removed band is destroyed with its children, and references to them end with
// it.
void TRepPage::RemoveBand(const TRepBand* band) {
    bands.erase(std::remove_if(bands.begin(), bands.end(), [&](const auto& b) { return b.get() == band; }),
                bands.end());
}

// The paper sizes stay in portrait terms; landscape only swaps which of them is read.
double TRepPage::WidthPx() const { return (landscape ? paperHeight : paperWidth) * kPxPerMm; }
double TRepPage::HeightPx() const { return (landscape ? paperWidth : paperHeight) * kPxPerMm; }
double TRepPage::PrintableWidth() const { return WidthPx() - (marginLeft + marginRight) * kPxPerMm; }

void TRepPage::Arrange() {
    const double w = PrintableWidth();
    for (auto& b : bands)
        for (TRepBand* x = b.get(); x; x = x->child.get()) x->width = w;
}

// The page index counts from 0; one out of range makes at() throw std::out_of_range.
std::wstring TPreparedReport::PageText(int page) const {
    std::vector<const TPrepObject*> objs;
    for (const TPrepObject& o : pages.at(size_t(page)).objects)
        if (o.kind == okMemo && !o.lines.empty()) objs.push_back(&o);
    // Heights are compared rounded, so memos at 99.9 and 100.1 count as one row and read left to
    // right. Objects at the same place keep their printing order.
    std::stable_sort(objs.begin(), objs.end(), [](const TPrepObject* a, const TPrepObject* b) {
        return std::lround(a->y) != std::lround(b->y) ? a->y < b->y : a->x < b->x;
    });
    std::wstring out;
    for (const TPrepObject* o : objs)
        for (const std::wstring& l : o->lines) out += l + L"\n";
    return out;
}

TReport::TReport() = default;
TReport::~TReport() = default;

TRepPage& TReport::AddPage() {
    pages.push_back(std::make_unique<TRepPage>());
    return *pages.back();
}

// Names are not checked for duplicates, and DataSet returns the first match. The data set must
// live until Prepare is done with it.
void TReport::AddDataSet(const std::wstring& name, IRepDataSet* ds) { dataSets_.push_back({name, ds}); }

IRepDataSet* TReport::DataSet(const std::wstring& name) const {
    for (const TDataSetRef& r : dataSets_)
        if (r.name == name) return r.ds;
    return nullptr;
}

namespace {

// One pass over a report page: the state of the page being filled.
class TLayout {
public:
    // One object lays out one report page and appends to rep.prepared, which may already hold the
    // output of earlier report pages.
    TLayout(TReport& rep, TRepPage& page) : rep_(rep), page_(page) {}

    // Sorts the bands by kind before printing, so the order in which different kinds were added
    // does not matter, while bands of one kind keep theirs. Of several page headers, column
    // headers or page footers the last one added is used.
    void Run() {
        for (auto& b : page_.bands) {
            switch (b->kind) {
                case bkReportTitle:
                    titles_.push_back(b.get());
                    break;
                case bkPageHeader:
                    header_ = b.get();
                    break;
                case bkColumnHeader:
                    colHeader_ = b.get();
                    break;
                case bkPageFooter:
                    footer_ = b.get();
                    break;
                case bkMasterData:
                    masters_.push_back(b.get());
                    break;
                case bkFooter:
                    dataFooters_.push_back(b.get());
                    break;
                case bkSummary:
                    summaries_.push_back(b.get());
                    break;
                // A bkChild band is printed through its parent's child pointer, not from the
                // page's list.
                default:
                    break;
            }
        }
        // Must come before any other printing, since Print writes to the last prepared page.
        NewPage(true);
        for (TRepBand* m : masters_) {
            // A name that is not registered is treated like an empty one: the band prints once,
            // without data.
            IRepDataSet* ds = m->dataSet.empty() ? nullptr : rep_.DataSet(m->dataSet);
            if (!ds) {
                Print(*m, true);
                continue;
            }
            for (ds->First(); !ds->Eof(); ds->Next()) Print(*m, true, ds);
        }
        // Footers and summaries get no data set, so a memo bound to a field prints empty in them.
        for (TRepBand* b : dataFooters_) Print(*b, true);
        for (TRepBand* b : summaries_) Print(*b, true);
        // Closes the last page; the ones before it were closed by BreakPage.
        EndPage();
    }

private:
    double Left() const { return page_.marginLeft * kPxPerMm; }
    // The lowest y that content may reach, measured from the paper's top edge. On portrait A4 with
    // 10 mm margins and a footer 20 high that is 1122.5 - 37.8 - 20 = 1064.7.
    double Bottom() const { return page_.HeightPx() - page_.marginBottom * kPxPerMm - (footer_ ? footer_->height : 0); }

    // The page is pushed before its bands print, so PreparedPages and [Page#] already count it.
    // Titles and headers print with allowBreak false, because a break here would call NewPage
    // again from within itself.
    void NewPage(bool first) {
        TPrepPage p;
        p.width = page_.WidthPx();
        p.height = page_.HeightPx();
        rep_.prepared.pages.push_back(std::move(p));
        y_ = page_.marginTop * kPxPerMm;
        if (first)
            for (TRepBand* t : titles_) Print(*t, false);
        if (header_) Print(*header_, false);
        if (colHeader_) Print(*colHeader_, false);
        // Content starts here; y_ still at this value means that nothing has taken up room below
        // the headers yet.
        contentTop_ = y_;
    }

    // Moves y_ down to the footer's place, so nothing else may print on this page afterwards;
    // NewPage sets y_ back to the top.
    void EndPage() {
        if (!footer_) return;
        y_ = page_.HeightPx() - page_.marginBottom * kPxPerMm - footer_->height;
        Print(*footer_, false);
    }

    void BreakPage() {
        EndPage();
        NewPage(false);
    }

    // A bound field wins over the text, and its value is returned as it is: "[Date]" inside the
    // data is not replaced.
    std::wstring Resolve(const TRepObject& o, IRepDataSet* ds) const {
        if (!o.dataField.empty()) return ds ? ds->Value(o.dataField) : std::wstring();
        std::wstring s = o.text;
        if (!o.expressions || s.find(L'[') == std::wstring::npos) return s;
        ReplaceAll(s, L"[Date]", rep_.dateText);
        ReplaceAll(s, L"[Time]", rep_.timeText);
        ReplaceAll(s, L"[Page#]", std::to_wstring(rep_.prepared.pages.size()));
        // Wrapping measures the mark as one character; Prepare puts the number in afterwards
        // without wrapping again.
        ReplaceAll(s, L"[TotalPages#]", std::wstring(1, kTotalPagesMark));
        return s;
    }

    // The handler runs before anything is read from the band, so its changes to texts, heights or
    // visibility count for this printing. They are not undone here and stay on the band. A hidden
    // band takes no room, and its children are not printed either.
    void Print(TRepBand& band, bool allowBreak, IRepDataSet* ds = nullptr) {
        if (rep_.onBeforePrint) rep_.onBeforePrint(band);
        if (!band.visible) return;
        // The first cross view found takes over the band: its other objects are not printed, but
        // its child is.
        for (const TRepObject& o : band.objects)
            if (o.kind == okCross && o.cross) {
                PrintCross(band, o, allowBreak);
                if (band.child) Print(*band.child, allowBreak, ds);
                return;
            }
        struct Laid {
            std::vector<std::wstring> lines;
            double h;
        };
        std::vector<Laid> laid;
        double h = band.height;
        for (const TRepObject& o : band.objects) {
            Laid l;
            l.h = o.height;
            if (o.kind == okMemo) {
                l.lines = RepWrapText(o.font, Resolve(o, ds), o.width - 2 * o.gapX);
                // A 10 point memo wrapped to three lines needs 3 * 15.33 + 2 = 48 units with gapY
                // 1.
                if (o.autoHeight) l.h = std::max(o.height, double(l.lines.size()) * RepLineHeight(o.font) + 2 * o.gapY);
            }
            // Stretching only raises the band: with a height of 20, that 48 unit memo at top 2
            // makes it 50.
            if (band.stretch) h = std::max(h, o.top + l.h);
            laid.push_back(std::move(l));
        }
        // Without the last test, a band taller than the page would leave behind a page holding
        // only headers and footer. Such a band is printed at the content top and runs past the
        // bottom.
        if (allowBreak && y_ + h > Bottom() && y_ > contentTop_) BreakPage();
        // Taken only after the possible break: BreakPage adds to prepared.pages, which may move
        // the pages and leave an earlier reference dangling.
        TPrepPage& pg = rep_.prepared.pages.back();
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const TRepObject& o = band.objects[i];
            TPrepObject p;
            p.kind = o.kind == okLine ? okLine : okMemo;
            p.x = Left() + o.left;
            p.y = y_ + o.top;
            p.w = o.width;
            // A stretched object reaches down to the band's bottom edge from wherever it starts.
            p.h = o.stretchToMax ? h - o.top : laid[i].h;
            p.lines = std::move(laid[i].lines);
            p.font = o.font;
            p.hAlign = o.hAlign;
            p.vAlign = o.vAlign;
            p.frame = o.frame;
            p.frameColor = o.frameColor;
            p.fill = o.fill;
            p.lineColor = o.lineColor;
            p.gapX = o.gapX;
            p.gapY = o.gapY;
            pg.objects.push_back(std::move(p));
        }
        y_ += h;
        // The child makes its own break decision, so it may land on the next page, and it reads
        // the same data row as its parent.
        if (band.child) Print(*band.child, allowBreak, ds);
    }

    // A cross view prints row by row, each row a line of framed cells; the columns take their
    // widest text and shrink together when the grid is wider than the band.
    void PrintCross(const TRepBand& band, const TRepObject& o, bool allowBreak) {
        IRepCross& c = *o.cross;
        const int cols = c.ColCount(), rows = c.RowCount();
        TRepFont bold = o.font;
        bold.bold = true;
        // No column starts narrower than 30 units, and a negative column count gives an empty
        // grid.
        std::vector<double> w(size_t(std::max(cols, 0)), 30.0);
        for (int r = 0; r < rows; ++r)
            for (int k = 0; k < cols; ++k) {
                // Headers and totals are measured in bold because they are printed in bold below.
                const bool b = c.CellKind(k, r) != IRepCross::ckValue;
                w[size_t(k)] =
                    std::max(w[size_t(k)], RepTextWidth(b ? bold : o.font, c.CellText(k, r)) + 2 * o.gapX + 6);
            }
        double sum = 0;
        for (double x : w) sum += x;
        // All columns shrink by one factor: two of 300 units with 400 available become 200 each.
        const double avail = band.width - o.left;
        if (sum > avail && sum > 0)
            for (double& x : w) x = x * avail / sum;
        // With a 10 point font and gapY 1 the text needs 15.33 + 2 + 2 = 19.33, so the default
        // height of 20 decides.
        const double rowH = std::max(o.height, RepLineHeight(o.font) + 2 * o.gapY + 2);
        for (int r = 0; r < rows; ++r) {
            // Tested for each row, so a long grid splits between rows, never inside one. The
            // grid's own header rows are not repeated on the new page.
            if (allowBreak && y_ + rowH > Bottom() && y_ > contentTop_) BreakPage();
            double x = Left() + o.left;
            TPrepPage& pg = rep_.prepared.pages.back();
            for (int k = 0; k < cols; ++k) {
                const IRepCross::TCellKind kind = c.CellKind(k, r);
                TPrepObject p;
                p.x = x;
                p.y = y_ + o.top;
                p.w = w[size_t(k)];
                p.h = rowH;
                p.font = kind == IRepCross::ckValue ? o.font : bold;
                // The huge width leaves only real line ends as breaks; a cell in a shrunken column
                // keeps its text on one line.
                p.lines = RepWrapText(p.font, c.CellText(k, r), 1e9);
                p.hAlign = c.RightAligned(k, r) ? haRight : haLeft;
                p.vAlign = vaCenter;
                p.frame = frAll;
                p.frameColor = clGray;
                p.fill = kind == IRepCross::ckHeader  ? RGBColor(0xE4, 0xEC, 0xF7)
                         : kind == IRepCross::ckTotal ? RGBColor(0xF2, 0xF2, 0xF2)
                                                      : clRepNone;
                p.gapX = o.gapX;
                p.gapY = o.gapY;
                pg.objects.push_back(std::move(p));
                x += w[size_t(k)];
            }
            y_ += rowH;
        }
    }

    TReport& rep_;
    TRepPage& page_;
    std::vector<TRepBand*> titles_, masters_, dataFooters_, summaries_;
    TRepBand* header_ = nullptr;
    TRepBand* colHeader_ = nullptr;
    TRepBand* footer_ = nullptr;
    // y_ is the top of the next band on the current page, and contentTop_ is where NewPage left it
    // after the headers.
    double y_ = 0, contentTop_ = 0;
};

} // namespace

// Starts from an empty result, so it can be called again. Date and time texts that are already
// filled are kept, including those from an earlier call; clear them to have the clock read anew.
void TReport::Prepare() {
    prepared.pages.clear();
    if (dateText.empty() || timeText.empty()) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const double secs = double(std::chrono::duration_cast<std::chrono::seconds>(now).count());
        // 25569 is the TDateTime day number of 1970-01-01, where the system clock's count starts;
        // 43200 seconds would give 25569.5, noon UTC of that day.
        const TDateTime dt = UtcToLocal(25569.0 + secs / 86400.0);
        if (dateText.empty()) dateText = FormatDateTimeText(dt, L"yyyy-MM-dd");
        if (timeText.empty()) timeText = FormatDateTimeText(dt, L"HH:mm:ss");
    }
    for (auto& p : pages) {
        p->Arrange();
        TLayout(*this, *p).Run();
    }
    // The count is final only after every report page is laid out, so the marks are replaced in a
    // pass of their own, and the total covers all report pages together.
    const std::wstring total = std::to_wstring(prepared.pages.size());
    for (TPrepPage& pg : prepared.pages)
        for (TPrepObject& o : pg.objects)
            for (std::wstring& l : o.lines) ReplaceAll(l, std::wstring(1, kTotalPagesMark), total);
}

} // namespace qv
