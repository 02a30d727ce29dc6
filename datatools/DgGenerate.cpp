// Value generation: each selected column makes one value per row from its working values and
// its source rows, and a table makes its rows in memory, whole (a preview) or in blocks (a
// run, so a table of any size needs memory for one block).
//
// Keys: the columns of a primary key that all draw from sources (a junction table keyed by two
// foreign keys, a one-to-one table keyed by its foreign key), and each unique column that draws
// from a source, take their tuples without replacement, so no key repeats; the rows are capped
// at the number of distinct tuples and the log says so.
#include <cmath>
#include <unordered_map>

#include "datatools/DgProject.h"
#include "db/DbValues.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

constexpr wchar_t kHex[] = L"0123456789ABCDEF";

std::wstring IntervalDaysText(double days, TBindType bt) {
    TSQLInterval iv;
    FloatToInterval(iv, days);
    return IntervalToStr(iv, bt == btIntervalDS ? 2 : 0);
}

std::wstring IntervalMonthsText(int64_t months) {
    TSQLInterval iv;
    MonthsToInterval(iv, int32_t(months));
    return IntervalToStr(iv, 1);
}

void ApplyCase(std::wstring& s, TTextCase tc) {
    if (tc == tcUpper)
        for (wchar_t& c : s) c = TextUpper(c);
    else if (tc == tcLower)
        for (wchar_t& c : s) c = TextLower(c);
}

bool IsBlankChar(wchar_t c) { return c == L' '; }

} // namespace

std::wstring TdgColumn::RandomText(int64_t n, TDgGenContext& ctx) {
    std::wstring out;
    AppendRandomText(out, n, ctx);
    return out;
}

void TdgColumn::AppendRandomText(std::wstring& out, int64_t n, TDgGenContext& ctx) {
    if (n <= 0) return;
    const size_t start = out.size();
    if (randText == rtWords) {
        if (!FData || FData->Empty()) return;
        const size_t words = FData->Count();
        while (int64_t(out.size() - start) < n) {
            if (out.size() > start) out += L' ';
            const TVariant& w = FData->At(size_t(ctx.rnd.Below(words)), 0);
            if (const std::wstring* text = w.AsWideString())
                out += *text;
            else
                out += w.ToText();
        }
        // A text of words may pass n while it stays within the maximum length.
        const int64_t mx = _v2.IsNumeric() ? _v2.ToInt64() : n;
        if (int64_t(out.size() - start) > mx) {
            out.resize(start + size_t(n));
            while (out.size() > start && out.back() == L' ') out.pop_back();
        }
        return;
    }
    const std::wstring& set = randText == rtCustom ? ctx.customChars : RandomTextChars(randText);
    if (set.empty()) return;
    // The first and the last character never is a blank: they are drawn from the set's other
    // characters, and a set of blanks only gives no text.
    const bool blanks = set.find(L' ') != std::wstring::npos;
    std::wstring edges;
    if (blanks) {
        for (wchar_t c : set)
            if (!IsBlankChar(c)) edges += c;
        if (edges.empty()) return;
    }
    const std::wstring& edge = blanks ? edges : set;
    out.resize(start + size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const std::wstring& from = i == 0 || i == n - 1 ? edge : set;
        out[start + size_t(i)] = from[size_t(ctx.rnd.Below(from.size()))];
    }
}

TVariant TdgColumn::SourceValue() const {
    const size_t row = size_t(fk_last_rnd);
    const TVariant& s = fk_col_num > 0 ? (fk_col_num - 1 < FData->width ? FData->At(row, fk_col_num - 1) : TVariant())
                                       : FData->At(row, 0);
    if (s.IsEmpty()) return s;
    switch (bindtype) {
        case btInteger:
            return TVariant(s.ToInt64());
        case btFloat:
            return TVariant(s.ToDouble());
        case btTimestamp: {
            if (s.Kind() == vkDateTime) return s;
            if (s.IsNumeric()) return TVariant::DateTime(s.ToDouble());
            double d = 0;
            if (!ParseDgDateTime(s.ToText(), d))
                throw std::invalid_argument("'" + EncodeUtf8(s.ToText()) + "' is not a valid date and time");
            return TVariant::DateTime(d);
        }
        default: {
            if (s.IsNumeric() || s.Kind() == vkBool) return s;
            if (const std::wstring* w = s.AsWideString()) {
                // The common case: a text that fits is taken as it is.
                if (!((bindtype == btString || bindtype == btStringW) && _v2.IsNumeric() &&
                      int64_t(w->size()) > _v2.ToInt64()))
                    return s;
            }
            std::wstring t = s.ToText();
            if ((bindtype == btString || bindtype == btStringW) && _v2.IsNumeric()) {
                const int64_t mx = _v2.ToInt64();
                if (mx >= 0 && int64_t(t.size()) > mx) t.resize(size_t(mx));
            }
            return TVariant(std::move(t));
        }
    }
}

