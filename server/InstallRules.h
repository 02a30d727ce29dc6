// The installation self-check's rules as values: data-file version numbers, what to do with a
// user's copy of a factory data file, and the tables of what an installation holds.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qv {

class IDiagSource;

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

// One add-in file an installation may hold: the file, the element whose text is the path of
// the assembly it loads, and the host's configuration-changed file a rewrite touches (empty:
// none).
struct TAddinManifest {
    std::wstring file, tag, changedFile;
};
// The add-in files of an installation for all users or for the current user, with the hosts'
// folders read from the registry through src (a host that is not installed gives none).
std::vector<TAddinManifest> AddinManifestFiles(IDiagSource& src, bool allUsers);

enum class TManifestPath {
    Fine,          // missing, unreadable, without the element, or already in the data folder
    Elsewhere,     // points elsewhere (not fixed)
    Rewritten,     // pointed elsewhere and now names the data folder's file
    RewriteFailed, // pointed elsewhere and could not be written (the file is as it was)
};
// Reads the file (decoded by its byte-order mark) and compares the folder of the text between
// the first opening tag of the element and the closing tag after it (both found ignoring case)
// with dataDir (ending in a separator), ignoring case. With fix, a path elsewhere becomes
// dataDir + its file name; the file is written whole through a temporary file in the encoding
// it was read in, and changedFile, when given, is created empty after a rewrite.
TManifestPath FixManifestPath(const TAddinManifest& m, const std::wstring& dataDir, bool fix);
// True when every add-in file of the installation points into dataDir; with fix, the wrong
// ones are rewritten and the result tells whether every rewrite succeeded.
bool CheckAddinManifests(IDiagSource& src, const std::wstring& dataDir, bool fix);
// The product key's "AllUsers" value in HKLM is "1".
bool IsInstalledForAllUsers(IDiagSource& src);

} // namespace qv
