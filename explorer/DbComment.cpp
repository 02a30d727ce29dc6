/*
 * Builds the SQL text that stores a comment on a database object, in the form its database kind
 * accepts, without running anything. CommentStatement is the way in: it sends a table's
 * sub-objects to SubObjectStatement, asks CanCommentKind whether the rest can be commented, and
 * assembles the text from quoted names and a literal. An empty result means that the target has no
 * statement, so a caller must test for it. For a MySQL column the caller first cuts the definition
 * out of the table's DDL with MySqlColumnDefinition and puts it in columnDef. No state is kept
 * between calls.
 */
#include "explorer/DbComment.h"

#include "db/sql/dbUtils.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// '...' with quotes doubled; MySQL also takes a backslash as an escape, so it is doubled there.
std::wstring Literal(const std::wstring& s, TDbType dbType) {
    // A literal that comes back with the national prefix keeps it for SQL Server only; for the
    // other kinds N'abc' is cut to 'abc'. An ordinary literal begins with its quote, so a text
    // that starts with the letter N loses nothing.
    std::wstring r = QuotedSqlStr(s, dbType);
    return r[0] == L'N' && dbType != dbSqlServer ? r.substr(1) : r;
}

bool Pg(TDbType t) { return t == dbPostgre || t == dbGreenplum; }

// The caller keeps at no larger than s.size(): the subtraction is unsigned and would wrap round to
// a huge length otherwise. The callers here pass an index their loop has just tested.
bool StartsNoCase(const std::wstring& s, size_t at, const std::wstring& what) {
    if (s.size() - at < what.size()) return false;
    for (size_t k = 0; k < what.size(); ++k)
        if (AsciiLower(s[at + k]) != AsciiLower(what[k])) return false;
    return true;
}

// Decides where a keyword ends. Characters from 128 up count as part of a word, so an identifier
// with accented letters next to "comment" is not split into a keyword and a rest.
bool WordChar(wchar_t c) {
    const wchar_t l = AsciiLower(c);
    return c == L'_' || c == L'$' || (c >= L'0' && c <= L'9') || (l >= L'a' && l <= L'z') || c >= 128;
}

// Past a quoted text that starts at i ('...' with '' and backslash escapes, `...` with ``).
size_t SkipQuoted(const std::wstring& s, size_t i) {
    const wchar_t q = s[i];
    for (size_t k = i + 1; k < s.size(); ++k) {
        // The character after a backslash is stepped over unread. In 'it\'s' the quote at index 4
        // therefore does not end the text, and the result is 7, just past the last quote.
        if (q == L'\'' && s[k] == L'\\') {
            ++k;
        } else if (s[k] == q) {
            // Two quotes in a row are one quote inside the text: for 'a''b' the pair at 2 and 3 is
            // passed over and the result is 6.
            if (k + 1 < s.size() && s[k + 1] == q) {
                ++k;
                continue;
            }
            return k + 1;
        }
    }
    // Text without a closing quote counts as quoted to its end, so the callers' loops finish
    // there.
    return s.size();
}

bool IsQuote(wchar_t c) { return c == L'\'' || c == L'"' || c == L'`'; }