TVariant TdgColumn::Generate(TDbType dbType, int64_t row, TDgGenContext& ctx) {
    if (percentNulls >= 1 && int(ctx.rnd.Below(100)) < percentNulls) return TVariant();
    switch (genType) {
        case gtConst:
            if (bindtype == btInterval || bindtype == btIntervalDS) return TVariant(vConst);
            return _v1;
        case gtRandom:
            switch (bindtype) {
                case btString:
                case btStringW: {
                    const int64_t lo = _v1.ToInt64(), hi = _v2.ToInt64();
                    std::wstring s = prefix + RandomText(ctx.rnd.Between(lo, hi), ctx);
                    ApplyCase(s, textCase);
                    return TVariant(std::move(s));
                }
                case btInteger:
                    return TVariant(ctx.rnd.Between(_v1.ToInt64(), _v2.ToInt64()));
                case btFloat: {
                    const double lo = _v1.ToDouble(), hi = _v2.ToDouble();
                    return TVariant(lo + (hi - lo) * ctx.rnd.Unit());
                }
                case btTimestamp: {
                    const double lo = _v1.ToDouble(), hi = _v2.ToDouble();
                    double d = lo + (hi - lo) * ctx.rnd.Unit();
                    if (!timePortion)
                        d = std::floor(d);
                    else if (dbType == dbSqlServer && EqualAsciiText(TrimStr(datatype), L"time"))
                        d -= std::floor(d);
                    return TVariant::DateTime(d);
                }
                case btGUID: {
                    TGuid g;
                    const uint64_t a = ctx.rnd.Next(), b = ctx.rnd.Next();
                    g.d1 = uint32_t(a >> 32);
                    g.d2 = uint16_t(a >> 16);
                    g.d3 = uint16_t((a & 0x0FFF) | 0x4000); // version 4
                    for (int i = 0; i < 8; ++i) g.d4[i] = uint8_t(b >> (8 * i));
                    g.d4[0] = uint8_t((g.d4[0] & 0x3F) | 0x80);
                    return TVariant(GuidToText(g));
                }
                case btBinary: {
                    const int64_t n = ctx.rnd.Between(_v1.ToInt64(), _v2.ToInt64());
                    std::string s = "0x";
                    s.reserve(size_t(2 + 2 * n));
                    for (int64_t i = 0; i < n; ++i) {
                        const unsigned byte = unsigned(ctx.rnd.Below(256));
                        s += char(kHex[byte >> 4]);
                        s += char(kHex[byte & 15]);
                    }
                    return TVariant(std::move(s));
                }
                case btInterval:
                case btIntervalDS: {
                    const double lo = _v1.ToDouble(), hi = _v2.ToDouble();
                    double d = lo + (hi - lo) * ctx.rnd.Unit();
                    if (!timePortion) d = std::round(d);
                    return TVariant(IntervalDaysText(d, bindtype));
                }
                case btIntervalYM:
                    return TVariant(IntervalMonthsText(ctx.rnd.Between(_v1.ToInt64(), _v2.ToInt64())));
                default:
                    return TVariant();
            }
        case gtSequence:
            switch (bindtype) {
                case btInterval:
                case btIntervalDS:
                    return TVariant(IntervalDaysText(_v1.ToDouble() + double(row), bindtype));
                case btIntervalYM:
                    return TVariant(IntervalMonthsText(_v1.ToInt64() + row));
                case btTimestamp: {
                    double d = _v1.ToDouble() + double(row);
                    if (!timePortion) d = std::floor(d);
                    return TVariant::DateTime(d);
                }
                case btFloat:
                    return TVariant(_v1.ToDouble() + double(row));
                default:
                    return TVariant(_v1.ToInt64() + row);
            }
        case gtCycle: {
            if (_v1.IsOrdinal() && _v2.IsOrdinal()) {
                const uint64_t span = uint64_t(_v2.ToInt64()) - uint64_t(_v1.ToInt64()) + 1;
                const int64_t k = span ? int64_t(uint64_t(row) % span) : row;
                if (bindtype == btIntervalYM) return TVariant(IntervalMonthsText(_v1.ToInt64() + k));
                if (bindtype == btInterval || bindtype == btIntervalDS)
                    return TVariant(IntervalDaysText(double(_v1.ToInt64() + k), bindtype));
                return TVariant(int64_t(uint64_t(_v1.ToInt64()) + uint64_t(k)));
            }
            const double lo = _v1.ToDouble();
            const int64_t span = int64_t(std::floor(_v2.ToDouble() - lo)) + 1;
            const int64_t k = span > 0 ? row % span : 0;
            if (bindtype == btInterval || bindtype == btIntervalDS)
                return TVariant(IntervalDaysText(lo + double(k), bindtype));
            if (bindtype == btTimestamp) return TVariant::DateTime(lo + double(k));
            return TVariant(lo + double(k));
        }
        default:
            if (!FData || FData->Empty()) return TVariant();
            if (fk_col_num <= 1 && !fk_fixed) fk_last_rnd = int64_t(ctx.rnd.Below(FData->Count()));
            return SourceValue();
    }
}

