// The text a choice in the completion list writes: names quoted and cased per database kind,
// aliases (generated or from the user's rules) made unique in the statement, join clauses from
// the foreign keys, sequence calls, and the templates an object expands to (column lists, SET
// lists, VALUES placeholders, call parameter lists wrapped before column 80).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "assist/cache/CacheRows.h"
#include "assist/cache/CtxTypes.h"
#include "assist/cache/NameQuote.h"

namespace qv {

class TAssistPref;

class TSelText {
public:
    const TAssistPref* pref = nullptr;
    TDbType dbType = dbOracle;
    TContextType ctx = ctxNone;
    TFormatRules fmt;
    // The target's keyword check (its formatting rules); null: no word is a keyword.
    std::function<bool(const std::wstring&)> isKeyword;
    // Names the keyword snippets list as never delimited (the "l" quoting option).
    std::function<bool(const std::wstring&)> isNoDelim;
    // The statement's FROM tokens (tables and aliases); aliases are made unique against them.
    const std::vector<std::wstring>* fromTokens = nullptr;
    std::wstring indentUnit = L"    ";

    // Keywords written by the system: lower case only when the rules convert them so.
    std::wstring KwCase(const std::wstring& kw) const;
    // mode 0 display lower case, 1 insertion (quoted when needed), 2 display, 3 as 1 but brackets
    // that are not needed are dropped, 4 as 2 with blanks as "_".
    std::wstring PanQuoteName(const std::wstring& name, int mode, bool noQuote = false) const;
    // Appends " [AS] alias" (and a table hint where allowed) to str; alias receives the alias.
    // Returns the number of characters appended (0: no alias). schName: the object's schema.
    int SetAliasStr(std::wstring& str, std::wstring& alias, bool allowHint, const std::wstring& schName) const;
    // The alias for a table name, before the user's case option and uniqueness ("" none).
    std::wstring MakeAlias(const std::wstring& name, const std::wstring& schName) const;
    // How a chosen sequence is written (name already quoted).
    std::wstring SequenceText(const std::wstring& name) const;

    // A join suggestion: the joined table (row 0 of pairs[0]: referenced table and schema) and its
    // column pairs. itemQual: the context item's qualifier ("e" for "emp e"); curSchema: the
    // schema in effect; lineIndent: the indentation of the JOIN keyword's line. withTable false
    // gives the condition alone (a column suggestion chosen at the top).
    std::wstring JoinText(const std::vector<PCacheObject>& pairs, const std::wstring& itemQual,
                          const std::wstring& curSchema, const std::wstring& lineIndent, bool withTable) const;

    // The template an object expands to from its child rows: name is the object's text as
    // inserted, lineIndent the indentation of the keyword's line. False: the plain name is
    // inserted. objType: the object's kind (functions become calls).
    bool ExpandSelStr(TObjType objType, const std::wstring& name, const std::vector<PCacheObject>& rows,
                      const std::wstring& lineIndent, std::wstring& str) const;

private:
    std::wstring CallParamName(const std::wstring& arg) const;
};

} // namespace qv
