// Table sub-objects from the table-objects query and from SQLite DDL texts.
#include "assist/cache/TableObjects.h"

#include "db/sql/SqlScan.h"
#include "foundation/MySysUtils.h"

#include <cwctype>

namespace qv {

namespace {

enum TTok { tWord, tQuoted, tString, tOpen, tClose, tComma, tOther, tEnd };
struct TLex {
    explicit TLex(const wchar_t* text) : p(text) {}
    const wchar_t* p;
    std::wstring text; // word or identifier without its quotes
    const wchar_t* start = nullptr;
    TTok Next() {
        // Comments end where SQLite ends them (the shared scanner core).
        const unsigned flags = SqlDialectFlags(dbSqlite);
        for (;;) {
            while (*p && *p <= L' ') ++p;
            const wchar_t* after = nullptr;
            TSqlSpan span = SqlSpanAt(p, nullptr, 0, flags, &after);
            if (span == ssLineComment || span == ssBlockComment) {
                p = after;
                continue;
            }
            break;
        }
        start = p;
        text.clear();
        wchar_t c = *p;
        if (!c) return tEnd;
        if (c == L'(') {
            ++p;
            return tOpen;
        }
        if (c == L')') {
            ++p;
            return tClose;
        }
        if (c == L',') {
            ++p;
            return tComma;
        }
        if (c == L'"' || c == L'[' || c == L'`') {
            // SQLite doubles a closing quote inside "..." and `...`; "]" ends a bracketed name.
            wchar_t close = SqlCloseQuote(c);
            for (++p; *p; ++p) {
                if (*p == close) {
                    if (close != L']' && p[1] == close) {
                        text += close;
                        ++p;
                        continue;
                    }
                    ++p;
                    break;
                }
                text += *p;
            }
            return tQuoted;
        }
        if (c == L'\'') {
            p = SqlSkipString(p, nullptr, false);
            text.assign(start, p);
            return tString;
        }
        if (!SqlIsSepStd(c)) {
            while (*p && !SqlIsSepStd(*p)) text += *p++;
            return tWord;
        }
        text = c;
        ++p;
        return tOther;
    }
};

bool Is(const std::wstring& w, const wchar_t* kw) { return EqualText(w, kw); }

} // namespace

void AddTableObject(TTableObjList& list, const std::wstring& name, const std::wstring& typ, const std::wstring& colInfo,
                    const std::wstring& definition) {
    for (auto& o : list) {
        if (!EqualIdentText(o->name, TrimStr(name)) || !EqualText(o->typ, typ)) continue;
        if (o->colInfo.empty())
            o->colInfo = colInfo;
        else if (!colInfo.empty())
            o->colInfo += L", " + colInfo;
        if (o->definition.empty())
            o->definition = definition;
        else if (!definition.empty() && definition != o->definition)
            o->definition += L", " + definition;
        return;
    }
    auto o = std::make_unique<TTableObjectData>();
    o->name = TrimStr(name);
    o->typ = typ;
    o->colInfo = colInfo;
    o->definition = definition;
    list.push_back(std::move(o));
}

void ParseTableConstraints(const std::wstring& ddl, TTableObjList& list) {
    TLex lx(ddl.c_str());
    int state = 0, depth = 0, checks = 0;
    std::wstring col, cons, cols, def, refTable;
    bool nameNext = false;
    auto appendList = [](std::wstring& to, const std::wstring& w, const wchar_t* sep) {
        if (!to.empty()) to += sep;
        to += w;
    };
    // The bracketed expression (or single token) after CHECK or DEFAULT, as written.
    auto takeExpr = [&]() -> std::wstring {
        const wchar_t* save = lx.p;
        TTok t = lx.Next();
        if (t != tOpen) return t == tEnd ? L"" : std::wstring(lx.start, lx.p);
        const wchar_t* s = lx.start;
        int d = 1;
        while (d > 0) {
            t = lx.Next();
            if (t == tEnd) break;
            if (t == tOpen)
                ++d;
            else if (t == tClose)
                --d;
        }
        (void)save;
        return std::wstring(s, lx.p);
    };
    auto endItem = [&] {
        std::wstring name = cons.empty() ? col : cons;
        std::wstring c = cols.empty() ? col : cols;
        bool table = col.empty();
        if (name.empty()) {
            std::wstring joined = c;
            ReplaceAllStr(joined, L", ", L"_");
            if (state == 3 || state == 5)
                name = joined + L"_PK";
            else if (state == 4 || state == 6)
                name = joined + L"_UK";
            else if (state == 7)
                name = L"Check" + std::to_wstring(++checks);
            else if (state == 12)
                name = joined + L"_FK";
        }
        (void)table;
        switch (state) {
            case 3:
            case 5:
                AddTableObject(list, name, L"P", c, def);
                break;
            case 4:
            case 6:
                AddTableObject(list, name, L"U", c, def);
                break;
            case 7:
                AddTableObject(list, name, L"C", c, def);
                break;
            case 8:
                AddTableObject(list, name, L"D", c, def);
                break;
            case 12:
                AddTableObject(list, name, L"F", c, def);
                break;
            default:
                break;
        }
        col.clear();
        cons.clear();
        cols.clear();
        def.clear();
        refTable.clear();
        state = 1;
    };
    for (;;) {
        TTok t = lx.Next();
        if (t == tEnd) break;
        if (state == 0) {
            if (t == tOpen) state = 1;
            continue;
        }
        if (t == tOpen) {
            ++depth;
            continue;
        }
        if (t == tClose) {
            if (depth == 0) break; // the end of the column list
            --depth;
            continue;
        }
        if (t == tComma) {
            if (depth == 0) endItem();
            continue;
        }
        bool word = t == tWord || t == tQuoted;
        if (!word) continue;
        const std::wstring& w = lx.text;
        bool kw = t == tWord;
        if (nameNext) {
            cons = w;
            nameNext = false;
            continue;
        }
        switch (state) {
            case 1:
            case 2:
                if (kw && Is(w, L"CONSTRAINT")) {
                    nameNext = true;
                    state = 2;
                } else if (kw && Is(w, L"FOREIGN"))
                    state = 10;
                else if (kw && Is(w, L"PRIMARY"))
                    state = col.empty() ? 3 : 5;
                else if (kw && Is(w, L"UNIQUE"))
                    state = col.empty() ? 4 : 6;
                else if (kw && Is(w, L"CHECK")) {
                    def = takeExpr();
                    state = 7;
                } else if (kw && Is(w, L"DEFAULT")) {
                    def = takeExpr();
                    state = 8;
                } else if (kw && Is(w, L"REFERENCES"))
                    state = 11;
                else if (state == 1) {
                    col = w;
                    state = 2;
                }
                break;
            case 3:
            case 4:
                if (depth == 1 && !(kw && (Is(w, L"ASC") || Is(w, L"DESC")))) appendList(cols, w, L", ");
                break;
            case 5:
                if (kw && (Is(w, L"ASC") || Is(w, L"DESC") || Is(w, L"AUTOINCREMENT"))) def = UpperStr(w);
                break;
            case 10:
                if (kw && Is(w, L"REFERENCES"))
                    state = 11;
                else if (depth == 1)
                    appendList(cols, w, L", ");
                break;
            case 11:
                refTable = w;
                state = 12;
                break;
            case 12:
                if (depth >= 1) appendList(def, refTable + L"." + w, L", ");
                break;
            default:
                break;
        }
    }
    if (state >= 1) endItem();
}

std::wstring IndexColumnsFromSql(const std::wstring& sql) {
    TLex lx(sql.c_str());
    std::wstring cols;
    bool expect = false, afterCol = false;
    for (;;) {
        TTok t = lx.Next();
        if (t == tEnd) break;
        if (t == tOpen || t == tComma) {
            expect = true;
            afterCol = false;
            continue;
        }
        if (t == tWord || t == tQuoted) {
            if (expect) {
                if (!cols.empty()) cols += L",";
                cols += lx.text;
                expect = false;
                afterCol = true;
                continue;
            }
            if (afterCol && t == tWord && (Is(lx.text, L"ASC") || Is(lx.text, L"DESC"))) {
                cols += L" " + UpperStr(lx.text);
                afterCol = false;
            }
        }
    }
    return cols;
}

} // namespace qv
