// A user's file that does not read whole (options, rule files, the task list, linked files ...):
// never written over unread. The reader keeps a copy aside ("<name>.bad"), the user is told once
// per process and file which file it is and where the copy went, and the program goes on with
// what was read; only a change the user makes after being told replaces the file.
#pragma once
#include <string>

namespace qv {

// Copies file to "<name>.bad" beside it (then "<name>.2.bad", ... when an earlier, different
// copy is there already), leaving the file itself as it is. The copy's name, or empty when
// nothing could be read or written.
std::wstring KeepDamagedCopy(const std::wstring& file);

// Keeps the copy and reports it: logged each time, shown once per process and file as "The
// <what> <file> is damaged (<why>). It is kept as it is, and a copy was kept as <copy>. <after>".
// Returns the copy's name (empty when none could be made).
std::wstring ReportDamagedFile(const std::wstring& what, const std::wstring& file, const std::wstring& why,
                               const std::wstring& after);

} // namespace qv
