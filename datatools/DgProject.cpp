// The model: column types and their default ranges, the table and project operations, and
// validation, which turns a column's parameter texts into typed working values.
#include "datatools/DgProject.h"

#include <algorithm>
#include <cmath>

#include "db/CellParse.h"
#include "db/DbUnit.h"
#include "db/DbValues.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"

namespace qv {

const wchar_t* const GeneratorTypeNames[9] = {L"skip",  L"constant",    L"null",         L"random",      L"sequence",
                                              L"cycle", L"foreign key", L"lookup table", L"library data"};
const wchar_t* const TextCaseNames[3] = {L"mixed", L"upper", L"lower"};
const wchar_t* const RandomTextNames[10] = {L"words from dictionary",
                                            L"alpha characters",
                                            L"alpha characters with spaces",
                                            L"alpha-numeric characters",
                                            L"alpha-numeric characters with spaces",
                                            L"numeric characters",
                                            L"binary string",
                                            L"symbol characters",
                                            L"all characters",
                                            L"custom character set"};

// The base class gets UTF-8 for what(), while message keeps the wide text. The column throws
// without a table; TdgTable::Validate fills that in as the error passes.
EdgValidate::EdgValidate(TdgColumn* c, const std::wstring& msg, int fldIdx, TdgTable* tbl)
    : std::runtime_error(EncodeUtf8(msg)), message(msg), fieldIdx(fldIdx), column(c), table(tbl) {}

// Drops a row when each of its cells is empty or an empty string; one number or one blank
// character keeps it. Whole rows are moved in order, so cells stays a multiple of width. With
// width 2, the cells "", "", "a", "" become "a", "".
void TSourceRows::RemoveEmptyRows() {
    std::vector<TVariant> kept;
    kept.reserve(cells.size());
    const size_t n = Count();
    for (size_t r = 0; r < n; ++r) {
        bool empty = true;
        for (int f = 0; f < width && empty; ++f) {
            const TVariant& v = At(r, f);
            if (v.IsEmpty()) continue;
            const std::wstring* w = v.AsWideString();
            const std::string* a = v.AsString();
            empty = (w && w->empty()) || (a && a->empty());
        }
        if (empty) continue;
        for (int f = 0; f < width; ++f) kept.push_back(std::move(cells[r * size_t(width) + size_t(f)]));
    }
    cells = std::move(kept);
}

// ---- dates ----------------------------------------------------------------------------------

namespace {

// Moves i past the digits it read even when it returns false, so a caller that tries another form
// must reset i itself. It stops at maxDigits and leaves the rest: "2024" with a maximum of 2 gives
// 20 and leaves "24".
bool ReadNum(const std::wstring& s, size_t& i, int minDigits, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (i < s.size() && n < maxDigits && s[i] >= L'0' && s[i] <= L'9') {
        v = v * 10 + (s[i] - L'0');
        ++i;
        ++n;
    }
    out = v;
    return n >= minDigits;
}

// Reads h:nn, then optional seconds, fraction and AM/PM, and leaves i behind what it read. frac is
// set only on success.
bool ReadTime(const std::wstring& s, size_t& i, double& frac) {
    int h = 0, n = 0, sec = 0, ms = 0;
    if (!ReadNum(s, i, 1, 2, h) || i >= s.size() || s[i] != L':') return false;
    ++i;
    if (!ReadNum(s, i, 2, 2, n)) return false;
    if (i < s.size() && s[i] == L':') {
        ++i;
        if (!ReadNum(s, i, 2, 2, sec)) return false;
        if (i < s.size() && (s[i] == L'.' || s[i] == L',')) {
            ++i;
            int digits = 0, v = 0;
            while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
                // Digits after the third are read but dropped, and missing ones are filled below:
                // ".5" becomes 500 milliseconds, ".123456" becomes 123.
                if (digits < 3) v = v * 10 + (s[i] - L'0');
                ++digits;
                ++i;
            }
            if (digits == 0) return false;
            for (int d = digits; d < 3; ++d) v *= 10;
            ms = v;
        }
    }
    while (i < s.size() && s[i] == L' ') ++i;
    if (i + 1 < s.size() && (s[i] == L'A' || s[i] == L'a' || s[i] == L'P' || s[i] == L'p') &&
        (s[i + 1] == L'M' || s[i + 1] == L'm')) {
        // With AM or PM the hour must be on the 12-hour clock, so "13:00 PM" and "0:30 AM" are
        // refused. The remainder by 12 then turns 12 AM into 0, 12 PM into 12 and 3 PM into 15.
        if (h < 1 || h > 12) return false;
        const bool pm = s[i] == L'P' || s[i] == L'p';
        h = h % 12 + (pm ? 12 : 0);
        i += 2;
    }
    if (h > 23 || n > 59 || sec > 59) return false;
    frac = EncodeTime(h, n, sec, ms);
    return true;
}

} // namespace

