/*
 * Plays a spreadsheet program for late-bound callers: members are looked up by name on small
 * objects that read and change an in-memory workbook model. A call enters through TObj's Get, Put,
 * Call or PutBlock, where its name is put in lower case and counted, and only then reaches the
 * class's own DoGet, DoPut, DoCall or DoPutBlock. The objects are made afresh for each answer and
 * share one TState, so whatever must outlast an object sits in that state or in the sheet models.
 * A Select has to come before FreezePanes or Selection, which work on the remembered selection.
 * Refusals leave as an EAutoError carrying a code and a text.
 */
#include "tools/sheetstandin/SheetAuto.h"

#include "tools/sheetstandin/SheetRead.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <map>

#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

constexpr std::uint32_t kMemberNotFound = 0x80020003u, kLimits = 0x800A03ECu, kBadArg = 0x80070057u;

// Member and sheet names match ignoring the case of a-z, as late binding matches them.
std::wstring Lower(const std::wstring& s) { return AsciiLowerStr(s); }

// Being noreturn lets value-returning functions end in a refusal without a return statement after
// it.
[[noreturn]] void Refuse(std::uint32_t code, const std::string& what) { throw EAutoError(code, what); }

struct TState {
    TStandInOptions opts;
    std::vector<std::shared_ptr<TSheetBook>> books; // open workbooks
    std::map<std::wstring, int> calls;              // by member (lower case)
    // Points into a sheet model that its workbook owns and does not keep that workbook alive; null
    // until the first Select. sel and selRows mean something only once this is set.
    TSheetModel* selSheet = nullptr;
    TCellRect sel;
    bool selRows = false; // the selection is whole rows
    bool visible = false, quit = false;
    std::wstring activeSheet; // the sheet last activated
    int shown = 0;

    // Runs before the member does its work, so a failure asked for here leaves the model as it
    // was. Gets, puts and calls of one name share a single count, whichever kind of object they go
    // to. With nth 3 the third use of the name fails and the fourth goes through; with nth 0 each
    // use fails. The names in opts.fails must already be in lower case.
    void Count(const std::wstring& member) {
        const int n = ++calls[member];
        for (const TStandInOptions::TFail& f : opts.fails)
            if (f.member == member && (f.nth == 0 || f.nth == n))
                Refuse(f.code, "The stand-in was told to fail " + EncodeUtf8(member) + ".");
    }
};
using PState = std::shared_ptr<TState>;

// A left-out, empty or object argument gives def, as does an index past the end, so callers may
// ask for optional arguments without checking the size. Fractions round to the nearest whole
// number, halves away from zero: 2.5 gives 3.
int ArgInt(const TAutoArgs& a, std::size_t i, int def = 0) {
    if (i >= a.size() || a[i].missing || a[i].object || a[i].value.IsEmpty()) return def;
    return int(std::llround(a[i].value.ToDouble()));
}

