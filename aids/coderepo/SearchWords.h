// The words the repository is searched for: the keys the light bulb collects from the text
// typed before the caret, and the match expression the context search pane makes of its text.
// Plain text in, plain text out; the editor is read by the caller.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct TBulbKeys {
    std::wstring keys; // each key in double quotes, in text order, joined by " OR "
    int count = 0;
    std::wstring paneWord; // the last whole word before the caret, for the pane's Auto mode
};

struct TBulbKeyOptions {
    int maxKeys = 5;
    bool split = true; // split compound words at lower-to-upper case changes
};

// lines: the editor text up to the caret line; caretCol: the caret in the caret line; typed:
// the character being typed (a word character counts as standing at the caret). Scans left
// to the nearest statement word (SELECT, UPDATE, ...) or maxKeys keys. isSearchWord decides
// which parts are keys. Identifiers with "_" stay whole: the repository keeps them as one word.
TBulbKeys CollectKeys(const std::vector<std::wstring>& lines, int caretCol, wchar_t typed, bool hasSelection,
                      const TBulbKeyOptions& opt, const std::function<bool(const std::wstring&)>& isSearchWord);

// The pane's match expression for its search text. Auto mode: characters other than word ones
// become blanks, runs of blanks one, and each word is quoted (so OR or NEAR is a word searched
// for, never an operator); a single compound word also searches for the phrase of its parts
// ("OrderDetail" OR "Order Detail"). Explicit: the text as it stands (full-text syntax).
std::wstring MakeMatchText(const std::wstring& searchText, bool autoMode);

// A LIKE pattern matching text literally (escape character '\').
std::wstring LikeLiteral(const std::wstring& text);

// The bulb's object filter, a LIKE pattern on the object key (escape character '\'), for the
// option aiKind: 1 none (empty); 2 the keys of the database kind; 3 also the connection's
// current database db (with schemaToo, as on Oracle and MySQL, its current schema sch),
// whatever the server; 3 without a current database is 2.
std::wstring ReuseObjectFilter(int aiKind, int dbKind, const std::wstring& db, const std::wstring& sch, bool schemaToo);

} // namespace qv
