// The Oracle client homes of the machine and the net service names of a "tnsnames.ora" file,
// for the connection and options dialogs.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct TOciHome {
    std::wstring name;
    std::wstring path; // ends in a backslash
    int code = 0;      // entry 0: 1 folder from TNS_ADMIN, 2 a home's network\admin\, 0 none
};
using TOciHomes = std::vector<TOciHome>;

// What the registry and the environment hold about the homes (read by the Windows half; tests
// fill it directly).
struct TOciHomeKey {
    bool opens = true;
    std::optional<std::wstring> homeName, homePath; // ORACLE_HOME_NAME, ORACLE_HOME
};
struct TOciHomeSource {
    std::wstring tnsAdmin;                   // the TNS_ADMIN variable
    bool oracleKeyOpens = false;             // HKLM\SOFTWARE\Oracle
    std::optional<std::wstring> defaultHome; // ALL_HOMES\DEFAULT_HOME
    std::vector<TOciHomeKey> keys;           // the subkeys in enumeration order
};

// Entry 0 says where "tnsnames.ora" lives, entries 1.. are the homes with both a name and a path.
void GetOciHomes(TOciHomes& homes, const TOciHomeSource& src);
// The machine's own registry and environment (Windows; elsewhere only TNS_ADMIN).
TOciHomeSource ReadOciHomeSource();
inline void GetOciHomes(TOciHomes& homes) { GetOciHomes(homes, ReadOciHomeSource()); }

// The service names of a tnsnames file, each once per definition, in file order; "IFILE ="
// lines read the named file in their place (relative to the including file's folder). False
// when the file cannot be opened. error (when given) gets the first problem with its file and
// line: a file that cannot be opened (an include too), a ")" without "(", a description left
// open (which hides the names after it); the names read so far are kept.
bool ReadTnsNames(const std::wstring& fileName, TOciHomes& names, std::wstring* error = nullptr);

} // namespace qv