// A text typed into a cell, read as the program reads it.
TSheetCell CellOfText(std::wstring s) {
    // The order of the tests decides the outcome: an apostrophe first, then a formula, a number, a
    // leading sign, a date, and plain text for what is left.
    TSheetCell c;
    if (s.size() > std::size_t(kSheetMaxText)) Refuse(kLimits, "The text is longer than a cell holds.");
    if (s.empty()) return c;
    if (s[0] == L'\'') {
        // A lone apostrophe leaves the cell empty rather than holding an empty text.
        if (s.size() == 1) return c;
        c.kind = ckText;
        // The apostrophe is taken off the text and remembered here, so '007 is kept as the text
        // 007 and never tried as a number.
        c.quotePrefix = true;
        s.erase(0, 1);
        c.text = std::move(s);
        return c;
    }
    // The formula is kept as typed, its equals sign included, and is not evaluated.
    if (s[0] == L'=') {
        c.kind = ckFormula;
        c.text = std::move(s);
        return c;
    }
    // A number, also with a sign.
    {
        // wcstod stops at the first character it cannot use; the text counts as a number only when
        // nothing but spaces follows. So "12 " is a number, while "12 kg" and " 12" go on to the
        // later tests. Infinities and NaN, which wcstod also reads, are turned away by isfinite.
        wchar_t* end = nullptr;
        const double d = std::wcstod(s.c_str(), &end);
        std::size_t k = std::size_t(end - s.c_str());
        while (k < s.size() && s[k] == L' ') ++k;
        if (end != s.c_str() && k == s.size() && std::isfinite(d) && s[0] != L' ') {
            c.kind = ckNumber;
            c.num = d;
            return c;
        }
    }
    // Must come after the number test, or -5 would become a formula. What is left, such as +A1,
    // becomes =+A1, while @SUM(A1) loses its sign and becomes =SUM(A1).
    if (s[0] == L'+' || s[0] == L'-' || s[0] == L'@') {
        c.kind = ckFormula;
        c.text = L"=" + (s[0] == L'@' ? s.substr(1) : s);
        return c;
    }
    // An ISO date yyyy-mm-dd.
    int y = 0, m = 0, d = 0;
    wchar_t tail = 0;
    // tail catches a character left over after the day: "2024-3-011" is also ten long, but its
    // last 1 lands in tail, the scan yields 4 instead of 3, and the text stays a text.
    if (s.size() == 10 && std::swscanf(s.c_str(), L"%4d-%2d-%2d%lc", &y, &m, &d, &tail) == 3 && m >= 1 && m <= 12 &&
        d >= 1 && d <= 31) {
        // Days since 1899-12-30 (civil-from-days arithmetic).
        const int yy = y - (m <= 2), era = (yy >= 0 ? yy : yy - 399) / 400;
        // Years are counted from March, so a leap day falls at the end of its year and January and
        // February belong to the year before. For 2024-03-01: yy 2024, era 5, yoe 24, mp 0 and doy
        // 0.
        const int yoe = yy - era * 400, mp = (m + 9) % 12, doy = (153 * mp + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        // Carrying the example on: doe is 24 * 365 + 6 = 8766, so days is 730485 + 8766 - 719468 =
        // 19783.
        const long days = long(era) * 146097 + doe - 719468; // since 1970-01-01
        c.kind = ckDate;
        // 25569 is the number of days from 1899-12-30 to 1970-01-01, so 2024-03-01 is stored as
        // 45352.
        c.num = double(days + 25569);
        return c;
    }
    c.kind = ckText;
    c.text = std::move(s);
    return c;
}

// Strings go through CellOfText as if typed, so the string "12" ends up as a number cell and "=A1"
// as a formula. An empty value gives an empty cell, and a kind without a case of its own is stored
// as a number.
TSheetCell CellOfValue(const TVariant& v) {
    TSheetCell c;
    switch (v.Kind()) {
        case vkEmpty:
            return c;
        case vkBool:
            c.kind = ckBool;
            c.num = v.ToInt64() ? 1 : 0;
            return c;
        case vkDateTime:
            c.kind = ckDate;
            c.num = v.ToDouble();
            return c;
        case vkString:
        case vkWideString:
            return CellOfText(v.ToText());
        default:
            c.kind = ckNumber;
            c.num = v.ToDouble();
            return c;
    }
}

// The same, a wide text moved out of v instead of copied.
TSheetCell CellOfValue(TVariant&& v) {
    // A null pointer means v holds no wide text; the value is then read through the copying
    // overload. The cast to const is needed to pick that overload, since without it an rvalue
    // could call this function again.
    if (std::wstring* w = v.AsWideString()) return CellOfText(std::move(*w));
    return CellOfValue(static_cast<const TVariant&>(v));
}

// Formulas are not calculated, so a formula cell reads as empty here, like an empty cell; its text
// is to be had through the range's Formula.
TVariant ValueOfCell(const TSheetCell& c) {
    switch (c.kind) {
        case ckNumber:
            return TVariant(c.num);
        case ckBool:
            return TVariant(c.num != 0);
        case ckDate:
            return TVariant::DateTime(c.num);
        case ckText:
            return TVariant(c.text);
        default:
            return TVariant();
    }
}

// The base of the whole object tree. The public methods are the only place where names are lowered
// and counted, so the Do methods compare against lower-case literals and must not be given a name
// as the caller wrote it.
class TObj : public IAutoObject {
public:
    explicit TObj(PState st) : st_(std::move(st)) {}
    TAutoValue Get(const std::wstring& name, const TAutoArgs& args) override {
        const std::wstring n = Lower(name);
        st_->Count(n);
        return DoGet(n, args);
    }
    void Put(const std::wstring& name, const TAutoArgs& args, const TAutoValue& value) override {
        const std::wstring n = Lower(name);
        st_->Count(n);
        DoPut(n, args, value);
    }
    TAutoValue Call(const std::wstring& name, const TAutoArgs& args) override {
        const std::wstring n = Lower(name);
        st_->Count(n);
        return DoCall(n, args);
    }
    void PutBlock(const std::wstring& name, int rows, int cols, std::vector<TVariant>& values) override {
        const std::wstring n = Lower(name);
        st_->Count(n);
        DoPutBlock(n, rows, cols, values);
    }

protected:
    // A read that a class does not handle falls through to DoCall, so members written there, such
    // as Count or Name, answer both as a property and as a method.
    virtual TAutoValue DoGet(const std::wstring& n, const TAutoArgs& args) { return DoCall(n, args); }
    virtual void DoPut(const std::wstring& n, const TAutoArgs&, const TAutoValue&) { Missing(n); }
    virtual TAutoValue DoCall(const std::wstring& n, const TAutoArgs&) { Missing(n); }
    // values are the block's to take from.
    virtual void DoPutBlock(const std::wstring& n, int, int, std::vector<TVariant>&) { Missing(n); }
    [[noreturn]] static void Missing(const std::wstring& n) {
        Refuse(kMemberNotFound, "The stand-in has no member \"" + EncodeUtf8(n) + "\".");
    }
    PState st_;
};

// Declared ahead because a sheet answers Application and a sheet list hands out sheets, while the
// definitions need classes that come further down.
PAutoObject MakeApp(const PState& st);
PAutoObject MakeSheet(const PState& st, const std::shared_ptr<TSheetBook>& book, TSheetModel* m);

class TWindowObj final : public TObj {
public:
    using TObj::TObj;

protected:
    void DoPut(const std::wstring& n, const TAutoArgs&, const TAutoValue& v) override {
        if (n != L"freezepanes") Missing(n);
        if (!st_->selSheet) Refuse(kLimits, "Nothing is selected.");
        TSheetModel& m = *st_->selSheet;
        if (v.value.ToInt64() == 0) {
            m.freezeRows = m.freezeCols = 0;
            return;
        }
        // Frozen above and left of the selection's first cell (a row selection: above it).
        m.freezeRows = st_->sel.r1 - 1;
        // With C3 selected, r1 and c1 are both 3, so two rows and two columns freeze; with the
        // whole of row 3 selected, two rows and no columns do.
        m.freezeCols = st_->selRows ? 0 : st_->sel.c1 - 1;
    }
    TAutoValue DoGet(const std::wstring& n, const TAutoArgs&) override {
        if (n != L"freezepanes") Missing(n);
        return TAutoValue(st_->selSheet && (st_->selSheet->freezeRows || st_->selSheet->freezeCols));
    }
};

// Font, Interior and Border of a range: each write becomes a range rule.
class TFormatObj final : public TObj {
public:
    enum TKind { fkFont, fkInterior, fkBorder, fkCondInterior };
    TFormatObj(PState st, TSheetModel* m, TCellRect r, TKind k, int edge)
        : TObj(std::move(st)), m_(m), r_(r), k_(k), edge_(edge) {}

protected:
    void DoPut(const std::wstring& n, const TAutoArgs&, const TAutoValue& v) override {
        TRangeRule x;
        x.rect = r_;
        // Worked out before the member is known, because all members but Bold and Size take their
        // value as a whole number.
        const int iv = int(std::llround(v.value.ToDouble()));
        if (k_ == fkCondInterior) {
            // The condition is reached by its index and not by a pointer, since a later Add may
            // move the vector's elements.
            TCondFormat& cf = m_->condFormats[std::size_t(edge_)];
            if (n == L"colorindex")
                cf.colorIndex = iv;
            else if (n == L"pattern")
                cf.pattern = iv;
            else
                Missing(n);
            return;
        }
        if (k_ == fkFont && n == L"bold")
            x.attr = raBold, x.a = v.value.ToInt64() != 0;
        else if (k_ == fkFont && n == L"size")
            x.attr = raFontSize, x.d = v.value.ToDouble();
        else if (k_ == fkInterior && n == L"colorindex")
            x.attr = raFillColor, x.a = iv;
        else if (k_ == fkInterior && n == L"pattern")
            x.attr = raFillPattern, x.a = iv;
        else if (k_ == fkBorder && n == L"linestyle")
            x.attr = raBorderStyle, x.a = edge_, x.b = iv;
        else if (k_ == fkBorder && n == L"weight")
            x.attr = raBorderWeight, x.a = edge_, x.b = iv;
        else if (k_ == fkBorder && n == L"colorindex")
            x.attr = raBorderColor, x.a = edge_, x.b = iv;
        else
            Missing(n);
        // Rules are appended and never merged or replaced here. A later rule overrides an earlier
        // one on the same cells, so their order has to be kept.
        m_->rules.push_back(x);
    }
    TAutoValue DoGet(const std::wstring& n, const TAutoArgs&) override {
        // The last value set on a range holding the first cell.
        TVariant r;
        // Goes through all the rules without stopping, so the last match wins: bold set on A1:C3
        // and then cleared on A1 reads as false for A1. Where no rule matches, the answer is an
        // empty value.
        for (const TRangeRule& x : m_->rules) {
            if (!x.rect.Contains(r_.r1, r_.c1)) continue;
            if (k_ == fkFont && n == L"bold" && x.attr == raBold) r = TVariant(x.a != 0);
            if (k_ == fkFont && n == L"size" && x.attr == raFontSize) r = TVariant(x.d);
            if (k_ == fkInterior && n == L"colorindex" && x.attr == raFillColor) r = TVariant(x.a);
            if (k_ == fkInterior && n == L"pattern" && x.attr == raFillPattern) r = TVariant(x.a);
        }
        if (n != L"bold" && n != L"size" && n != L"colorindex" && n != L"pattern") Missing(n);
        return TAutoValue(r);
    }

private:
    TSheetModel* m_;
    TCellRect r_;
    TKind k_;
    // For a border, the Borders index from 7 to 12; for a condition's interior, the index into the
    // sheet's condFormats; for a font or a plain interior it is not used.
    int edge_;
};

class TCondsObj final : public TObj {
public:
    TCondsObj(PState st, TSheetModel* m, TCellRect r) : TObj(std::move(st)), m_(m), r_(r) {}

protected:
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs& a) override {
        if (n == L"count") return TAutoValue(int(m_->condFormats.size()));
        if (n != L"add") Missing(n);
        TCondFormat cf;
        cf.rect = r_;
        // Add's arguments are taken by position: the type first and the formula third. The second
        // is ignored. A type left out reads as 0 and is refused below, before anything is added to
        // the sheet.
        cf.type = ArgInt(a, 0);
        if (a.size() > 2 && !a[2].missing) cf.formula = a[2].value.ToText();
        if (cf.type != 2 || cf.formula.empty()) Refuse(kBadArg, "Only expression conditions with a formula are kept.");
        m_->condFormats.push_back(cf);
        // The new condition is the last element, so its index is the size less one; the returned
        // object passes it on to the Interior it hands out.
        return TAutoValue(PAutoObject(std::make_shared<TCondObj>(st_, m_, r_, int(m_->condFormats.size()) - 1)));
    }

private:
    // Used above its own definition, which C++ allows because member function bodies are compiled
    // as if they stood after the whole class.
    class TCondObj final : public TObj {
    public:
        TCondObj(PState st, TSheetModel* m, TCellRect r, int i) : TObj(std::move(st)), m_(m), r_(r), i_(i) {}

    protected:
        TAutoValue DoGet(const std::wstring& n, const TAutoArgs&) override {
            if (n != L"interior") Missing(n);
            return TAutoValue(PAutoObject(std::make_shared<TFormatObj>(st_, m_, r_, TFormatObj::fkCondInterior, i_)));
        }

    private:
        TSheetModel* m_;
        TCellRect r_;
        int i_;
    };
    TSheetModel* m_;
    TCellRect r_;
};

