// The command line of a user's custom command on a data pane's file: the program split from
// its arguments, and the file and connection placeholders filled in. Every substituted value
// is quoted by the Windows command-line rules, so a file or connection string with blanks or
// quotes stays one argument and cannot add arguments of its own.
#pragma once
#include <string>

namespace qv {

struct TCustomCmdLine {
    std::wstring program;
    std::wstring args;
};

// A leading quote: the program runs to the next quote (no closing quote: all of it, no
// arguments); otherwise to the first blank or control character. Arguments are trimmed.
TCustomCmdLine SplitCustomCommand(const std::wstring& exeFile);
// The first "%1" becomes the quoted file, then the first "%2" the quoted connection string
// (removed without a connection); a placeholder the user wrote inside quotes ("%1") keeps one
// pair of quotes. Empty arguments become the quoted file; arguments without "%1" stay.
std::wstring FillCustomCommandArgs(const std::wstring& args, const std::wstring& file, const std::wstring* connStr);

} // namespace qv
