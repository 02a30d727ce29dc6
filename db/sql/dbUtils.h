// The engine's allocation-free SQL token cursor and its rules for quoting, splitting and
// joining object names per database kind. The cursor points into the caller's text, which must
// stay alive and unchanged (except through Erase) and end with a character 0.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/DbKinds.h"

enum TTokenType : uint8_t { ttIdent, ttDelimIdent, ttNumber, ttComment, ttString, ttSymbol, ttEof };

using TStringArr = std::vector<std::wstring>;

struct TToken {
  const wchar_t* p = nullptr;  // first character of the current token
  uint16_t len = 0;
  wchar_t delim = 0;           // the identifier quote of the database kind, 0 for none

  void Init(const wchar_t* pCode, TDbType dbType);
  TTokenType Next();  // the token after this one, comments skipped
  bool NextIs(std::wstring_view s) { return Next(), IsEqv(s); }
  TTokenType Prev(const wchar_t* pStart);
  const wchar_t* SkipBlanks();
  const wchar_t* SkipSpaces();
  bool IsEqv(std::wstring_view s) const;
  bool IsEqv(std::wstring_view a, std::wstring_view b) const { return IsEqv(a) || IsEqv(b); }
  bool IsEqv(std::wstring_view a, std::wstring_view b, std::wstring_view c) const { return IsEqv(a) || IsEqv(b) || IsEqv(c); }
  bool IsEqv(const TToken& t) const;
  const wchar_t* pEnd() const { return p + len; }
  // Blanks the token in place (line feeds kept, so line numbers stay); the text must be
  // writable. Returns pEnd.
  const wchar_t* Erase();
  // The token's text, without the quotes of a quoted identifier.
  std::wstring Text() const;
};

// Never throws: unterminated strings and comments end at the end of the text.
TTokenType GetToken(const wchar_t*& p, TToken& tok, wchar_t delim, bool skipComments, bool stopAtEol);
// The token ending at or before cur.p, never before pStart; cur and tok may be one record.
TTokenType GetPrevToken(const wchar_t* pStart, TToken& cur, TToken& tok, wchar_t delim);

wchar_t GetDelimChar(TDbType dbType);
// The identifier quoted for the kind; the closing quote inside the name is doubled. Sybase ASE
// names stay bare when they are regular identifiers and are bracketed otherwise.
std::wstring DelimName(const std::wstring& name, TDbType dbType);
// A string literal: quotes doubled (and, for MySQL, backslashes), N prefix on SQL Server and MySQL.
std::wstring QuotedSqlStr(const std::wstring& s, TDbType dbType);
std::wstring CutLastName(std::wstring& name);
std::wstring LastNamePart(const std::wstring& name);
TStringArr SplitQualName(const std::wstring& name, bool inOrder);
std::wstring DbNameOfQualName(const std::wstring& name);
std::wstring DelimQualName(const std::wstring& name, TDbType dbType, bool fillDefaults);
int ParseQualName(const std::wstring& s, TStringArr& parts);
bool IsTwoPartNaming(TDbType dbType);
bool UsesThreePartNames(TDbType dbType);
bool HasDbAndSchema(TDbType dbType);
// The database part is a system database or the schema part a system schema of the kind, or,
// on SQL Server and Sybase, a "dbo" object whose name begins with "sys".
bool IsSystemObjectName(const std::wstring& name, TDbType dbType);
bool IsObjectDDL(const wchar_t* text, TDbType dbType);

// The database of the last USE and the schema in effect at the caret, as the editor analysis
// found them; read here by DelimQualName to fill missing parts.
extern std::wstring UseDb;
extern std::wstring CtxSchema;