// Tries a year-first date, then a day- or month-first date, then a time alone, whose result is
// just the day fraction. out is written only on success, so a caller's value survives a bad text.
bool ParseDgDateTime(const std::wstring& text, double& out) {
    const std::wstring s = TrimStr(text);
    if (s.empty()) return false;
    size_t i = 0;
    int a = 0, b = 0, c = 0;
    double date = 0;
    bool haveDate = false;
    try {
        if (ReadNum(s, i, 4, 4, a) && i < s.size() && (s[i] == L'-' || s[i] == L'/')) {
            const wchar_t sep = s[i++];
            // Both separators must be the same character: "2024-01/02" is refused.
            if (!ReadNum(s, i, 1, 2, b) || i >= s.size() || s[i] != sep) return false;
            ++i;
            if (!ReadNum(s, i, 1, 2, c)) return false;
            date = EncodeDate(a, b, c);
            haveDate = true;
        } else {
            // The failed attempt has already moved i over leading digits, so the next form starts
            // again from the beginning.
            i = 0;
            if (ReadNum(s, i, 1, 2, a) && i < s.size() && (s[i] == L'.' || s[i] == L'/')) {
                const wchar_t sep = s[i++];
                if (!ReadNum(s, i, 1, 2, b) || i >= s.size() || s[i] != sep) return false;
                ++i;
                int y = 0;
                if (!ReadNum(s, i, 4, 4, y)) return false;
                // dd.mm.yyyy, and the United States' mm/dd/yyyy.
                date = sep == L'.' ? EncodeDate(y, b, a) : EncodeDate(y, a, b);
                haveDate = true;
            } else {
                // The digits just read may be the hour of a text such as "14:30", which ReadTime
                // has to see from its start.
                i = 0;
            }
        }
        double frac = 0;
        if (haveDate) {
            // The time is optional, but once a T or a space follows the date a valid time must
            // come after it.
            if (i < s.size() && (s[i] == L'T' || s[i] == L' ')) {
                ++i;
                if (!ReadTime(s, i, frac)) return false;
            }
        } else if (!ReadTime(s, i, frac)) {
            return false;
        }
        // A closing Z is skipped without any shift of the time. Other text left over makes the
        // whole value invalid.
        if (i < s.size() && s[i] == L'Z') ++i;
        if (i != s.size()) return false;
        out = date + frac;
        return true;
    } catch (const std::exception&) {
        return false; // a day or month that does not exist
    }
}

// ---- column types ---------------------------------------------------------------------------

namespace {

// Counts the items of a type's list, with from just behind the opening bracket. Commas and
// brackets inside quotes don't count: enum('a','b,c') gives 2. A doubled quote inside an item
// flips quoted twice and so changes nothing.
int EnumItemCount(const std::wstring& t, size_t from) {
    int n = 1;
    bool quoted = false;
    for (size_t i = from; i < t.size() && !(t[i] == L')' && !quoted); ++i) {
        if (t[i] == L'\'') quoted = !quoted;
        if (t[i] == L',' && !quoted) ++n;
    }
    return n;
}

std::wstring PowTwoLess1(int bits) {
    // Shifting a signed 64-bit one by 63 would leave the range of int64_t, so larger widths get
    // its maximum. Three bits give 7.
    if (bits >= 63) return L"9223372036854775807";
    return std::to_wstring((int64_t(1) << bits) - 1);
}

} // namespace