void TdgColumn::GenerateInto(TVariant& out, TDbType dbType, int64_t row, TDgGenContext& ctx) {
    const bool text = bindtype == btString || bindtype == btStringW;
    if (text && genType == gtRandom) {
        if (percentNulls >= 1 && int(ctx.rnd.Below(100)) < percentNulls) {
            out = TVariant();
            return;
        }
        std::wstring* w = out.AsWideString();
        if (!w) {
            out = TVariant(std::wstring());
            w = out.AsWideString();
        }
        w->assign(prefix);
        AppendRandomText(*w, ctx.rnd.Between(_v1.ToInt64(), _v2.ToInt64()), ctx);
        ApplyCase(*w, textCase);
        return;
    }
    if (text && IsSourceDrawn() && FData && !FData->Empty() && !(percentNulls >= 1)) {
        if (fk_col_num <= 1 && !fk_fixed) fk_last_rnd = int64_t(ctx.rnd.Below(FData->Count()));
        const TVariant& s =
            fk_col_num > 0
                ? (fk_col_num - 1 < FData->width ? FData->At(size_t(fk_last_rnd), fk_col_num - 1) : TVariant())
                : FData->At(size_t(fk_last_rnd), 0);
        const std::wstring* src = s.AsWideString();
        std::wstring* w = out.AsWideString();
        const int64_t mx = _v2.IsNumeric() ? _v2.ToInt64() : -1;
        if (src && (mx < 0 || int64_t(src->size()) <= mx)) {
            if (w)
                w->assign(*src);
            else
                out = s;
            return;
        }
    }
    out = Generate(dbType, row, ctx);
}

// ---- keys drawn without replacement ---------------------------------------------------------

class TKeyDraw {
public:
    // One source of the key: a leading column and its list (a multi-column key is one source).
    struct TPart {
        TdgColumn* leader;
        uint64_t count;
    };
    std::vector<TPart> parts;
    std::vector<std::wstring> names; // the key's columns, for the log
    uint64_t space = 1;              // distinct tuples; UINT64_MAX when beyond
    uint64_t drawn = 0;
    std::unordered_map<uint64_t, uint64_t> moved;

    // The next tuple of a sparse Fisher-Yates shuffle over 0 .. space-1: each index once.
    void Draw(TDgRandom& rnd) {
        const uint64_t j = drawn + rnd.Below(space - drawn);
        auto at = [&](uint64_t k) {
            auto it = moved.find(k);
            return it == moved.end() ? k : it->second;
        };
        uint64_t pick = at(j);
        moved[j] = at(drawn);
        moved.erase(drawn);
        ++drawn;
        for (auto& p : parts) {
            p.leader->fk_last_rnd = int64_t(pick % p.count);
            pick /= p.count;
        }
    }
};

namespace {

// The leading column of the group a source-drawn column belongs to.
TdgColumn* LeaderOf(TdgTable& t, TdgColumn* c) {
    if (c->fk_col_num <= 1) return c;
    TdgColumn* leader = nullptr;
    for (TdgColumn* s : t.selCols) {
        if (s == c) break;
        if (s->fk_col_num == 1 && s->fk_index == c->fk_index && s->FData == c->FData) leader = s;
    }
    return leader;
}

bool GrowsWhileGenerating(TdgTable& t, const TSourceRows* list) {
    for (TdgColumn* c : t.selCols)
        if (c->lookupData == list) return true;
    return false;
}

std::unique_ptr<TKeyDraw> MakeDraw(TdgTable& t, const std::vector<TdgColumn*>& key) {
    auto d = std::make_unique<TKeyDraw>();
    for (TdgColumn* c : key) {
        if (!c->IsSourceDrawn() || !c->FData || c->FData->Empty() || GrowsWhileGenerating(t, c->FData)) return nullptr;
        TdgColumn* leader = LeaderOf(t, c);
        if (!leader) return nullptr;
        d->names.push_back(c->name);
        bool known = false;
        for (auto& p : d->parts) known = known || p.leader == leader;
        if (known) continue;
        const uint64_t n = leader->FData->Count();
        d->parts.push_back({leader, n});
        d->space = d->space > UINT64_MAX / n ? UINT64_MAX : d->space * n;
    }
    return d->parts.empty() ? nullptr : std::move(d);
}

std::wstring JoinNames(const std::vector<std::wstring>& names) {
    std::wstring s;
    for (auto& n : names) s += (s.empty() ? L"" : L", ") + n;
    return s;
}

} // namespace

