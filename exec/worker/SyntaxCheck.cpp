// The syntax-check wrappers per database kind.
#include "exec/worker/SyntaxCheck.h"

#include "db/sql/SqlScan.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

const wchar_t* const kOraDbmsSqlQuery =
    L"SELECT distinct 1 FROM all_tab_privs WHERE (table_name = 'DBMS_SQL') AND ((grantee IN (select user "
    L"CURRENT_USER FROM dual)) OR (grantee = 'PUBLIC'))";

namespace {

bool IsPgKind(TDbType t) { return t == dbPostgre || t == dbRedshift || t == dbGreenplum; }

// Blanks [b, e) of s, keeping line breaks so that lines stay where they were.
void Blank(std::wstring& s, size_t b, size_t e) {
    for (size_t i = b; i < e && i < s.size(); ++i)
        if (s[i] != L'\r' && s[i] != L'\n') s[i] = L' ';
}

// The parts of the qualified name behind the routine word at off: where each part starts and
// ends (a quoted part with its quotes). Stops at the first character that continues no name.
struct TNamePart {
    size_t b, e;
};
std::vector<TNamePart> RoutineName(std::wstring_view s, size_t off) {
    std::vector<TNamePart> parts;
    size_t i = off;
    while (i < s.size() && !SqlIsSepStd(s[i])) ++i; // the routine word
    for (;;) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (i >= s.size()) break;
        const size_t b = i;
        if (s[i] == L'"') {
            const wchar_t* after = SqlSkipQuotedName(s.data() + i, s.data() + s.size());
            i = size_t(after - s.data());
        } else {
            while (i < s.size() && !SqlIsSepStd(s[i])) ++i;
        }
        if (i == b) break;
        parts.push_back({b, i});
        size_t j = i;
        while (j < s.size() && IsBlank(s[j])) ++j;
        if (j >= s.size() || s[j] != L'.') break;
        i = j + 1;
    }
    return parts;
}

// Oracle: the routine becomes a local routine of an anonymous block: what stands before the
// PROCEDURE or FUNCTION word (CREATE OR REPLACE ...) and the schema in front of the name are
// blanked, so nothing is created and the lines stay the editor's.
std::wstring OraRoutineBody(std::wstring_view stmt, size_t routineOff) {
    std::wstring s(stmt);
    if (routineOff > 3) Blank(s, 0, routineOff);
    const auto parts = RoutineName(s, routineOff);
    if (parts.size() > 1) {
        const size_t dot = s.find(L'.', parts[parts.size() - 2].e);
        Blank(s, parts.front().b, dot + 1);
    }
    return s;
}

std::wstring Doubled(std::wstring_view s, wchar_t q) {
    std::wstring r;
    r.reserve(s.size() + 8);
    for (wchar_t c : s) {
        r += c;
        if (c == q) r += q;
    }
    return r;
}

} // namespace

TCheckText SyntaxCheckText(TDbType dbType, TDcType dcType, uint8_t synFlag, TStmtKind kind, std::wstring_view stmt,
                           size_t routineOff, bool atSemicolon, bool foreground) {
    TCheckText r;
    const bool routine = kind == skProcedure || kind == skFunction;
    if (dbType == dbOracle) {
        if (routine) {
            r.text =
                L"DECLARE \n" + OraRoutineBody(stmt, routineOff) + (atSemicolon ? L";" : L" ") + L" BEGIN NULL; END;";
            r.headerLines = 1;
            r.oraRoutine = true;
            return r;
        }
        if (dcType == dcOci) {
            r.text.assign(stmt);
            return r;
        }
        const bool dml = kind == skSelect || kind == skSelectInto || kind == skInsert || kind == skUpdate ||
                         kind == skMerge || kind == skDelete;
        if (synFlag == 2) {
            if (dml || kind == skDeclare || kind == skBegin) {
                r.text = L"DECLARE c NUMBER; BEGIN\tc := dbms_sql.open_cursor; DBMS_SQL.PARSE(c,\n'" +
                         Doubled(stmt, L'\'') + L"', 1); dbms_sql.close_cursor(c); END;";
                return r;
            }
        } else if (kind == skSelect) {
            r.text =
                L"DECLARE CURSOR " + std::wstring(kWrapperName) + L" IS\n" + std::wstring(stmt) + L";\nBEGIN NULL;END;";
            r.headerLines = 1;
            return r;
        } else if (dml) {
            r.text = L"DECLARE PROCEDURE " + std::wstring(kWrapperName) + L" IS BEGIN\n" + std::wstring(stmt) +
                     L";\nEND;BEGIN NULL;END;";
            r.headerLines = 1;
            return r;
        }
        r.what = TCheckText::ckUnsupported;
        return r;
    }
    if (IsPgKind(dbType)) {
        if (routine) {
            r.what = foreground ? TCheckText::ckPgRoutine : TCheckText::ckSkip;
            return r;
        }
        if (kind == skSelect || kind == skInsert || kind == skUpdate || kind == skMerge || kind == skDelete ||
            kind == skExec || kind == skDeclare) {
            r.text = L"EXPLAIN VERBOSE\n" + std::wstring(stmt);
            r.headerLines = 1;
            return r;
        }
        r.what = TCheckText::ckUnsupported;
        return r;
    }
    r.text.assign(stmt);
    return r;
}

std::wstring UnsupportedCheckText(std::wstring_view stmt) {
    std::wstring head(stmt.substr(0, 100));
    CompactBlanks(head);
    if (head.size() > 30) head.resize(30);
    return L"Syntax check is not supported for \"" + head + L"...\" command type";
}

bool PgTempRoutine(std::wstring_view stmt, size_t routineOff, std::wstring& create, std::wstring& drop) {
    const auto parts = RoutineName(stmt, routineOff);
    if (parts.empty()) return false;
    const TNamePart last = parts.back();
    // The argument list, to its matching ")" (types such as numeric(10, 2) nest; defaults may
    // hold strings and comments).
    const unsigned flags = SqlDialectFlags(dbPostgre);
    size_t i = last.e;
    while (i < stmt.size() && IsBlank(stmt[i])) ++i;
    if (i >= stmt.size() || stmt[i] != L'(') return false;
    int depth = 0;
    size_t close = std::wstring_view::npos;
    const wchar_t* const base = stmt.data();
    while (i < stmt.size()) {
        const wchar_t* after = nullptr;
        if (SqlSpanAt(base + i, base + stmt.size(), i ? stmt[i - 1] : 0, flags, &after) != ssNone) {
            i = size_t(after - base);
            continue;
        }
        if (stmt[i] == L'(') ++depth;
        if (stmt[i] == L')' && --depth == 0) {
            close = i;
            break;
        }
        ++i;
    }
    if (close == std::wstring_view::npos) return false;
    // The mark goes in front of the name, behind the quote of a quoted one.
    const size_t at = stmt[last.b] == L'"' ? last.b + 1 : last.b;
    create.assign(stmt);
    create.insert(at, kTempRoutineMark);
    drop = L"DROP " + create.substr(routineOff, close + kTempRoutineMark.size() + 1 - routineOff);
    return true;
}

} // namespace qv