// A range's Rows or Columns as the reading asks them: their Count.
class TCountObj final : public TObj {
public:
    TCountObj(PState st, int count) : TObj(std::move(st)), count_(count) {}

protected:
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs&) override {
        if (n != L"count") Missing(n);
        return TAutoValue(count_);
    }

private:
    int count_;
};

class TRangeObj final : public TObj {
public:
    TRangeObj(PState st, std::shared_ptr<TSheetBook> book, TSheetModel* m, TCellRect r, bool rows)
        : TObj(std::move(st)), book_(std::move(book)), m_(m), r_(r), rows_(rows) {}
    const TCellRect& Rect() const { return r_; }
    TSheetModel* Sheet() const { return m_; }

protected:
    // maxRows comes from the options and can be set low, so a test can reach the row limit with
    // little data. The writing methods call this before touching a cell, so a range that is too
    // large leaves the sheet unchanged.
    void CheckLimits(int r, int c) const {
        if (r > st_->opts.maxRows || c > kSheetMaxCols) Refuse(kLimits, "The cell lies beyond the sheet's limits.");
    }
    TAutoValue DoGet(const std::wstring& n, const TAutoArgs& a) override {
        if (n == L"value" || n == L"value2") return TAutoValue(ValueOfCell(m_->Cell(r_.r1, r_.c1)));
        if (n == L"formula" || n == L"formulalocal") {
            const TSheetCell c = m_->Cell(r_.r1, r_.c1);
            // A cell without a formula answers with its value as text, so a number comes back as a
            // string here but as a number through Value.
            return TAutoValue(c.kind == ckFormula ? TVariant(c.text) : TVariant(ValueOfCell(c).ToText()));
        }
        if (n == L"row") return TAutoValue(r_.r1);
        if (n == L"column") return TAutoValue(r_.c1);
        // With an argument these names fall through to DoCall, which does not know them and
        // refuses.
        if ((n == L"rows" || n == L"columns") && a.empty())
            return TAutoValue(
                PAutoObject(std::make_shared<TCountObj>(st_, n == L"rows" ? r_.r2 - r_.r1 + 1 : r_.c2 - r_.c1 + 1)));
        if (n == L"font") return Format(TFormatObj::fkFont, 0);
        if (n == L"interior") return Format(TFormatObj::fkInterior, 0);
        if (n == L"borders") {
            const int e = ArgInt(a, 0);
            // ArgInt gives 0 for a missing index, so Borders without one is refused here as well.
            if (e < 7 || e > 12) Refuse(kBadArg, "Borders takes an index of 7 to 12.");
            return Format(TFormatObj::fkBorder, e);
        }
        if (n == L"formatconditions") return TAutoValue(PAutoObject(std::make_shared<TCondsObj>(st_, m_, r_)));
        // Keeps the rows and widens the columns to the full sheet. The true marks the range as
        // whole rows, which Insert insists on and Select remembers.
        if (n == L"entirerow")
            return TAutoValue(PAutoObject(
                std::make_shared<TRangeObj>(st_, book_, m_, TCellRect{r_.r1, 1, r_.r2, kSheetMaxCols}, true)));
        return DoCall(n, a);
    }
    void DoPut(const std::wstring& n, const TAutoArgs&, const TAutoValue& v) override {
        if (n == L"value" || n == L"value2" || n == L"formula" || n == L"formulalocal") {
            CheckLimits(r_.r2, r_.c2);
            // The value is parsed once and the same cell is written across the range. A formula is
            // therefore repeated as it stands, with its references not shifted from cell to cell.
            const TSheetCell c = CellOfValue(v.value);
            for (int r = r_.r1; r <= r_.r2; ++r)
                for (int col = r_.c1; col <= r_.c2; ++col) m_->SetCell(r, col, c);
            return;
        }
        TRangeRule x;
        x.rect = r_;
        x.a = int(std::llround(v.value.ToDouble()));
        if (n == L"rowheight") {
            // Heights are kept per row and not as a range rule, so setting one again replaces the
            // old height.
            for (int r = r_.r1; r <= r_.r2; ++r) m_->rowHeights[r] = v.value.ToDouble();
            return;
        }
        if (n == L"horizontalalignment")
            x.attr = raHAlign;
        else if (n == L"verticalalignment")
            x.attr = raVAlign;
        else
            Missing(n);
        m_->rules.push_back(x);
    }
    void DoPutBlock(const std::wstring& n, int rows, int cols, std::vector<TVariant>& values) override {
        if (n != L"value" && n != L"value2") Missing(n);
        // The block's own size decides what is written; the range gives only the top left cell. A
        // block of 3 by 2 put on B2 fills B2:C4, whatever the range's far corner.
        CheckLimits(r_.r1 + rows - 1, r_.c1 + cols - 1);
        std::vector<TSheetCell> row(static_cast<std::size_t>(cols));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                row[std::size_t(c)] = CellOfValue(std::move(values[std::size_t(r) * cols + c]));
            m_->SetRowCells(r_.r1 + r, r_.c1, row);
        }
    }
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs&) override {
        if (n == L"select") {
            st_->selSheet = m_;
            st_->sel = r_;
            st_->selRows = rows_;
            return {};
        }
        if (n == L"clearcontents") {
            // Cut off at the last row and column in use, so clearing whole rows or the whole sheet
            // does not walk over cells that were never written.
            for (int r = r_.r1; r <= std::min(r_.r2, m_->MaxRow()); ++r)
                for (int c = r_.c1; c <= std::min(r_.c2, m_->MaxCol()); ++c) m_->SetCell(r, c, {});
            return {};
        }
        if (n == L"autoformat") {
            m_->autoFormats.push_back(r_);
            return {};
        }
        if (n == L"autofilter") {
            // One cell filters the block of written cells around it, as the program does.
            m_->hasAutoFilter = true;
            // Any range larger than one cell is taken as given.
            m_->autoFilter = r_.r1 == r_.r2 && r_.c1 == r_.c2 ? m_->UsedRect() : r_;
            return {};
        }
        if (n == L"insert") {
            if (!rows_) Refuse(kBadArg, "The stand-in inserts whole rows only.");
            // Rows 3 to 5 put in three rows at row 3.
            m_->InsertRows(r_.r1, r_.r2 - r_.r1 + 1);
            return {};
        }
        if (n == L"merge") {
            // Only the top left cell keeps its content; the others are emptied before the merge is
            // recorded.
            for (int r = r_.r1; r <= r_.r2; ++r)
                for (int c = r_.c1; c <= r_.c2; ++c)
                    if (r != r_.r1 || c != r_.c1) m_->SetCell(r, c, {});
            m_->merges.push_back(r_);
            return {};
        }
        // The first factor is widened before the multiplication, so the product is worked out in
        // 64 bits and the whole sheet's count cannot overflow an int.
        if (n == L"count") return TAutoValue(int64_t(r_.r2 - r_.r1 + 1) * (r_.c2 - r_.c1 + 1));
        Missing(n);
    }

