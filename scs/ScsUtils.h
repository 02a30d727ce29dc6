// The text, path and file helpers of source control. Repository paths always use "/";
// workspace paths use the platform's separator (kPathDelim: "\" on Windows, "/" elsewhere), so
// the same model runs the real clients natively and under Wine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtilsEx.h"

namespace qv {

#ifdef _WIN32
constexpr wchar_t kPathDelim = L'\\';
#else
constexpr wchar_t kPathDelim = L'/';
#endif

// The pieces between occurrences of sep; the separator is appended first, so "a;" gives "a" and
// "" and an empty text gives one empty piece.
std::vector<std::wstring> SplitStr(const std::wstring& s, const std::wstring& sep);
// sep only between a non-empty result so far and the next value.
std::wstring JoinStr(const std::vector<std::wstring>& values, const std::wstring& sep);
// The program of a command line up to and including the first ".exe" (ignoring case), else up
// to the first blank, upper-cased; "" when neither is found.
std::wstring GetToolName(const std::wstring& cmdLine);
std::wstring IncludeTrailingChar(const std::wstring& s, wchar_t ch);
std::wstring ExcludeTrailingSlash(const std::wstring& s); // one "/" or "\"
std::wstring IncludeTrailingDelim(const std::wstring& s); // kPathDelim
// The text after the last "/" or "\".
std::wstring ExtractItemName(const std::wstring& path);
// The folder part of a local path (without its separator); "" without one.
std::wstring ExtractFileDir(const std::wstring& path);
// parent less one trailing "/" is empty, or path starts with it (ignoring case) and ends there
// or continues with "/".
bool IsSubPath(const std::wstring& parent, const std::wstring& path);
// The same test for workspace paths and either separator.
bool IsLocalSubPath(const std::wstring& parent, const std::wstring& path);
// The first 1024 characters, each below 32 made a blank, each double quote a single quote, in
// double quotes: the message as the clients' logs have always shown it.
std::wstring QuoteMessage(const std::wstring& msg);
// At most 300 characters whole; longer: the first 150, "..." and the last 150.
std::wstring ShortErrorText(const std::wstring& text);
// "/" to the platform's separator and back.
std::wstring ToLocalSeps(std::wstring s);
std::wstring ToRepSeps(std::wstring s);
bool StartsWithText(const std::wstring& s, const std::wstring& prefix); // ignoring case
bool ContainsText(const std::wstring& s, const std::wstring& sub);      // ignoring case
// s with every character folded by the identifier case rule: equal keys for names and paths that
// are equal ignoring case.
std::wstring FoldedKey(std::wstring s);

// ---- files ----
bool PathExists(const std::wstring& path);
bool ForceDirs(const std::wstring& path);
// The last-write time as local date-time; 0 when there is no such file.
TDateTime FileDateLocal(const std::wstring& path);
bool IsReadOnlyFile(const std::wstring& path);
// Sets or clears the read-only attribute (the owner's write permission elsewhere).
bool SetReadOnlyFile(const std::wstring& path, bool readOnly);
// Sets the read-only attribute of an existing file, keeping the others; nothing when missing.
void SetReadOnly(const std::wstring& file);
// A hidden entry: its hidden attribute, or a name beginning with "." (".qvmd", ".git", ".svn").
bool IsHiddenEntry(const std::wstring& path);
void SetHiddenEntry(const std::wstring& path);
bool DeleteFileForce(const std::wstring& path); // clears read-only first
// Deletes a folder with everything in it, silently; true when it is gone.
bool DeleteTree(const std::wstring& path);
// True when the folder's whole sub-tree holds no file; then every sub-folder is removed, deepest
// first, and the folder itself. The scan stops at the first file.
bool RemoveEmptyDirTree(const std::wstring& folder);

// One entry of a folder listing.
struct TDirEntry {
    std::wstring name, path;
    TDateTime date = 0; // last write, local
    bool isDir = false, hidden = false;
    uint64_t size = 0;
};
// The entries of a folder in the order the file system gives, without "." and "..".
std::vector<TDirEntry> ListDir(const std::wstring& folder);

// The text of a workspace file: UTF-8 with a byte-order mark, so any name, comment or literal
// survives; written beside the file and renamed over it (a failure leaves the old file), the
// read-only attribute cleared first, the file's times set to time when it is not 0.
bool WriteWorkspaceText(const std::wstring& file, const std::wstring& text, TDateTime time = 0);
// Bytes written aside and renamed over the file.
bool WriteFileAside(const std::wstring& file, const std::string& bytes);

} // namespace qv
