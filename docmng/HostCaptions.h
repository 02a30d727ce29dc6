// What a host's window captions say about its documents, for the adapters of hosts that expose
// no document list of their own (pgAdmin's query windows: "Query - db on server - [C:\q.sql] *").
#pragma once
#include <cstdint>
#include <string>

namespace qv {

// The text between the caption's last "[" and the first "]" after it; empty when there is none.
std::wstring PgaCaptionFile(const std::wstring& caption);
// The document's file: empty for pgAdmin's main window (a caption beginning "pgAdmin", any
// case), else the caption's file, else "~" + the window handle as 8 upper-case hex digits + ".sql"
// (a never-saved query, one name per window).
std::wstring PgaFileName(const std::wstring& caption, uintptr_t wnd);
// The name part of the caption's file, "Query" when there is none.
std::wstring PgaDocName(const std::wstring& caption);
// Saved: the caption does not end with "*".
bool PgaSaved(const std::wstring& caption);

} // namespace qv
