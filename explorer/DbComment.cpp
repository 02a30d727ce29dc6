#include "explorer/DbComment.h"

#include "db/sql/dbUtils.h"

namespace qv {

namespace {

// '...' with quotes doubled; MySQL also takes a backslash as an escape, so it is doubled there.
std::wstring Literal(const std::wstring& s, TDbType dbType) {
    std::wstring r = QuotedSqlStr(s, dbType);
    return r[0] == L'N' && dbType != dbSqlServer ? r.substr(1) : r;
}

bool Pg(TDbType t) { return t == dbPostgre || t == dbGreenplum; }

} // namespace

bool CanCommentKind(TDbType dbType, TObjType kind, bool column) {
    const bool tableLike = kind == otTable || kind == otView || kind == otMView;
    if (column)
        return tableLike &&
               (Pg(dbType) || dbType == dbOracle || dbType == dbDB2 || dbType == dbSqlServer || dbType == dbSybASA);
    switch (dbType) {
        case dbPostgre:
        case dbGreenplum:
            return kind == otDatabase || kind == otSchema || tableLike || kind == otProc || kind == otFunc ||
                   kind == otTblFunc || kind == otSequence || kind == otObjType;
        case dbOracle:
            return tableLike;
        case dbDB2:
            return kind == otSchema || tableLike || kind == otSequence || kind == otObjType || kind == otPackage;
        case dbMySql:
            return kind == otTable || kind == otProc || kind == otFunc;
        case dbSqlServer:
            return kind == otSchema || tableLike || kind == otProc || kind == otFunc || kind == otTblFunc ||
                   kind == otSynonym;
        case dbSybASA:
            return kind == otSchema || tableLike || kind == otProc || kind == otFunc || kind == otSequence;
        default:
            return false;
    }
}

std::wstring CommentStatement(const TCommentTarget& t, const std::wstring& comment) {
    if (!CanCommentKind(t.dbType, t.kind, !t.column.empty())) return {};
    auto q = [&t](const std::wstring& n) { return DelimName(n, t.dbType); };
    const std::wstring so = q(t.schema) + L"." + q(t.object);
    const std::wstring m = Literal(comment, t.dbType);
    if (t.dbType == dbMySql) {
        if (t.kind == otTable) return L"ALTER TABLE " + so + L" COMMENT = " + m;
        return (t.kind == otProc ? L"ALTER PROCEDURE " : L"ALTER FUNCTION ") + so + L" COMMENT " + m;
    }
    if (t.dbType == dbSqlServer) {
        std::wstring s = comment.empty() ? L"EXECUTE sys.sp_dropextendedproperty @name = N'MS_Description'"
                         : t.hasComment
                             ? L"EXECUTE sys.sp_updateextendedproperty @name = N'MS_Description', @value = " + m
                             : L"EXECUTE sys.sp_addextendedproperty @name = N'MS_Description', @value = " + m;
        s += L", @level0type = N'SCHEMA', @level0name = " + Literal(t.schema, t.dbType);
        if (t.kind == otSchema) return s;
        const wchar_t* l1 = t.kind == otTable                       ? L"TABLE"
                            : t.kind == otView || t.kind == otMView ? L"VIEW"
                            : t.kind == otProc                      ? L"PROCEDURE"
                            : t.kind == otSynonym                   ? L"SYNONYM"
                                                                    : L"FUNCTION";
        s += std::wstring(L", @level1type = N'") + l1 + L"', @level1name = " + Literal(t.object, t.dbType);
        if (!t.column.empty()) s += L", @level2type = N'COLUMN', @level2name = " + Literal(t.column, t.dbType);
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
            default: { // routines
                if (t.dbType == dbSybASA) {
                    target = L"PROCEDURE " + so;
                    break;
                }
                std::wstring args;
                for (const auto& a : t.argTypes) args += (args.empty() ? L"" : L", ") + a;
                target = L"FUNCTION " + so + L"(" + args + L")";
            }
        }
    }
    return L"COMMENT ON " + target + L" IS " + m;
}

} // namespace qv