// Sets the bind type, the size and the default range together. The ranges are kept as texts, like
// the ones a user types, and become typed values only in Validate.
void TdgColumn::SetType(const std::wstring& dType, TDbType dbType) {
    datatype = dType;
    bindtype = GetBindType(dType, &col_Size, &dec_count);
    std::wstring t = TrimStr(dType);
    // A type may come with a caption before " - "; only the part behind it is compared below,
    // while datatype keeps the whole text.
    const size_t cap = t.find(L" - ");
    if (cap != std::wstring::npos) t.erase(0, cap + 3);
    switch (bindtype) {
        case btInteger: {
            if (StartsAsciiText(t, L"bool")) {
                vMin = L"0";
                vMax = L"1";
            } else if (StartsAsciiText(t, L"enum(")) {
                // MySQL numbers enum items from 1 and stores a set as a bit mask, so an enum of
                // three items ranges from 1 to 3 and a set of three from 0 to 7.
                vMin = L"1";
                vMax = std::to_wstring(EnumItemCount(t, 5));
            } else if (StartsAsciiText(t, L"set(")) {
                vMin = L"0";
                vMax = PowTwoLess1(EnumItemCount(t, 4));
            } else if (StartsAsciiText(t, L"bit")) {
                vMin = L"0";
                vMax = PowTwoLess1(col_Size <= 1 ? 1 : col_Size);
            } else {
                // In MySQL, ZEROFILL makes a column unsigned as well. A bigint keeps the signed
                // maximum in both cases, because integer parameters are handled as int64_t.
                const bool uns = PosAsciiText(L"UNSIGNED", t) > 0 || PosAsciiText(L"ZEROFILL", t) > 0;
                vMin = L"0";
                if (StartsAsciiText(t, L"tinyint") || StartsAsciiText(t, L"int1"))
                    vMax = uns ? L"255" : L"127";
                else if (StartsAsciiText(t, L"smallint") || StartsAsciiText(t, L"int2"))
                    vMax = uns ? L"65535" : L"32767";
                else if (StartsAsciiText(t, L"mediumint"))
                    vMax = uns ? L"16777215" : L"8388607";
                else if (StartsAsciiText(t, L"bigint") || StartsAsciiText(t, L"int8"))
                    vMax = L"9223372036854775807";
                else
                    vMax = uns ? L"4294967295" : L"2147483647";
                // A declared size narrows the range only when it has fewer digits than the type's
                // own maximum. For a signed int, size 3 gives 999, while size 10 or 11 leaves
                // 2147483647.
                const int digits = col_Size - (uns ? 1 : 0);
                if (digits > 0 && size_t(digits) < vMax.size()) vMax = std::wstring(size_t(digits), L'9');
            }
            break;
        }
        case btFloat:
            // The default maximum is made of the whole digits alone: size 6 with 2 decimals gives
            // 9999. A size above 9 leaves vMax as it was.
            if (col_Size >= 1 && col_Size <= 9)
                vMax = col_Size - dec_count > 0 ? std::wstring(size_t(col_Size - dec_count), L'9') : L"";
            if (EqualAsciiText(t, L"money") || EqualAsciiText(t, L"smallmoney")) dec_count = 4;
            break;
        case btTimestamp:
            // An Oracle DATE carries a time of day, so it keeps the time portion that a plain date
            // elsewhere loses.
            timePortion = !(EqualAsciiText(t, L"date") && dbType != dbOracle);
            // On these servers timestamp is a row version and not a date. As btUndefined the
            // column is refused by Validate for random, sequence and cycle values.
            if (EqualAsciiText(t, L"timestamp") && (dbType == dbSqlServer || dbType == dbSybASE))
                bindtype = btUndefined;
            break;
        default:
            break;
    }
}

// Takes bind type, size and decimals from the destination type, replacing those of SetType, but
// leaves the ranges alone.
void TdgColumn::SetDstType(const std::wstring& dType) {
    dst_type = dType;
    bindtype = GetBindType(dType, &col_Size, &dec_count);
}

// Merges a further observed type into the column, moving only towards types that can hold both.
// Integer then float gives float; a timestamp after that gives string, and a later integer changes
// nothing. btStringW never falls back to btString.
void TdgColumn::SetBindType(TBindType bt) {
    if (bt == bindtype) return;
    if ((bindtype == btString || bindtype == btStringW) && bt != btStringW) return;
    if (bindtype == btUndefined || bt == btString || bt == btStringW || (bt == btFloat && bindtype == btInteger)) {
        bindtype = bt;
        return;
    }
    if (bt == btTimestamp || bindtype == btTimestamp) bindtype = btString;
}