private:
    TAutoValue Format(TFormatObj::TKind k, int edge) {
        return TAutoValue(PAutoObject(std::make_shared<TFormatObj>(st_, m_, r_, k, edge)));
    }
    // Owns the model m_ points to and keeps it alive while this object is held, even after Close
    // has taken the workbook off the open list.
    std::shared_ptr<TSheetBook> book_;
    TSheetModel* m_;
    TCellRect r_;
    bool rows_;
};

class TSheetObj final : public TObj {
public:
    TSheetObj(PState st, std::shared_ptr<TSheetBook> book, TSheetModel* m)
        : TObj(std::move(st)), book_(std::move(book)), m_(m) {}

protected:
    PAutoObject RangeOf(TCellRect r, bool rows = false) { return std::make_shared<TRangeObj>(st_, book_, m_, r, rows); }
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs& a) override {
        if (n == L"cells") {
            if (a.empty()) return TAutoValue(RangeOf({1, 1, kSheetMaxRows, kSheetMaxCols}));
            // The column defaults to 1, so Cells(5) is A5. Only the lower bounds are tested here;
            // a cell beyond the sheet's limits is refused when it is written to.
            const int r = ArgInt(a, 0), c = ArgInt(a, 1, 1);
            if (r < 1 || c < 1) Refuse(kLimits, "Cells are counted from 1.");
            return TAutoValue(RangeOf({r, c, r, c}));
        }
        if (n == L"range") {
            TCellRect box;
            bool first = true;
            for (const TAutoValue& v : a) {
                if (v.missing) continue;
                // The cast also gives null for an argument without an object, so an address given
                // as text is refused along with ranges of other sheets.
                auto* r = dynamic_cast<TRangeObj*>(v.object.get());
                if (!r || r->Sheet() != m_) Refuse(kBadArg, "Range takes cells of this sheet.");
                const TCellRect& x = r->Rect();
                if (first) box = x;
                // The smallest box around all the ranges given, so the corners may come in any
                // order: cells (5,3) and (2,1) give rows 2 to 5 and columns 1 to 3. Starting from
                // the first range keeps the unset box out of the minimum.
                box = {std::min(box.r1, x.r1), std::min(box.c1, x.c1), std::max(box.r2, x.r2), std::max(box.c2, x.c2)};
                first = false;
            }
            if (first) Refuse(kBadArg, "Range takes one or two cells.");
            return TAutoValue(RangeOf(box));
        }
        if (n == L"rows") {
            const int r = ArgInt(a, 0);
            if (r < 1) Refuse(kLimits, "Rows are counted from 1.");
            return TAutoValue(RangeOf({r, 1, r, kSheetMaxCols}, true));
        }
        if (n == L"application") return TAutoValue(MakeApp(st_));
        if (n == L"name") return TAutoValue(TVariant(m_->name));
        if (n == L"usedrange") return TAutoValue(RangeOf(m_->UsedBox()));
        if (n == L"activate") {
            st_->activeSheet = m_->name;
            return {};
        }
        Missing(n);
    }
    void DoPut(const std::wstring& n, const TAutoArgs&, const TAutoValue& v) override {
        if (n != L"name") Missing(n);
        const std::wstring name = v.value.ToText();
        if (name.empty() || name.size() > 31 || name.find_first_of(L"*/:?[\\]") != std::wstring::npos)
            Refuse(kLimits, "The sheet name is not valid.");
        // The sheet itself is left out of the comparison, so a rename that changes only the case
        // of its own name is allowed. The name is stored after all the checks have passed.
        for (const auto& s : book_->sheets)
            if (s.get() != m_ && Lower(s->name) == Lower(name)) Refuse(kLimits, "Another sheet has that name.");
        m_->name = name;
    }