TdgTable::TdgTable(TdgProject* prj) : FProject(prj) {}
TdgTable::~TdgTable() = default;

// The draws: the primary key's, then each unique column's of its own.
int64_t TdgTable::BeginGenerate(TDbType dbType, int64_t rows) {
    (void)dbType;
    for (size_t i = 0; i < selCols.size(); ++i) {
        selCols[i]->data_index = int(i);
        selCols[i]->fk_fixed = false;
    }
    FKeyDraw.clear();
    // The keys whose every column draws from a source take their tuples once each; a key with a
    // sequence is unique as it is, one with other methods cannot be made so here.
    std::vector<std::vector<TdgColumn*>> keys;
    if (!uniqueKeys.empty()) {
        for (auto& names : uniqueKeys) {
            std::vector<TdgColumn*> key;
            for (auto& n : names)
                for (TdgColumn* c : selCols)
                    if (EqualIdentText(c->name, n)) key.push_back(c);
            if (!key.empty() && key.size() == names.size()) keys.push_back(std::move(key));
        }
    } else {
        std::vector<TdgColumn*> pk;
        for (TdgColumn* c : selCols)
            if (c->keys == L'P') pk.push_back(c);
        if (!pk.empty()) keys.push_back(std::move(pk));
        for (TdgColumn* c : selCols)
            if (c->keys == L'U') keys.push_back({c});
    }
    for (auto& key : keys) {
        bool taken = false;
        for (auto& d : FKeyDraw)
            for (auto& p : d->parts)
                for (TdgColumn* c : key) taken = taken || p.leader == LeaderOf(*this, c);
        if (taken) continue;
        if (auto d = MakeDraw(*this, key)) FKeyDraw.push_back(std::move(d));
    }
    for (auto& d : FKeyDraw) {
        for (auto& p : d->parts) p.leader->fk_fixed = true;
        if (uint64_t(rows) > d->space) {
            if (FProject && FProject->Process)
                FProject->Process->LogMsg(L"Table " + objPath + L": the key (" + JoinNames(d->names) + L") has " +
                                              CountNoun(int64_t(d->space), L"distinct value") + L"; " +
                                              CountNoun(int64_t(d->space), L"row") + L" generated instead of " +
                                              std::to_wstring(rows) + L".",
                                          3);
            rows = int64_t(d->space);
        }
    }
    return rows;
}

void TdgTable::GenerateRows(TDbType dbType, int64_t first, int64_t count) {
    TDgGenContext ctx = FProject->GenContext();
    // A block's rows are kept for the next block: their values are replaced, not reallocated.
    Data.resize(size_t(count));
    for (auto& row : Data) row.resize(size_t(selCnt));
    const size_t nc = selCols.size();
    for (int64_t r = 0; r < count; ++r) {
        for (auto& d : FKeyDraw) d->Draw(ctx.rnd);
        std::vector<TVariant>& row = Data[size_t(r)];
        for (size_t i = 0; i < nc; ++i) {
            TdgColumn* c = selCols[i];
            try {
                c->GenerateInto(row[size_t(c->data_index)], dbType, first + r, ctx);
            } catch (const EdgValidate&) {
                ResetData();
                throw;
            } catch (const std::exception& e) {
                ResetData();
                throw EdgValidate(c, ExceptionText(e), fiColumn, this);
            }
            if (c->lookupData && !row[size_t(c->data_index)].IsEmpty()) c->lookupData->Add(row[size_t(c->data_index)]);
            if (c->fk_col_num == 1)
                for (size_t j = i + 1; j < nc; ++j)
                    if (selCols[j]->fk_index == c->fk_index && selCols[j]->fk_col_num > 1)
                        selCols[j]->fk_last_rnd = c->fk_last_rnd;
        }
    }
}

void TdgTable::EndGenerate() {
    for (auto& d : FKeyDraw)
        for (auto& p : d->parts) p.leader->fk_fixed = false;
    FKeyDraw.clear();
}

void TdgTable::Generate(TDbType dbType, bool forPreview) {
    int64_t rows = rowCount < 0 ? 0 : rowCount;
    if (forPreview && rows > 100) rows = 100;
    struct TEnd {
        TdgTable& t;
        ~TEnd() { t.EndGenerate(); }
    } end{*this};
    rows = BeginGenerate(dbType, rows);
    GenerateRows(dbType, 0, rows);
}

} // namespace qv