// A column definition without its COMMENT 'text' clause.
std::wstring DropCommentClause(const std::wstring& def) {
    std::wstring out;
    // Parentheses are counted so that a word inside an expression, such as a default or a
    // generated column's formula, is copied and not taken for the clause.
    int depth = 0;
    for (size_t i = 0; i < def.size();) {
        const wchar_t c = def[i];
        if (IsQuote(c)) {
            // Quoted text is copied whole, which keeps a default value like 'no comment ''x''' as
            // it is.
            const size_t e = SkipQuoted(def, i);
            out.append(def, i, e - i);
            i = e;
            continue;
        }
        if (c == L'(') ++depth;
        if (c == L')' && depth > 0) --depth;
        // The word must stand alone: 7 is the length of "comment", and the characters before and
        // after it may not be word characters. Names such as my_comment or comments therefore pass
        // through.
        if (depth == 0 && (i == 0 || !WordChar(def[i - 1])) && StartsNoCase(def, i, L"comment") &&
            (i + 7 >= def.size() || !WordChar(def[i + 7]))) {
            size_t j = i + 7;
            while (j < def.size() && (def[j] == L' ' || def[j] == L'\t' || def[j] == L'\r' || def[j] == L'\n')) ++j;
            // Only a word followed by a quoted text is the clause; otherwise it is copied like the
            // rest. The blanks before it go too, so "`a` int COMMENT 'x' STORAGE DISK" becomes
            // "`a` int STORAGE DISK" with one blank between.
            if (j < def.size() && (def[j] == L'\'' || def[j] == L'"')) {
                while (!out.empty() && (out.back() == L' ' || out.back() == L'\t')) out.pop_back();
                i = SkipQuoted(def, j);
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

// Walks the items of the column list and returns the text of the one that begins with the quoted
// column name. The name stays in the result: for p in "(`id` int, `p` decimal(10,2) COMMENT 'x')"
// def becomes "`p` decimal(10,2)". When the function returns false, def is left as it was.
bool MySqlColumnDefinition(const std::wstring& ddl, const std::wstring& column, std::wstring& def) {
    // The column list opens at the first "(" after the table's name.
    size_t i = 0;
    // A "(" inside a quoted table name does not open the list. The index is set one short because
    // the loop adds one itself.
    for (; i < ddl.size() && ddl[i] != L'('; ++i)
        if (IsQuote(ddl[i])) i = SkipQuoted(ddl, i) - 1;
    if (i >= ddl.size()) return false;
    // The closing delimiter is part of what is compared, so column a does not match an item that
    // begins with `ab`.
    const std::wstring name = DelimName(column, dbMySql);
    int depth = 0;
    bool itemStart = true;
    size_t defBegin = std::wstring::npos;
    for (++i; i < ddl.size(); ++i) {
        const wchar_t c = ddl[i];
        if (depth == 0 && itemStart && defBegin == std::wstring::npos && c != L' ' && c != L'\t' && c != L'\r' &&
            c != L'\n') {
            // Only the first non-blank character of an item is tried, which keeps a key's column
            // list or a reference from matching. This test comes before the quote skip below,
            // since the name is itself quoted.
            itemStart = false;
            if (StartsNoCase(ddl, i, name)) defBegin = i;
        }
        if (IsQuote(c)) {
            i = SkipQuoted(ddl, i) - 1;
            continue;
        }
        if (c == L'(') {
            ++depth;
        } else if (c == L')' && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == L',' || c == L')')) {
            // A comma or a ")" at depth 0 ends the item; the comma in decimal(10,2) is at depth 1
            // and does not.
            if (defBegin != std::wstring::npos) {
                std::wstring d = DropCommentClause(ddl.substr(defBegin, i - defBegin));
                while (!d.empty() && (d.back() == L' ' || d.back() == L'\t' || d.back() == L'\r' || d.back() == L'\n'))
                    d.pop_back();
                def = d;
                return true;
            }
            // The column list closed without the name, and table options that follow are not
            // searched.
            if (c == L')') return false;
            itemStart = true;
        }
    }
    return false;
}

// Both the editor's check and SubObjectStatement go by this table, so a kind added here also needs
// its wording there.
bool CanCommentSubObject(TDbType dbType, TTblObjType kind) {
    const bool keyOrTrigger =
        kind == totTrigger || kind == totPrimaryKey || kind == totUniqueKey || kind == totForeignKey;
    switch (dbType) {
        case dbSqlServer:
            return kind != totUnknown && kind != totStatistic;
        case dbPostgre:
        case dbGreenplum:
        case dbDB2:
            return keyOrTrigger || kind == totCheck || kind == totIndex;
        case dbSybASA:
            return keyOrTrigger;
        default:
            return false;
    }
}

namespace {

// COMMENT ON's target, or the SQL Server call, for a table sub-object; empty when it has none.
std::wstring SubObjectStatement(const TCommentTarget& t, const std::wstring& comment) {
    if (!CanCommentSubObject(t.dbType, t.subKind)) return {};
    const std::wstring m = Literal(comment, t.dbType);
    auto q = [&t](const std::wstring& n) { return DelimName(n, t.dbType); };
    const std::wstring so = q(t.schema) + L"." + q(t.object), n = q(t.subName);
    std::wstring target;
    switch (t.dbType) {
        case dbSqlServer: {
            // An empty comment drops the property. Otherwise hasComment picks update or add, and
            // it has to agree with the database: SQL Server refuses to add a property that exists
            // and to update one that does not.
            std::wstring s = comment.empty() ? L"EXECUTE sys.sp_dropextendedproperty @name = N'MS_Description'"
                             : t.hasComment
                                 ? L"EXECUTE sys.sp_updateextendedproperty @name = N'MS_Description', @value = " + m
                                 : L"EXECUTE sys.sp_addextendedproperty @name = N'MS_Description', @value = " + m;
            s += L", @level0type = N'SCHEMA', @level0name = " + Literal(t.schema, t.dbType);
            s += std::wstring(L", @level1type = N'") + (t.kind == otTable ? L"TABLE" : L"VIEW") + L"', @level1name = " +
                 Literal(t.object, t.dbType);
            s += std::wstring(L", @level2type = N'") + TblObjCommentKind(t.subKind) + L"', @level2name = " +
                 Literal(t.subName, t.dbType);
            return s;
        }
        case dbPostgre:
        case dbGreenplum:
            // PostgreSQL finds an index by schema and name, but a trigger or a constraint is named
            // only within its table, hence the ON part.
            target = t.subKind == totIndex     ? L"INDEX " + q(t.schema) + L"." + n
                     : t.subKind == totTrigger ? L"TRIGGER " + n + L" ON " + so
                                               : L"CONSTRAINT " + n + L" ON " + so;
            break;
        case dbDB2:
            target = t.subKind == totIndex     ? L"INDEX " + q(t.schema) + L"." + n
                     : t.subKind == totTrigger ? L"TRIGGER " + q(t.schema) + L"." + n
                                               : L"CONSTRAINT " + so + L"." + n;
            break;
        case dbSybASA:
            // A table has one primary key, so its name is not given. The last branch is reached by
            // unique keys alone, as the check at the top lets no other kind through.
            target = t.subKind == totTrigger      ? L"TRIGGER " + so + L"." + n
                     : t.subKind == totPrimaryKey ? L"PRIMARY KEY ON " + so
                     : t.subKind == totForeignKey ? L"FOREIGN KEY " + so + L"." + n
                                                  : L"INDEX " + so + L"." + n;
            break;
        default:
            return {};
    }
    return L"COMMENT ON " + target + L" IS " + m;
}

} // namespace

// With column set, kind is that of the object that holds the column; for a SQL Server routine the
// "column" is a parameter.
bool CanCommentKind(TDbType dbType, TObjType kind, bool column) {
    const bool tableLike = kind == otTable || kind == otView || kind == otMView;
    if (column)
        return (dbType == dbSqlServer && (kind == otProc || kind == otFunc || kind == otTblFunc)) ||
               (tableLike &&
                (Pg(dbType) || dbType == dbOracle || dbType == dbDB2 || dbType == dbSqlServer || dbType == dbSybASA)) ||
               (dbType == dbMySql && kind == otTable);
    switch (dbType) {
        case dbPostgre:
        case dbGreenplum:
            return kind == otDatabase || kind == otSchema || tableLike || kind == otProc || kind == otFunc ||
                   kind == otTblFunc || kind == otSequence || kind == otObjType;
        case dbOracle:
            return tableLike;
        case dbDB2:
            return kind == otSchema || tableLike || kind == otSequence || kind == otObjType || kind == otPackage ||
                   kind == otProc || kind == otFunc || kind == otTblFunc || kind == otSynonym;
        case dbMySql:
            return kind == otTable || kind == otProc || kind == otFunc;
        case dbSqlServer:
            return kind == otDatabase || kind == otSchema || tableLike || kind == otProc || kind == otFunc ||
                   kind == otTblFunc || kind == otSynonym || kind == otObjType;
        case dbSybASA:
            return kind == otSchema || tableLike || kind == otProc || kind == otFunc || kind == otSequence;
        default:
            return false;
    }
}

std::wstring CommentStatement(const TCommentTarget& t, const std::wstring& comment) {
    // Sub-objects go first because t.kind then describes the table around them, and the check
    // below would judge the wrong thing.
    if (t.subKind != totUnknown) return SubObjectStatement(t, comment);
    if (!CanCommentKind(t.dbType, t.kind, !t.column.empty())) return {};
    // A node standing in a schema's place (a role, a login, a DDL trigger) is no schema: only
    // SQL Server names such nodes at level 0.
    const bool standsIn = t.nodeKind != otNone && t.nodeKind != t.kind;
    if (standsIn && t.dbType != dbSqlServer) return {};
    auto q = [&t](const std::wstring& n) { return DelimName(n, t.dbType); };
    const std::wstring so = q(t.schema) + L"." + q(t.object);
    const std::wstring m = Literal(comment, t.dbType);
    if (t.dbType == dbMySql) {
        // CHANGE COLUMN takes the old name and then a whole new definition that begins with the
        // new name. The column's name thus appears twice, once from q and once at the start of
        // columnDef.
        if (!t.column.empty())
            return t.columnDef.empty() ? std::wstring()
                                       : L"ALTER TABLE " + so + L" CHANGE COLUMN " + q(t.column) + L" " + t.columnDef +
                                             L" COMMENT " + m;
        if (t.kind == otTable) return L"ALTER TABLE " + so + L" COMMENT = " + m;
        return (t.kind == otProc ? L"ALTER PROCEDURE " : L"ALTER FUNCTION ") + so + L" COMMENT " + m;
    }
    if (t.dbType == dbSqlServer) {
        std::wstring s = comment.empty() ? L"EXECUTE sys.sp_dropextendedproperty @name = N'MS_Description'"
                         : t.hasComment
                             ? L"EXECUTE sys.sp_updateextendedproperty @name = N'MS_Description', @value = " + m
                             : L"EXECUTE sys.sp_addextendedproperty @name = N'MS_Description', @value = " + m;
        if (t.kind == otDatabase) return s; // the database's own property
        if (t.kind == otSchema) {
            // The level 0 type follows the node and not the level: a login is addressed as USER, a
            // DDL trigger as TRIGGER. Another kind in a schema's place has no statement.
            const wchar_t* l0 = !standsIn || t.nodeKind == otSchema ? L"SCHEMA"
                                : t.nodeKind == otLogin             ? L"USER"
                                : t.nodeKind == otTrigger           ? L"TRIGGER"
                                                                    : nullptr;
            if (!l0) return {};
            return s + L", @level0type = N'" + l0 + L"', @level0name = " + Literal(t.schema, t.dbType);
        }
        s += L", @level0type = N'SCHEMA', @level0name = " + Literal(t.schema, t.dbType);
        const bool tableLike = t.kind == otTable || t.kind == otView || t.kind == otMView;
        const wchar_t* l1 = t.kind == otTable                       ? L"TABLE"
                            : t.kind == otView || t.kind == otMView ? L"VIEW"
                            : t.kind == otProc                      ? L"PROCEDURE"
                            : t.kind == otSynonym                   ? L"SYNONYM"
                            : t.kind == otObjType                   ? (t.typeCode == L"TT" ? L"TABLE_TYPE" : L"TYPE")
                                                                    : L"FUNCTION";
        s += std::wstring(L", @level1type = N'") + l1 + L"', @level1name = " + Literal(t.object, t.dbType);
        // The third level is a column below a table or view and a parameter below a routine;
        // CanCommentKind has let no other owner through.
        if (!t.column.empty())
            s += std::wstring(L", @level2type = N'") + (tableLike ? L"COLUMN" : L"PARAMETER") + L"', @level2name = " +
                 Literal(t.column, t.dbType);
        return s;
    }
    std::wstring target;
    if (!t.column.empty()) {
        target = L"COLUMN " + so + L"." + q(t.column);
    } else if (t.kind == otDatabase) {
        target = L"DATABASE " + q(t.database);
    } else if (t.kind == otSchema) {
        target = (t.dbType == dbSybASA ? L"USER " : L"SCHEMA ") + q(t.schema);
    } else {
        switch (t.kind) {
            case otTable:
                target = L"TABLE " + so;
                break;
            case otView:
                // Oracle and DB2 have no VIEW form of COMMENT ON; a view is commented as a table.
                target = (t.dbType == dbOracle || t.dbType == dbDB2 ? L"TABLE " : L"VIEW ") + so;
                break;
            case otMView:
                target = L"MATERIALIZED VIEW " + so;
                break;
            case otSequence:
                target = L"SEQUENCE " + so;
                break;
            case otObjType:
                target = L"TYPE " + so;
                break;
            case otPackage:
                target = L"MODULE " + so;
                break;
            case otSynonym: // a DB2 alias
                target = L"ALIAS " + so +
                         (t.aliasOf == otSequence  ? L" FOR SEQUENCE"
                          : t.aliasOf == otPackage ? L" FOR MODULE"
                                                   : L"");
                break;
            default: { // routines
                if (t.dbType == dbDB2) {
                    // DB2 names a routine by its specific name, which overloads do not share.
                    if (t.specificName.empty()) return {};
                    target = (t.kind == otProc ? L"SPECIFIC PROCEDURE " : L"SPECIFIC FUNCTION ") + q(t.schema) + L"." +
                             q(t.specificName);
                    break;
                }
                if (t.dbType == dbSybASA) {
                    target = L"PROCEDURE " + so;
                    break;
                }
                // PostgreSQL tells overloads apart by their argument types, giving for instance
                // FUNCTION "s"."f"(integer, text). Without arguments the parentheses stay, empty.
                std::wstring args;
                for (const auto& a : t.argTypes) args += (args.empty() ? L"" : L", ") + a;
                target = L"FUNCTION " + so + L"(" + args + L")";
            }
        }
    }
    return L"COMMENT ON " + target + L" IS " + m;
}

} // namespace qv