private:
    std::shared_ptr<TSheetBook> book_;
    TSheetModel* m_;
};

// Takes the lowest free number: with Sheet1 and Sheet3 present the new sheet is Sheet2. The search
// ends because a book holds finitely many names.
std::wstring NewSheetName(const TSheetBook& b) {
    for (int i = 1;; ++i) {
        const std::wstring n = L"Sheet" + std::to_wstring(i);
        bool used = false;
        for (const auto& s : b.sheets) used = used || Lower(s->name) == Lower(n);
        if (!used) return n;
    }
}

class TSheetsObj final : public TObj {
public:
    TSheetsObj(PState st, std::shared_ptr<TSheetBook> book) : TObj(std::move(st)), book_(std::move(book)) {}

protected:
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs& a) override {
        if (n == L"count") return TAutoValue(int(book_->sheets.size()));
        if (n == L"item") {
            // By name (ignoring case) or by index from 1.
            if (!a.empty() && a[0].value.IsString()) {
                const std::wstring name = Lower(a[0].value.ToText());
                for (const auto& s : book_->sheets)
                    if (Lower(s->name) == name) return TAutoValue(MakeSheet(st_, book_, s.get()));
                Refuse(0x8002000Bu, "No sheet of that name.");
            }
            const int i = ArgInt(a, 0);
            if (i < 1 || i > int(book_->sheets.size())) Refuse(0x8002000Bu, "No sheet of that index.");
            return TAutoValue(MakeSheet(st_, book_, book_->sheets[std::size_t(i) - 1].get()));
        }
        if (n == L"add") {
            // After the sheet given second, else before the sheet given first, else first.
            std::size_t at = 0;
            // Adding after the book's first sheet gives 0 + 1, so the new one goes in at index 1.
            // An argument that is no sheet object is refused before anything is inserted.
            auto indexOf = [&](const TAutoValue& v) -> std::size_t {
                auto* s = dynamic_cast<TSheetObj*>(v.object.get());
                if (!s) Refuse(kBadArg, "Add takes sheets of this workbook.");
                return SheetIndex(*s);
            };
            if (a.size() > 1 && !a[1].missing)
                at = indexOf(a[1]) + 1;
            else if (!a.empty() && !a[0].missing)
                at = indexOf(a[0]);
            auto m = std::make_unique<TSheetModel>();
            m->name = NewSheetName(*book_);
            // Taken before the move, which leaves m null. The pointer stays good when the vector
            // grows, because the vector moves the owning pointers and not the models.
            TSheetModel* p = m.get();
            book_->sheets.insert(book_->sheets.begin() + std::ptrdiff_t(at), std::move(m));
            return TAutoValue(MakeSheet(st_, book_, p));
        }
        Missing(n);
    }

