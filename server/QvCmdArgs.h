// The command-line utility's arguments turned into the command language's name=value lines
// (CR LF each), its job-file text, banner and usage. A password is never taken from the
// process's arguments, where every process listing shows it: it belongs in the job file.
#pragma once
#include <string>
#include <vector>

namespace qv {

struct TQvCmdArgs {
    std::wstring text;    // the arguments' lines
    std::wstring jobFile; // the first ".qvc" argument
    bool banner = true;   // "nologo" clears it
    bool help = false;    // "/?" exactly, "/help" in any case
    bool srv = false;     // "/srv": the 64-bit hook server; later arguments are not looked at
    std::wstring secret;  // the first argument that carried a password (its name), refused
};

TQvCmdArgs ParseQvCmdArgs(const std::vector<std::wstring>& args);
// The names of the command language whose value is a password (ignoring case).
bool IsSecretParamName(const std::wstring& name);
// Why a job file's text cannot be run (empty: it can): a file that is empty, zeroed or holds
// nothing but blanks has no command and is an error, never a run that did nothing.
std::wstring JobTextProblem(const std::wstring& text);
// A job file's bytes as text bytes: unscrambled when its first byte is 1.
std::string JobFileBytes(const std::string& fileBytes);
// The banner lines (version text " version a.b.c" or empty) and the usage lines.
std::vector<std::wstring> QvCmdBanner(const std::wstring& versionText);
std::vector<std::wstring> QvCmdUsage();

// Exit codes of the utility beyond those of the command language.
constexpr int kCmdUnreadableJob = 2;    // "Invalid file": the job file cannot be read
constexpr int kCmdNoLibrary = 100;      // the core library or its export cannot be found
constexpr int kCmdSecretArgument = 101; // a password was given as a process argument

} // namespace qv
