// Small services of a target that need no window: the text searched on the web for an error
// message, the address of that search (the execution history is explorer/ExecHistory's).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "explorer/ExecHistory.h"
#include "foundation/Kinds.h"

namespace qv {

// The part of a server's error message that is worth searching, by database kind (the error
// code and the product); the whole text when the expected parts are missing.
std::wstring WebSearchText(const std::wstring& msg, TDbType dbType, const std::wstring& assistCaption);
// The search address: "%MSG%" and "%LANG%" of the template (the built-in one when empty)
// replaced by the percent-encoded text and language.
std::wstring WebSearchUrl(const std::wstring& urlTemplate, const std::wstring& text, const std::wstring& lang);
extern const wchar_t* const DefaultSearchUrl;

// The connection-info text as another program may see it on its command line: the pairs that
// name and find the stored connection, without the password, the host's connection string and
// the custom values (which may hold secrets). Values that hold ";" stay in double quotes.
std::wstring ConnTextForCommandLine(const std::wstring& connInfo);
// The parameters that open file in the product's editor with that connection: -c:"text" "file";
// without the -c: part when the text is empty or holds a double quote it cannot carry.
std::wstring EditorOpenParams(const std::wstring& connInfo, const std::wstring& file);

} // namespace qv