private:
    std::size_t SheetIndex(TSheetObj& s);
    std::shared_ptr<TSheetBook> book_;
};

// The sheet a sheet object stands for: asked through its Name, which is unique in the book.
std::size_t TSheetsObj::SheetIndex(TSheetObj& s) {
    // This goes through the public Get, so it is counted as a use of Name, and a failure asked for
    // on that member can surface in Add.
    const std::wstring name = static_cast<IAutoObject&>(s).Get(L"Name", {}).value.ToText();
    for (std::size_t i = 0; i < book_->sheets.size(); ++i)
        if (book_->sheets[i]->name == name) return i;
    Refuse(kBadArg, "The sheet belongs to another workbook.");
}

class TBookObj final : public TObj {
public:
    TBookObj(PState st, std::shared_ptr<TSheetBook> book) : TObj(std::move(st)), book_(std::move(book)) {}

protected:
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs& a) override {
        if (n == L"sheets" || n == L"worksheets") {
            auto sheets = std::make_shared<TSheetsObj>(st_, book_);
            if (a.empty()) return TAutoValue(PAutoObject(sheets));
            // Sheets(x) is short for Sheets.Item(x). Going through Call counts the lookup under
            // Item as well as under Sheets.
            return sheets->Call(L"Item", a);
        }
        if (n == L"savecopyas") {
            if (a.empty() || a[0].value.ToText().empty()) Refuse(kBadArg, "SaveCopyAs takes a file name.");
            std::string error;
            if (!SaveXlsx(*book_, SysSeams().wideToAnsi(a[0].value.ToText()), error))
                Refuse(kLimits, "The workbook could not be saved: " + error);
            return {};
        }
        if (n == L"close") {
            // Nothing is saved and the arguments are ignored. The flag stays readable for whoever
            // still holds the book, which is freed only when the last object sharing it goes.
            book_->closed = true;
            auto& v = st_->books;
            v.erase(std::remove(v.begin(), v.end(), book_), v.end());
            return {};
        }
        if (n == L"name") return TAutoValue(TVariant(std::wstring(L"Book1")));
        Missing(n);
    }

