// The installation self-check's rules as values: data-file version numbers, what to do with a
// user's copy of a factory data file, and the tables of what an installation holds.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qv {

// "a.b.c" -> a << 24 | (b << 16 masked to 24 bits) + c; digits are read up to the first
// non-digit and the character after each number is skipped whatever it is.
int VersionToInt(const std::wstring& text);

enum class TDataFileAction {
    Keep,          // the user's copy is current (or there is no factory file to compare with)
    Copy,          // no user copy yet: the factory file is copied
    BackupAndCopy, // an older or unreadable user copy: kept as ".bak", then replaced
    Ask,           // older, but the user changed it: asked whether to replace
};
// factoryVer / userVer 0 = missing or unreadable.
TDataFileAction DataFileAction(int factoryVer, bool userExists, int userVer, bool userModified);

// The "version" attribute of an XML file's document element (0 when missing or unreadable);
// modified is true when its "modified" attribute is "1".
int GetXmlVersion(const std::wstring& file, bool& modified);
// Sets the document element's "version" attribute and saves the file; false on failure.
bool StampXmlVersion(const std::wstring& file, const std::wstring& version);
// The user's copy of a factory data file brought up to the factory's version. An existing
// copy is kept as file + ".bak" before it is replaced, and the copy is written through a
// temporary file, so an error never leaves a half-written file. ask is the Yes/No/Cancel
// question about a copy the user changed (returns 'y', 'n' or 'c'). False: Cancel, or the
// copy could not be written.
bool CheckDataFile(const std::wstring& factory, const std::wstring& user, const std::wstring& serverVersion,
                   const std::wstring& description, const std::wstring& name,
                   const std::function<char(const std::wstring& question)>& ask);

struct TCheckedModule {
    const wchar_t* name;
    bool only64; // checked only on 64-bit Windows
    // Built by this project: missing or of another version is a failed check. The .NET add-in
    // assemblies are not built here and are checked only where they are installed.
    bool ours;
};
const std::vector<TCheckedModule>& CheckedModules();

struct TComClassRow {
    const wchar_t* assembly;
    const wchar_t* progId;
    const wchar_t* clsId;
    int kind; // 0 .NET 2.0, 1 .NET 4, 2 .NET 4 in the 64-bit registry view
};
const std::vector<TComClassRow>& CheckedComClasses();

struct TIdePackageRow {
    const wchar_t* key;
    const wchar_t* package;
};
const std::vector<TIdePackageRow>& IdePackageRows();

} // namespace qv
