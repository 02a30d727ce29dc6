// Column lists of CREATE TABLE texts, table variables and record types, read into cache rows.
#include "assist/cache/ColumnListParser.h"

#include "assist/cache/AssistCache.h"
#include "db/sql/SqlScan.h"
#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

namespace {

// Characters from 128 up belong to a word, as in the scanner core: in every locale.
bool IsIdent(wchar_t c) { return c >= 128 || c == L'$' || c == L'#' || c == L'@' || IsIdentChar(c); }
// The word at p equals w (ignoring case) and does not run on into an identifier.
bool WordAt(const wchar_t* p, const wchar_t* w) {
    size_t n = 0;
    for (; w[n]; ++n)
        if (AsciiUpper(p[n]) != w[n]) return false;
    return !IsIdent(p[n]);
}

// The end of the literal, quoted name or dollar-quoted body that starts at p under the kind's
// quoting, or null when none starts there. Comments are blanked before the columns are read.
const wchar_t* QuotedEnd(const wchar_t* text, const wchar_t* p, unsigned dialect) {
    const wchar_t* after = nullptr;
    switch (SqlSpanAt(p, nullptr, p > text ? p[-1] : 0, dialect, &after)) {
        case ssStringLit:
        case ssQuotedName:
        case ssDollarQuote:
            return after;
        default:
            return nullptr;
    }
}

// Appends [from, to) to a type text, each run of characters up to blank as one blank.
void AppendType(std::wstring& ty, const wchar_t* from, const wchar_t* to) {
    while (from < to) {
        if (*from <= L' ') {
            while (from < to && *from <= L' ') ++from;
            ty += L' ';
        } else {
            ty += *from++;
        }
    }
}

const wchar_t* const kConstraintWords[] = {L"CONSTRAINT", L"CHECK",   L"REFERENCES", L"COLLATE",
                                           L"PRIMARY",    L"FOREIGN", L"UNIQUE",     L"INDEX"};

} // namespace