private:
    std::shared_ptr<TSheetBook> book_;
};

class TBooksObj final : public TObj {
public:
    using TObj::TObj;

protected:
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs& a) override {
        if (n == L"count") return TAutoValue(int(st_->books.size()));
        if (n == L"item") {
            const int i = ArgInt(a, 0);
            if (i < 1 || i > int(st_->books.size())) Refuse(0x8002000Bu, "No workbook of that index.");
            return TAutoValue(PAutoObject(std::make_shared<TBookObj>(st_, st_->books[std::size_t(i) - 1])));
        }
        if (n == L"open") {
            // Open(FileName[, UpdateLinks, ReadOnly, ...]): the file read whole; the other
            // arguments change nothing for the files the stand-in reads.
            const std::wstring file = a.empty() ? std::wstring() : a[0].value.ToText();
            if (file.empty()) Refuse(kBadArg, "Open takes a file name.");
            auto book = std::make_shared<TSheetBook>();
            std::wstring error;
            if (!ReadWorkbookFile(file, *book, error)) Refuse(kLimits, EncodeUtf8(error));
            // The book joins the open list only after it has been read whole, so a failed Open
            // leaves Count and the indexes as they were.
            st_->books.push_back(book);
            return TAutoValue(PAutoObject(std::make_shared<TBookObj>(st_, book)));
        }
        if (n == L"add") {
            // The template of a workbook with one worksheet (-4167, also as the unsigned 16-bit
            // 61369), or none: either gives one sheet.
            auto book = std::make_shared<TSheetBook>();
            book->sheets.push_back(std::make_unique<TSheetModel>());
            book->sheets.back()->name = L"Sheet1";
            st_->books.push_back(book);
            return TAutoValue(PAutoObject(std::make_shared<TBookObj>(st_, book)));
        }
        Missing(n);
    }
};