// Builds the type for creating this column on the given server. Texts longer than the server's
// limit for the sized type go to a large text type, so order matters: the length tests come before
// the plain VARCHAR.
std::wstring TdgColumn::GetColType(TDbType db) const {
    // An unknown size counts as 1, so that no type is written with a length of zero.
    const int n = col_Size > 0 ? col_Size : 1;
    const std::wstring ns = L"(" + std::to_wstring(n) + L")";
    switch (bindtype) {
        case btString:
            if (db == dbOracle) return n > 4000 ? L"CLOB" : L"VARCHAR2" + ns;
            if (db == dbSqlServer && n > 8000) return L"VARCHAR(MAX)";
            if ((db == dbMySql || db == dbDB2) && n > 65535) return L"TEXT";
            if (db == dbSybASE && n > 2048) return L"TEXT";
            if (db == dbSybASA && n > 32767) return L"LONG VARCHAR";
            return L"VARCHAR" + ns;
        case btInteger: {
            // A column whose values pass 32 bits is created BIGINT, so its rows are not lost.
            bool wide = col_Size > 9;
            try {
                if (!vMax.empty() && std::abs(std::stoll(vMax)) > 2147483647LL) wide = true;
                if (!vMin.empty() && std::abs(std::stoll(vMin)) > 2147483647LL) wide = true;
            } catch (const std::exception&) {
                // seam-check: allow empty-catch — a range that is no number decides nothing.
            }
            // SQLite's INTEGER holds 64 bits already. Oracle gets 19 digits, the length of the
            // largest int64_t.
            if (!wide || db == dbSqlite || db == dbAccess) return L"INTEGER";
            return db == dbOracle ? L"NUMBER(19)" : L"BIGINT";
        }
        case btFloat:
            // Exact decimals stay exact when their precision is known.
            if (col_Size > 0 && col_Size <= 38) {
                // Size 10 with 2 decimals gives DECIMAL(10,2), or NUMBER(10,2) on Oracle. An
                // unknown size or one above 38 falls through to FLOAT.
                const std::wstring ps = L"(" + std::to_wstring(col_Size) + L"," + std::to_wstring(dec_count) + L")";
                return (db == dbOracle ? L"NUMBER" : L"DECIMAL") + ps;
            }
            return L"FLOAT";
        case btTimestamp:
            // SQL Server's own TIMESTAMP type is a row version and can't take a date, hence
            // DATETIME.
            if (db == dbSqlServer || db == dbMySql || db == dbSybASE || db == dbSybASA || db == dbAccess)
                return L"DATETIME";
            // An Oracle DATE keeps the time of day; elsewhere DATE would drop it.
            return db == dbOracle ? L"DATE" : L"TIMESTAMP";
        case btBinary:
            switch (db) {
                case dbOracle:
                    return L"RAW" + ns;
                case dbSqlServer:
                case dbMySql:
                case dbSybASE:
                case dbSybASA:
                case dbAccess:
                    return L"BINARY" + ns;
                case dbDB2:
                    // FOR BIT DATA keeps DB2 from treating the bytes as text and converting them
                    // between code pages.
                    return L"VARCHAR" + ns + L" FOR BIT DATA";
                case dbPostgre:
                case dbGreenplum:
                    return L"bytea";
                case dbRedshift:
                    return L"VARCHAR" + ns;
                case dbSqlite:
                    return L"BLOB";
                case dbNetezza:
                    return L"VARBINARY" + ns;
                case dbTeradata:
                    return L"VARBYTE" + ns;
                default:
                    return L"VARCHAR" + ns;
            }
        case btInterval:
            return L"INTERVAL";
        case btStringW:
            if (db == dbOracle) return n > 4000 ? L"NCLOB" : L"NVARCHAR2" + ns;
            if (db == dbDB2) return n > 65535 ? L"DBCLOB" : L"VARGRAPHIC" + ns;
            if (db == dbPostgre || db == dbRedshift || db == dbGreenplum || db == dbMySql) return L"VARCHAR" + ns;
            if (db == dbSqlServer && n > 8000) return L"NVARCHAR(MAX)";
            if (db == dbSybASE && n > 2048) return L"UNITEXT";
            if (db == dbSybASA && n > 32767) return L"NTEXT";
            return L"NVARCHAR" + ns;
        default:
            return db == dbOracle ? L"VARCHAR2(255)" : L"VARCHAR(255)";
    }
}

// ---- validation -----------------------------------------------------------------------------

