// The diagnostic tool's report of an installation: modules and data files with their
// versions, the user's rights and UAC level, the installation mode, the product's .NET COM
// classes and the add-on registrations in every host. A line that shows a problem is an error;
// the number of errors is the tool's exit code. What this build does not make (the .NET
// add-ins, the IDE packages, the manual, the other bitness's modules) is listed as "NOT PART OF
// THIS BUILD" when missing, and is no problem. What the report reads comes through
// IDiagSource, which the program fills from Windows (and tests from a table).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

enum TDiagRoot { drClassesRoot, drLocalMachine, drCurrentUser };

class IDiagSource {
public:
    virtual ~IDiagSource() = default;
    // False when the file is missing; hi = major << 16 | minor, lo = build << 16 | release.
    virtual bool FileVersion(const std::wstring& path, uint32_t& hi, uint32_t& lo) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;
    // 32-bit registry view unless view64.
    virtual bool RegString(TDiagRoot root, const std::wstring& key, const std::wstring& value, std::wstring& out) = 0;
    virtual bool RegDword(TDiagRoot root, const std::wstring& key, const std::wstring& value, uint32_t& out) = 0;
    // False when the key does not open; names: its value names.
    virtual bool RegValueNames(TDiagRoot root, const std::wstring& key, std::vector<std::wstring>& names) = 0;
    virtual bool Elevated() = 0;
    virtual bool Is64BitWindows() = 0;
    virtual std::wstring CurrentDir() = 0;
    // Folders with a trailing "\": the user's and the common application data, local application data.
    virtual std::wstring AppData() = 0;
    virtual std::wstring CommonAppData() = 0;
    virtual std::wstring LocalAppData() = 0;
    // 0 the class was created; else the result code of the failed creation (problem: its text,
    // or the exception's). registered: the class's registration names this assembly.
    virtual uint32_t CreateComClass(const std::wstring& assembly, const std::wstring& progId, const std::wstring& clsId,
                                    int kind, bool& registered, std::wstring& problem) = 0;
    virtual bool ComInit() = 0;
};

struct TDiagLine {
    std::wstring text;
    bool error = false;
    bool good = false;      // the final "NO ERRORS"
    bool noNewline = false; // the completion line's first part
};

class TDiagReport {
public:
    explicit TDiagReport(IDiagSource& src) : src_(src) {}
    // The sections "Quorvane files", "User registration" and "COM Objects".
    void Full();
    // Only the section "COM Objects" (the 64-bit twin's part of the report).
    void ComSection();
    // "Quorvane Add-ons": every host's registration, then the Delphi IDE packages.
    void AddonSection();
    // The completion line: "Quorvane diagnostics completed ... " and "WITH ERRORS" or "NO ERRORS".
    void Completion();
    void AddErrors(int n) { errors += n; }

    std::vector<TDiagLine> lines;
    int errors = 0;
    std::wstring installDir, productVersion;
    uint32_t verHi = 0, verLo = 0;
    bool allUsers = false;

private:
    void Line(const std::wstring& t) { lines.push_back({t}); }
    void Error(const std::wstring& t) {
        lines.push_back({t, true});
        ++errors;
    }
    void Heading(const std::wstring& title, bool first);
    void Version(const std::wstring& name, bool inData);
    void Presence(const std::wstring& name, bool inData);
    // A module or file that is not there: no problem for what this build does not make.
    void Missing(const std::wstring& name);
    void AddinState(const std::wstring& label, int flags);
    int ComKeyFlags(const std::wstring& key);
    int AddInFileFlags(const std::wstring& sub);
    int MefFlags(const std::wstring& enabledKey, const std::wstring& userSub, const std::wstring& dirKey,
                 const std::wstring& dirValue, const std::wstring& allSub);
    IDiagSource& src_;
};

// major.minor.build of a file version.
std::wstring VersionText3(uint32_t hi, uint32_t lo);

} // namespace qv