class TAppObj final : public TObj {
public:
    using TObj::TObj;

protected:
    TAutoValue DoCall(const std::wstring& n, const TAutoArgs&) override {
        if (n == L"workbooks") return TAutoValue(PAutoObject(std::make_shared<TBooksObj>(st_)));
        if (n == L"activewindow") return TAutoValue(PAutoObject(std::make_shared<TWindowObj>(st_)));
        if (n == L"selection") {
            if (!st_->selSheet) Refuse(kLimits, "Nothing is selected.");
            // The state holds only the sheet's pointer, so the owning book is searched for among
            // the open ones; the range object needs it to keep the sheet alive.
            for (const auto& b : st_->books)
                for (const auto& s : b->sheets)
                    if (s.get() == st_->selSheet)
                        return TAutoValue(
                            PAutoObject(std::make_shared<TRangeObj>(st_, b, s.get(), st_->sel, st_->selRows)));
            Refuse(kLimits, "The selection's workbook is closed.");
        }
        if (n == L"version") return TAutoValue(TVariant(std::wstring(L"16.0")));
        if (n == L"visible") return TAutoValue(st_->visible);
        if (n == L"quit") {
            // Only noted: the open books stay, and the objects go on answering.
            st_->quit = true;
            return {};
        }
        Missing(n);
    }
    void DoPut(const std::wstring& n, const TAutoArgs&, const TAutoValue& v) override {
        if (n != L"visible") Missing(n);
        st_->visible = v.value.ToInt64() != 0;
        // What the user would see: each open workbook, written where the tests look.
        if (st_->visible && !st_->opts.showDir.empty())
            for (const auto& b : st_->books) {
                std::string error;
                const std::wstring f = st_->opts.showDir + L"/shown-" + std::to_wstring(++st_->shown) + L".xlsx";
                if (!SaveXlsx(*b, SysSeams().wideToAnsi(f), error)) Refuse(kLimits, "Showing failed: " + error);
            }
    }
};

PAutoObject MakeApp(const PState& st) { return std::make_shared<TAppObj>(st); }

PAutoObject MakeSheet(const PState& st, const std::shared_ptr<TSheetBook>& book, TSheetModel* m) {
    return std::make_shared<TSheetObj>(st, book, m);
}

// An unset variable and an empty one give the same empty text, so callers cannot tell them apart.
std::wstring Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? DecodeUtf8(v) : std::wstring();
}

} // namespace

TStandInOptions TStandInOptions::FromEnvironment() {
    TStandInOptions o;
    // Entries are separated by semicolons, each a member name with an optional #count and then an
    // optional =code. "Value#3=0x800A03EC;Quit" fails the third use of Value with that code and
    // gives Quit the defaults of TFail.
    const std::wstring fails = Env("QV_SHEETSTANDIN_FAIL");
    std::size_t p = 0;
    while (p < fails.size()) {
        std::size_t e = fails.find(L';', p);
        if (e == std::wstring::npos) e = fails.size();
        std::wstring item = fails.substr(p, e - p);
        p = e + 1;
        if (item.empty()) continue;
        TFail f;
        // The code has to be cut off before the count: shortening the entry at # first would throw
        // away the = and the code after it. Base 0 lets the code be written in hexadecimal with 0x
        // or in decimal.
        if (const std::size_t eq = item.find(L'='); eq != std::wstring::npos) {
            f.code = std::uint32_t(std::wcstoul(item.c_str() + eq + 1, nullptr, 0));
            item.resize(eq);
        }
        if (const std::size_t h = item.find(L'#'); h != std::wstring::npos) {
            f.nth = int(std::wcstol(item.c_str() + h + 1, nullptr, 10));
            item.resize(h);
        }
        f.member = Lower(item);
        o.fails.push_back(f);
    }
    const std::wstring rows = Env("QV_SHEETSTANDIN_MAXROWS");
    // A text that is no number reads as 0 and is raised to 1, so at least one row can be written.
    if (!rows.empty()) o.maxRows = std::max(1, int(std::wcstol(rows.c_str(), nullptr, 10)));
    o.showDir = Env("QV_SHEETSTANDIN_SHOWDIR");
    return o;
}

PAutoObject MakeSheetStandIn(const TStandInOptions& opts) {
    auto st = std::make_shared<TState>();
    st->opts = opts;
    // Lowered here too, since options filled in by a caller may spell members in mixed case and
    // Count compares them exactly with lower-case names.
    for (TStandInOptions::TFail& f : st->opts.fails) f.member = Lower(f.member);
    return MakeApp(st);
}

} // namespace qv
