// What the stand-ins of the Team Foundation and Perforce clients share: the server's state in one
// SQLite file, the arguments as UTF-8 (the Windows command line split as the Windows clients
// split it), local paths of either platform, files, dates, the record of each command line for
// the test run's secrets check, and the refusal of a password among the arguments.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace qv::vcs {

// One SQLite file; statements with ? parameters bound as texts, integers or blobs.
class TStore {
public:
    explicit TStore(const std::string& file);
    ~TStore();
    TStore(const TStore&) = delete;
    TStore& operator=(const TStore&) = delete;
    struct TValue {
        enum { Null, Int, Text } kind = Null;
        int64_t i = 0;
        std::string s;
        TValue() = default;
        TValue(int64_t v) : kind(Int), i(v) {}
        TValue(int v) : kind(Int), i(v) {}
        TValue(std::string v) : kind(Text), s(std::move(v)) {}
        TValue(const char* v) : kind(Text), s(v) {}
    };
    using TRow = std::vector<std::string>;
    // Throws std::runtime_error with SQLite's text on failure.
    void Exec(const std::string& sql, const std::vector<TValue>& args = {});
    std::vector<TRow> Query(const std::string& sql, const std::vector<TValue>& args = {});
    std::string One(const std::string& sql, const std::vector<TValue>& args = {}); // "" without a row
    void Begin() { Exec("BEGIN IMMEDIATE"); }
    void Commit() { Exec("COMMIT"); }

private:
    sqlite3* FDb = nullptr;
};

// The arguments after the program, UTF-8.
std::vector<std::string> Args(int argc, char** argv);
#ifdef _WIN32
std::vector<std::string> ArgsW(int argc, wchar_t** argv);
#endif
std::string Env(const char* name);
// Appends the command line (program and arguments) to QV_RECORD_DIR/cmdlines.txt when set.
void RecordCommandLine(const std::vector<std::string>& all);
// True when one of the secrets occurs in an argument (the stand-in then refuses to run).
bool SecretInArgs(const std::vector<std::string>& args, const std::vector<std::string>& secrets);

// Paths: the separator of the platform; comparisons ignore case (the Windows clients' rules).
char Sep();
std::string Absolute(const std::string& path); // against the current folder
std::string Lower(const std::string& s);
bool StartsWithPath(const std::string& path, const std::string& prefix); // ignoring case, at a separator
std::string Join(const std::string& dir, const std::string& rel);        // rel with "/" turned
std::string ToSlashes(std::string s);
bool ReadFile(const std::string& path, std::string& bytes);
bool WriteFile(const std::string& path, const std::string& bytes); // folders made
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
void RemoveFile(const std::string& path);
void SetReadOnly(const std::string& path, bool readOnly);
// The files below a folder (full paths), every level.
std::vector<std::string> FilesBelow(const std::string& dir);

// Seconds since 1970 (UTC) now; a date as the user's long date and long time (Windows), else
// "dd/MM/yyyy HH:mm:ss"; as "yyyy/MM/dd HH:mm:ss" (Perforce).
int64_t Now();
std::string LongDate(int64_t t);
std::string SlashDate(int64_t t);
std::string StdinText();

} // namespace qv::vcs
