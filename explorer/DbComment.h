// The statement that writes an object's comment, per database kind: COMMENT ON (PostgreSQL,
// Oracle, DB2, SQL Anywhere), SQL Server's MS_Description extended property, MySQL's ALTER
// statements. Every name is quoted for the kind with its closing delimiter doubled, and the
// comment is a string literal with its quotes doubled (and backslashes for MySQL), so no name
// or comment can change what the statement does.
#pragma once
#include "assist/cache/CacheRows.h"
#include "foundation/Kinds.h"

#include <string>
#include <vector>

namespace qv {

// What is commented: kind is the object level's kind (otDatabase or otSchema without one);
// column is set for a column of a table, view or materialized view.
struct TCommentTarget {
    TDbType dbType = dbPostgre;
    TObjType kind = otNone;
    std::wstring database, schema, object, column;
    std::vector<std::wstring> argTypes; // a PostgreSQL routine's input argument types
    bool hasComment = false;            // a comment is stored (SQL Server: update, not add)
    // MySQL: a column is restated whole with its new comment: its definition as the table's DDL
    // states it (MySqlColumnDefinition); without it the column has no statement.
    std::wstring columnDef;
    // A table sub-object (key, check, index, trigger ...) of the object: its kind and its name
    // without a bracketed suffix; totUnknown for the object itself.
    TTblObjType subKind = totUnknown;
    std::wstring subName;
    // The commented node's own kind where it differs from kind: a login or a database-level
    // (DDL) trigger stands where a schema would (SQL Server's USER and TRIGGER level 0); otNone:
    // kind's object itself.
    TObjType nodeKind = otNone;
    std::wstring specificName; // DB2: a routine's specific name (SPECIFIC PROCEDURE/FUNCTION)
    TObjType aliasOf = otNone; // DB2: what an alias refers to (FOR SEQUENCE, FOR MODULE)
    std::wstring typeCode;     // SQL Server: an object type's code ("TT" a table type)
};

// The statement; empty when the kind has no comment statement for the target.
std::wstring CommentStatement(const TCommentTarget& t, const std::wstring& comment);
// Whether the kind comments objects of this kind (columns given by column).
bool CanCommentKind(TDbType dbType, TObjType kind, bool column);
// Whether the kind comments table sub-objects of this kind.
bool CanCommentSubObject(TDbType dbType, TTblObjType kind);
// MySQL: the definition of a column in a CREATE TABLE text (SHOW CREATE TABLE's), from its
// quoted name to the "," or ")" that ends it, without its COMMENT clause; false when the text
// holds no such column.
bool MySqlColumnDefinition(const std::wstring& ddl, const std::wstring& column, std::wstring& def);

} // namespace qv