PCacheObject TColumnListParser::Parse(wchar_t* text, TDbType dbType, bool asRows, int* rawIdOut) {
    int n = CountTopCommas(text, dbType) + 1;
    PCacheObject tmp = nullptr;
    int rawId = -1;
    if (asRows) {
        rawId = c_.AllocRaw(n, false);
        if (rawIdOut) *rawIdOut = rawId;
    } else {
        tmp = c_.GetTmpObj(n);
        tmp->typ = otTable;
    }
    auto rowAt = [&](int i) -> TCacheRaw* { return asRows ? &c_.raw[size_t(rawId)][size_t(i)] : tmp->get_raw(i); };
    const unsigned dialect = SqlDialectFlags(dbType);
    bool pg = dbType == dbPostgre || dbType == dbRedshift || dbType == dbGreenplum;
    bool identity = dbType == dbSqlServer || dbType == dbDB2 || dbType == dbSybASE || dbType == dbSybASA;
    enum { stName = 1, stType = 2, stCons = 3, stConsCols = 4 } state = stName;
    enum { ckNone, ckPrimary, ckForeign, ckUnique, ckIndex } kind = ckNone;
    int row = 0, colsRead = 0;
    bool cut = false;
    const wchar_t* p = text;
    auto skipToItemEnd = [&] {
        int depth = 0;
        while (*p && !(depth == 0 && (*p == L',' || *p == L')'))) {
            if (const wchar_t* e = QuotedEnd(text, p, dialect)) {
                p = e;
                continue;
            }
            if (*p == L'(')
                ++depth;
            else if (*p == L')')
                --depth;
            ++p;
        }
    };
    while (true) {
        while (*p && *p <= L' ') ++p;
        if (!*p) break;
        wchar_t c = *p;
        if (c == L'(' && state == stCons) {
            state = stConsCols;
            ++p;
            continue;
        }
        if (c == L')') {
            if (state != stConsCols) break;
            state = stCons;
            ++p;
            continue;
        }
        if (c == L',') {
            ++p;
            if (state == stCons) kind = ckNone;
            if (state == stCons || state == stConsCols) continue;
            if (++row >= n) break;
            state = stName;
            continue;
        }
        if (state == stName) {
            bool isCons = false;
            for (auto w : kConstraintWords) {
                size_t k = std::wcslen(w);
                bool eq = true;
                for (size_t i = 0; i < k && eq; ++i) eq = AsciiUpper(p[i]) == w[i];
                if (eq && (p[k] <= L' ' || p[k] == L'(')) {
                    isCons = true;
                    break;
                }
            }
            if (isCons) {
                if (!cut) {
                    cut = true;
                    if (!asRows) c_.obj[tmp->subId].resize(size_t(row));
                }
                state = stCons;
                continue;
            }
            TCacheRaw* r = rowAt(row);
            std::wstring name;
            wchar_t close = c == L'"' ? L'"' : c == L'[' ? L']' : c == L'`' ? L'`' : 0;
            if (close) {
                for (++p; *p && *p != close; ++p) name += *p;
                if (*p) ++p;
            } else {
                while (*p && *p > L' ' && *p != L',' && *p != L'(' && *p != L')') name += *p++;
            }
            r->SetColName(name);
            r->col_isnull = 'Y';
            colsRead = row + 1;
            state = stType;
            continue;
        }
        if (state == stType) {
            TCacheRaw* r = rowAt(row);
            std::wstring ty;
            int depth = 0;
            // A leading quote is not part of the type; the rest of a quoted type name is.
            if (*p == L'"' || *p == L'[' || *p == L'`') {
                const wchar_t* e = QuotedEnd(text, p, dialect);
                ++p;
                if (e) {
                    AppendType(ty, p, e);
                    p = e;
                }
            }
            bool ended = false;
            while (*p && !ended) {
                if (depth == 0 && (*p == L',' || *p == L')')) break;
                if (*p <= L' ') {
                    while (*p && *p <= L' ') ++p;
                    if (!ty.empty()) ty += L' ';
                    continue;
                }
                // Literals, quoted names and bodies go into the type whole: their commas,
                // brackets and words end nothing ("default 'x,y'", "default $$not null$$").
                if (const wchar_t* e = QuotedEnd(text, p, dialect)) {
                    AppendType(ty, p, e);
                    p = e;
                    continue;
                }
                bool boundary = !ty.empty() && (ty.back() == L' ' || ty.back() == L')');
                if (boundary && depth == 0) {
                    auto generated = [&] { r->col_isnull = 'A'; };
                    if ((dbType == dbMySql && WordAt(p, L"AUTO_INCREMENT")) || (identity && WordAt(p, L"IDENTITY")) ||
                        (pg && (WordAt(p, L"NEXTVAL") || WordAt(p, L"SERIAL"))) ||
                        (dbType == dbSqlServer && WordAt(p, L"TIMESTAMP"))) {
                        generated();
                    } else {
                        const wchar_t* q = p;
                        auto notNull = [&] {
                            if (!WordAt(q, L"NOT")) return false;
                            const wchar_t* s = q + 3;
                            while (*s && *s <= L' ') ++s;
                            return WordAt(s, L"NULL");
                        };
                        auto primaryKey = [&] {
                            if (!WordAt(q, L"PRIMARY")) return false;
                            const wchar_t* s = q + 7;
                            while (*s && *s <= L' ') ++s;
                            return WordAt(s, L"KEY");
                        };
                        if (notNull()) {
                            if (r->col_isnull != 'A') r->col_isnull = 'N';
                            ended = true;
                        } else if (WordAt(p, L"NULL") || WordAt(p, L"COLLATE"))
                            ended = true;
                        else if (WordAt(p, L"INDEX") && r->col_isnull != 'A') {
                            r->col_index = 'I';
                            ended = true;
                        } else if (primaryKey()) {
                            if (r->col_isnull != 'A') r->col_isnull = 'N';
                            r->col_key = 'P';
                            ended = true;
                        } else if (WordAt(p, L"UNIQUE")) {
                            if (r->col_isnull != 'A') r->col_isnull = 'N';
                            r->col_key = 'U';
                            ended = true;
                        }
                        if (ended) break;
                    }
                }
                if (*p == L'(')
                    ++depth;
                else if (*p == L')')
                    --depth;
                ty += *p++;
            }
            // The rest of this column's definition is not read.
            if (ended) skipToItemEnd();
            while (!ty.empty() && ty.back() == L' ') ty.pop_back();
            r->SetColType(ty);
            // p is at the comma or bracket that ends the column, or at the end.
            continue;
        }
        if (state == stCons) {
            if (WordAt(p, L"PRIMARY"))
                kind = ckPrimary;
            else if (WordAt(p, L"FOREIGN"))
                kind = ckForeign;
            else if (WordAt(p, L"UNIQUE"))
                kind = ckUnique;
            else if (WordAt(p, L"INDEX"))
                kind = ckIndex;
            while (*p && *p > L' ' && *p != L'(' && *p != L',' && *p != L')') ++p;
            continue;
        }
        // stConsCols: a column named in a table constraint.
        if (c == L'"' || c == L'[' || c == L'`') ++p;
        std::wstring name;
        while (*p && *p > L' ' && *p != L',' && *p != L')' && *p != L'"' && *p != L']' && *p != L'`') name += *p++;
        if (*p == L'"' || *p == L']' || *p == L'`') ++p;
        if (name.empty()) {
            if (*p && *p != L',' && *p != L')') ++p;
            continue;
        }
        for (int i = 0; i < colsRead; ++i) {
            TCacheRaw* r = rowAt(i);
            if (CompareText16(r->col_name, name.c_str(), int(name.size())) != 0) continue;
            switch (kind) {
                case ckPrimary:
                    r->col_key = 'P';
                    break;
                case ckForeign:
                    r->col_key = 'F';
                    break;
                case ckUnique:
                    if (r->col_key != 'P') r->col_key = 'U';
                    break;
                case ckIndex:
                    r->col_index = 'I';
                    break;
                default:
                    break;
            }
            break;
        }
    }
    if (!asRows && !cut) c_.obj[tmp->subId].resize(size_t(std::min(colsRead, n)));
    return tmp;
}

} // namespace qv