namespace {

bool IsNumericValue(const TVariant& v) { return v.IsNumeric(); }

// A parameter text as the column's bind type asks; errors become EdgValidate of that field.
TVariant Convert(TdgColumn& c, const std::wstring& text, int field) {
    // Parsing uses the trimmed text, but the default case returns the text as typed, so a string
    // constant keeps its outer blanks. Error messages quote the typed text too.
    const std::wstring s = TrimStr(text);
    switch (c.bindtype) {
        case btInteger:
            if (auto v = ParseInteger(s)) return TVariant(*v);
            throw EdgValidate(&c, L"'" + text + L"' is not a valid integer value", field);
        case btFloat:
            if (auto v = ParseDecimal(s)) return TVariant(*v);
            throw EdgValidate(&c, L"'" + text + L"' is not a valid floating point value", field);
        case btTimestamp: {
            double d = 0;
            if (ParseDgDateTime(s, d)) return TVariant::DateTime(d);
            throw EdgValidate(&c, L"'" + text + L"' is not a valid date and time", field);
        }
        case btInterval:
        case btIntervalDS:
            try {
                TSQLInterval iv;
                StrToInterval(iv, s);
                return TVariant(IntervalToFloat(iv));
            } catch (const std::exception& e) {
                throw EdgValidate(&c, ExceptionText(e), field);
            }
        case btIntervalYM:
            // A plain integer is taken as a number of months. Otherwise the interval is parsed and
            // reduced to months: 2 years and 3 months give 27, with the sign applied last.
            if (auto v = ParseInteger(s)) return TVariant(*v);
            try {
                TSQLInterval iv;
                StrToInterval(iv, s);
                const int64_t months = int64_t(iv.year) * 12 + iv.month;
                return TVariant(iv.negative ? -months : months);
            } catch (const std::exception& e) {
                throw EdgValidate(&c, ExceptionText(e), field);
            }
        default:
            return TVariant(text);
    }
}

int64_t IntParam(TdgColumn& c, const std::wstring& text, int field) {
    if (auto v = ParseInteger(TrimStr(text))) return *v;
    throw EdgValidate(&c, L"'" + text + L"' is not a valid integer value", field);
}

// A start or bound of a sequence or cycle: numbers of the numeric kinds; a text column counts
// in integers.
TVariant NumericParam(TdgColumn& c, const std::wstring& text, int field, int64_t def, const wchar_t* notNumeric) {
    // A blank text gives def, which for a timestamp column is read as a day number. notNumeric is
    // the message for text columns; the numeric kinds report through Convert.
    if (TrimStr(text).empty()) {
        if (c.bindtype == btTimestamp) return TVariant::DateTime(double(def));
        return TVariant(def);
    }
    switch (c.bindtype) {
        case btInteger:
        case btFloat:
        case btTimestamp:
        case btInterval:
        case btIntervalDS:
        case btIntervalYM:
            return Convert(c, text, field);
        default:
            if (auto v = ParseInteger(TrimStr(text))) return TVariant(*v);
            throw EdgValidate(&c, notNumeric, field);
    }
}

int CompareValues(const TVariant& a, const TVariant& b) {
    // Whole numbers are compared as int64_t, because a double can't tell neighbours above 2^53
    // apart: 9007199254740993 would equal 9007199254740992.
    if (a.IsOrdinal() && b.IsOrdinal()) {
        const int64_t x = a.ToInt64(), y = b.ToInt64();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace

// Fills _v1 and _v2 from the parameter texts as the generator type asks, and throws EdgValidate
// with the offending field at the first problem. Call it again after changing the texts, the type
// or the generator, since the working values don't follow by themselves.
void TdgColumn::Validate(TDbType dbType) {
    // Cleared first, so that a generator without bounds doesn't keep those of an earlier
    // validation.
    _v1 = TVariant();
    _v2 = TVariant();
    if ((bindtype == btUndefined && (genType == gtRandom || genType == gtSequence || genType == gtCycle)) ||
        (bindtype == btGUID && (genType == gtSequence || genType == gtCycle)))
        throw EdgValidate(this, L"Chosen generation method is not compatible with the column data type.", fiMethod);
    switch (genType) {
        case gtConst:
            _v1 = Convert(*this, vConst, fiConst);
            break;
        case gtNull:
            // Y in properties marks a column that accepts nulls.
            if (properties != L'Y') throw EdgValidate(this, L"Column is not nullable", fiMethod);
            break;
        case gtRandom:
            switch (bindtype) {
                case btString:
                case btBinary:
                case btStringW: {
                    // For texts and binaries the range is a length and not a value. A blank
                    // minimum means 1, but a typed 0 is allowed and permits empty strings.
                    const int64_t mn = TrimStr(vMin).empty() ? 1 : IntParam(*this, vMin, fiMin);
                    if (mn < 0) throw EdgValidate(this, L"String length can not be a negative value.", fiMin);
                    _v1 = TVariant(mn);
                    int64_t mx = 0;
                    if (!TrimStr(vMax).empty()) {
                        mx = IntParam(*this, vMax, fiMax);
                    } else {
                        // Without a typed maximum the column size is the limit. A
                        // PostgreSQL-family "var" type without a length, or a binary of size 0,
                        // has no useful size and gets 1024; other columns get at least 1.
                        const bool pg = dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum;
                        if (col_Size == 0 && ((pg && PosAsciiText(L"var", datatype) > 0) || bindtype == btBinary))
                            mx = 1024;
                        else
                            mx = col_Size < 1 ? 1 : col_Size;
                    }
                    _v2 = TVariant(mx);
                    break;
                }
                case btTimestamp: {
                    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
                    // Blank bounds span the current local year, from 1 January to 1 January of the
                    // next, so the defaults move with the clock.
                    DecodeDateTime(SysSeams().nowLocal(), y, m, d, h, n, s, ms);
                    _v1 = TrimStr(vMin).empty() ? TVariant::DateTime(EncodeDate(y, 1, 1)) : Convert(*this, vMin, fiMin);
                    _v2 = TrimStr(vMax).empty() ? TVariant::DateTime(EncodeDate(y + 1, 1, 1))
                                                : Convert(*this, vMax, fiMax);
                    break;
                }
                case btInteger:
                case btFloat:
                case btInterval:
                case btIntervalYM:
                case btIntervalDS:
                    _v1 = TrimStr(vMin).empty() ? TVariant(int64_t(1)) : Convert(*this, vMin, fiMin);
                    _v2 = TrimStr(vMax).empty() ? TVariant(int64_t(255)) : Convert(*this, vMax, fiMax);
                    // A blank bound is an integer while a typed one may be a fraction, as with
                    // blank and 2.5; both become doubles so that the pair is of one kind.
                    if (bindtype == btFloat || bindtype == btInterval || bindtype == btIntervalDS) {
                        _v1 = TVariant(_v1.ToDouble());
                        _v2 = TVariant(_v2.ToDouble());
                    }
                    break;
                default:
                    // Other bind types take no range here. Leaving now also skips the comparison
                    // below, which needs two filled values.
                    return;
            }
            // Equal bounds pass, so 5 to 5 always yields the same value or length.
            if (CompareValues(_v2, _v1) < 0) throw EdgValidate(this, L"Maximum must be greater than Minimum.", fiMin);
            break;
        case gtSequence:
            // A sequence has a start but no upper bound, so vMax is not looked at. A blank start
            // means 1.
            _v1 = NumericParam(*this, vMin, fiMin, 1, L"Start value must be of numeric type.");
            if (!IsNumericValue(_v1)) throw EdgValidate(this, L"Start value must be of numeric type.", fiMin);
            break;
        case gtCycle:
            _v1 = NumericParam(*this, vMin, fiMin, 1, L"Minimum value must be of numeric type.");
            if (!IsNumericValue(_v1)) throw EdgValidate(this, L"Minimum value must be of numeric type.", fiMin);
            // Two blank bounds give 1 to 10. A minimum of 20 with a blank maximum therefore fails
            // the comparison that follows.
            _v2 = NumericParam(*this, vMax, fiMax, 10, L"Maximum value must be of numeric type.");
            if (!IsNumericValue(_v2)) throw EdgValidate(this, L"Maximum value must be of numeric type.", fiMax);
            if (CompareValues(_v2, _v1) <= 0)
                throw EdgValidate(this, L"Maximum must be greater or equal than Minimum.", fiMin);
            break;
        case gtLookupTable:
        case gtLibraryData:
            // The number is optional here: a blank text leaves _v2 empty, and a text that is no
            // integer is an error of the maximum field.
            if (!TrimStr(vMax).empty()) _v2 = TVariant(IntParam(*this, vMax, fiMax));
            break;
        default:
            break;
    }
}

// ---- tables ---------------------------------------------------------------------------------

TdgColumn* TdgTable::AddColumn() {
    // The table owns the column. Because the vector holds pointers, the returned address stays
    // valid when more columns are added.
    Columns.push_back(std::make_unique<TdgColumn>());
    return Columns.back().get();
}

// Rebuilds selCols and selCnt along with the columns' working values. selCols holds plain pointers
// into Columns, so validate again after columns are added, removed or switched to or from skip.
// After an exception the list is only partly filled.
void TdgTable::Validate(TDbType dbType) {
    selCols.clear();
    selCnt = 0;
    try {
        CacheLibData();
        for (auto& c : Columns) {
            c->Validate(dbType);
            if (c->genType != gtSkip) {
                selCols.push_back(c.get());
                ++selCnt;
            }
        }
        // An inactive table may have all its columns skipped.
        if (active && selCnt == 0) throw EdgValidate(nullptr, L"No columns selected.", fiColumn);
    } catch (EdgValidate& e) {
        // The exception is caught by reference and passed on with a bare throw, so the same object
        // leaves here with its table set.
        e.table = this;
        throw;
    }
}

TdgColumn* TdgTable::FindColumn(const std::wstring& colName) const {
    for (auto& c : Columns)
        if (EqualIdentText(c->name, colName)) return c.get();
    return nullptr;
}

// With a key of several columns this gives the first one in column order.
TdgColumn* TdgTable::FindKeyCol(wchar_t key) const {
    for (auto& c : Columns)
        if (c->keys == key) return c.get();
    return nullptr;
}

std::wstring TdgTable::GetTableName() const {
    // CutLastName works on a copy, so objPath stays whole.
    std::wstring p = objPath;
    return CutLastName(p);
}

// Whether a column's lookupCol names a column of objName. The dot behind the name must match too:
// "dbo.Item" fits "dbo.Item.id" but not "dbo.Items.id".
bool TdgTable::HasReferenceTo(const std::wstring& objName) const {
    for (auto& c : Columns)
        if (c->lookupCol.size() > objName.size() && StartsText(objName, c->lookupCol, int(objName.size())) &&
            c->lookupCol[objName.size()] == L'.')
            return true;
    return false;
}

// Columns are compared by position and exactly, so another order or another letter case counts as
// different. Generator settings are ignored, and lookupCol matters only for columns whose key mark
// is F or R.
bool TdgTable::IsEqualDefinition(const TdgTable& o) const {
    if (Columns.size() != o.Columns.size()) return false;
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TdgColumn& a = *Columns[i];
        const TdgColumn& b = *o.Columns[i];
        if (a.name != b.name || a.datatype != b.datatype || a.properties != b.properties || a.keys != b.keys)
            return false;
        if ((a.keys == L'F' || a.keys == L'R') && a.lookupCol != b.lookupCol) return false;
    }
    return true;
}

// Copies the generator settings between columns of the same name; a column without a match keeps
// its own. The typed working values are not copied, so Validate has to run before they are used.
void TdgTable::SyncWith(const TdgTable& o) {
    for (auto& c : Columns) {
        const TdgColumn* s = o.FindColumn(c->name);
        if (!s) continue;
        c->genType = s->genType;
        c->vConst = s->vConst;
        c->vMin = s->vMin;
        c->vMax = s->vMax;
        c->lookupCol = s->lookupCol;
        c->timePortion = s->timePortion;
        c->textCase = s->textCase;
        c->prefix = s->prefix;
        c->percentNulls = s->percentNulls;
    }
}

// Exchanges the source and destination names and types; a second call puts the table's own fields
// back. When td is given, its labels are set to the names now in force.
void TdgTable::SwapDest(TTableData* td) {
    for (auto& c : Columns) {
        std::swap(c->name, c->dst_column);
        std::swap(c->datatype, c->dst_type);
    }
    std::swap(name, objPath);
    if (!td) return;
    for (auto& c : Columns) {
        // Skipped columns and those without a place in td have no label to change; the range test
        // also protects the index below.
        if (c->genType == gtSkip || c->data_index < 0 || c->data_index >= td->ColsCnt()) continue;
        td->cols[size_t(c->data_index)].colName = c->name;
        td->cols[size_t(c->data_index)].typeName = c->datatype;
    }
    td->tblName = objPath;
    // The separate name parts belong to the previous name and must not outlive it.
    td->tblNameParts.clear();
}

void TdgTable::ResetData() {
    // The columns' FData pointers and foreign key positions are reset with the rows, so that none
    // refers to data that was just cleared.
    Data.clear();
    for (auto& c : Columns) {
        c->FData = nullptr;
        c->fk_col_num = 0;
    }
}

// ---- projects -------------------------------------------------------------------------------

TdgProject::TdgProject() { FRandom.Seed(ClockSeed()); }

TdgProject::~TdgProject() {
    // The columns hold plain pointers such as lookupData, which ClearCache resets along with the
    // cache, so the tables go before the cache. The target is released last.
    Tables.clear();
    FCacheData.clear();
    ReleaseTarget();
}

TdgTable* TdgProject::AddTable() {
    Tables.push_back(std::make_unique<TdgTable>(this));
    return Tables.back().get();
}

// to is the position after the table was taken out: moving 0 to 2 in A, B, C gives B, C, A.
// Positions out of range are ignored.
void TdgProject::MoveTable(int from, int to) {
    if (from < 0 || to < 0 || from > Last() || to > Last() || from == to) return;
    auto t = std::move(Tables[size_t(from)]);
    Tables.erase(Tables.begin() + from);
    Tables.insert(Tables.begin() + to, std::move(t));
}

void TdgProject::DeleteTable(TdgTable* t) {
    // Links to the table are cut before it is destroyed, or its detail tables would keep a
    // dangling master. The caller's own pointer is invalid afterwards.
    for (auto& o : Tables)
        if (o->master == t) o->master = nullptr;
    for (auto it = Tables.begin(); it != Tables.end(); ++it)
        if (it->get() == t) {
            Tables.erase(it);
            return;
        }
}

void TdgProject::Validate(TDbType dbType) {
    // The cache must be cleared before the tables validate, because each of them calls
    // CacheLibData on the way.
    ClearCache();
    for (auto& t : Tables) t->Validate(dbType);
    // A log without a file name is an error only while the project has no file name either.
    if (saveLog && logFile.empty() && fileName.empty()) throw std::runtime_error("Log file is not selected.");
}

int TdgProject::FindTable(const std::wstring& path) const {
    for (size_t i = 0; i < Tables.size(); ++i)
        if (EqualIdentText(Tables[i]->objPath, path)) return int(i);
    return -1;
}

void TdgProject::SetDefOptions(TDbType dbType) {
    createTbls = 2;
    // SQL Server reads yyyyMMdd the same way under any language or date order setting, which is
    // not so for the dashed form with its datetime type.
    dateFmt = dbType == dbSqlServer || dbType == dbSybASE || dbType == dbSybASA ? L"yyyyMMdd" : L"yyyy-MM-dd";
}

// Drops the cached data and, with it, the plain pointers the columns hold, so that none is
// followed after its data is gone.
void TdgProject::ClearCache() {
    FCacheData.clear();
    for (auto& t : Tables)
        for (auto& c : t->Columns) {
            c->FData = nullptr;
            c->lookupData = nullptr;
        }
}

// A missing option and one set to an empty text look the same to the caller.
std::wstring TdgProject::Option(const std::wstring& n) const {
    for (auto& o : options)
        if (EqualAsciiText(o.first, n)) return o.second;
    return {};
}

// Names match without regard to ASCII case, so setting "Seed" replaces the value of "seed" and
// keeps the stored spelling; there is no second entry.
void TdgProject::SetOption(const std::wstring& n, const std::wstring& value) {
    for (auto& o : options)
        if (EqualAsciiText(o.first, n)) {
            o.second = value;
            return;
        }
    options.emplace_back(n, value);
}

// Call it before generating: a numeric "seed" option restarts the same random sequence for each
// run, while a blank or non-numeric one leaves the clock's seed. FSeed keeps the seed in use. A
// negative seed wraps, so -1 becomes the largest uint64_t.
void TdgProject::StartRandom(bool trimCustomSet) {
    const std::wstring seed = TrimStr(Option(L"seed"));
    FSeed = ClockSeed();
    if (!seed.empty())
        if (auto v = ParseInteger(seed)) FSeed = uint64_t(*v);
    FRandom.Seed(FSeed);
    // Trimming removes blanks at the ends of the custom set, so they are no longer among the
    // characters to draw from.
    FCustomChars = trimCustomSet ? TrimStr(customSet) : customSet;
}

} // namespace qv
