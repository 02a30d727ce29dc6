// SQL literals of stored values, one rule per target database kind: strings that survive as
// one expression whatever they hold (every quote doubled, control characters and backslashes
// escaped the way the target reads them, long texts cut below the target's literal limit),
// binary, Boolean and date-time literals. The store's GetCellScriptValue writes every cell
// through these, and nothing else in the system builds a literal of a value.
#pragma once
#include <cstddef>
#include <string>

#include "db/DbValues.h"
#include "foundation/Kinds.h"

namespace qv {

class IExportWriter;

// Writes count units of text (unitSize 1: 8-bit bytes; 2: UTF-16 units) as one SQL string
// expression for db, opening each quoted piece with prefix ("N", "U&", "_utf8mb4", "" ...).
// Pieces the target cannot hold in one literal are joined by its concatenation operator:
//   SQL Server  'a' + CHAR(9) + 'b'        Oracle   N'a' || CHR(10) || N'b'
//   MySQL       concat('a', CHAR(1), 'b')  PostgreSQL  E'a\nb', U&'\00E9'
// PostgreSQL and Greenplum read plain '...' literals with standard_conforming_strings (the
// default since 9.1): a backslash there is a plain character, so a text with a backslash or a
// control character is written as an E'...' literal, never with escapes inside plain quotes.
void WriteStringLiteral(IExportWriter& exp, TDbType db, const void* data, std::size_t count, int unitSize,
                        const std::wstring& prefix);

// The prefix of a UTF-16 text literal: none for Access, SQLite and MySQL (whose N'...' cannot
// hold text outside the BMP), "U&" for PostgreSQL, Redshift and Greenplum, "N" for the others.
std::wstring WideLiteralPrefix(TDbType db);

// The upper-case hex text of bytes wrapped as the target's binary literal: HEXTORAW('01AB'),
// X'01AB', BLOB(X'01AB'), decode('01AB', 'HEX'), 0x01AB.
std::wstring BinaryLiteral(TDbType db, const void* data, std::size_t len);

// TRUE/FALSE where the target has Boolean literals (MySQL, PostgreSQL, Redshift, Greenplum,
// SQLite, Netezza, Access); 1/0 for SQL Server, Sybase, Oracle, DB2 and Teradata, whose
// Boolean-like columns are numbers.
std::wstring BoolLiteral(TDbType db, bool value);

// A date, time or time stamp as the target reads it whatever its session's date settings:
// Oracle TO_DATE, or TO_TIMESTAMP / TO_TIMESTAMP_TZ when the value has a fraction or a zone;
// SQL Server ISO 8601 ('20200102', '2020-01-02T03:04:05.5'); Sybase ASE '20200102 03:04:05';
// MySQL a zone's offset through CONVERT_TZ to the session's zone (it reads no zone in a
// literal); the others the quoted display text ('2020-01-02 03:04:05.5 +05:30'). The fraction keeps
// every digit it has, whatever the column's display decimals.
std::wstring DateTimeLiteral(TDbType db, const TSQLDateTime& dt);

// A double in SQL number syntax that reads back as the same double: 15 significant digits
// where they suffice, else 16 or 17. NaN and the infinities, which have no number syntax, as
// the quoted words PostgreSQL reads ('NaN', 'Infinity'). SingleLiteral: the fewest digits
// that read back as the same single.
std::wstring FloatLiteral(double d);
std::wstring SingleLiteral(float f);

} // namespace qv
