// The product's add-ons in the host programs that load them: registering and removing them
// (COM add-in keys, ".AddIn" files, VSIX manifests with the extension manager's values, the
// Access add-in key, the Delphi IDE's package values; the Notepad++ plug-in through the
// registration utility), and telling which are present and enabled.
//
// Add-on mask: bit 2 Management Studio, 3 Visual Studio, 4 Access, 5 Delphi IDE, 6 Notepad++;
// bit n + 16 set registers the add-on of bit n, clear removes it.
//
// The registry, the user's folders, the COM class check and the utility come through
// IAddonHost (Windows in win/, a table in the tests); the host programs' files are written and
// read directly. Manifests and .AddIn files are written in UTF-8, the encoding they declare.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

enum TAddonRoot {
    arCurrentUser,
    arLocalMachine, // 32-bit view
    arMachine64,    // HKEY_LOCAL_MACHINE, 64-bit view
    arHive,         // the private hive LoadHive opened
};

class IAddonHost {
public:
    virtual ~IAddonHost() = default;
    virtual bool ReadString(TAddonRoot root, const std::wstring& key, const std::wstring& name, std::wstring& out) = 0;
    virtual bool ReadInt(TAddonRoot root, const std::wstring& key, const std::wstring& name, int32_t& out) = 0;
    virtual bool ValueExists(TAddonRoot root, const std::wstring& key, const std::wstring& name) = 0;
    // False when the key does not open.
    virtual bool ValueNames(TAddonRoot root, const std::wstring& key, std::vector<std::wstring>& names) = 0;
    // Create the key when needed; false on failure.
    virtual bool WriteString(TAddonRoot root, const std::wstring& key, const std::wstring& name,
                             const std::wstring& value) = 0;
    virtual bool WriteInt(TAddonRoot root, const std::wstring& key, const std::wstring& name, int32_t value) = 0;
    // The key is not created; a missing key or value is no failure.
    virtual void DeleteValue(TAddonRoot root, const std::wstring& key, const std::wstring& name) = 0;
    // A host's private registry file as arHive until CloseHive; false when it cannot be loaded.
    virtual bool LoadHive(const std::wstring& file) = 0;
    virtual void CloseHive() = 0;
    // Folders ending in "\".
    virtual std::wstring AppData() = 0;
    virtual std::wstring LocalAppData() = 0;
    virtual std::wstring Documents() = 0;
    virtual std::wstring DataDir() = 0;
    // The product's .NET COM class is registered for the assembly at path.
    virtual bool ComClassRegistered(const std::wstring& path, const std::wstring& progId) = 0;
    virtual bool InstalledForAllUsers() = 0;
    // Starts the registration utility with parameters and waits for it (at most 10 s); a start
    // that fails is reported with caption. Whether it started.
    virtual bool RunRegUtility(const std::wstring& parameters, const std::wstring& caption) = 0;
    virtual void Warning(const std::wstring& text) = 0;
};

constexpr uint32_t kAddonSsms = 0x4, kAddonVs = 0x8, kAddonAccess = 0x10, kAddonDelphi = 0x20, kAddonNpp = 0x40;

extern const wchar_t* const kAddonIdentity;   // the extension manager's value name
extern const wchar_t* const kAddonPrivileges; // the warning after a failed write

// Registers and removes by mask. Installed for all users and not direct: only the utility with
// the whole mask. Otherwise Management Studio, Visual Studio, Access and the Delphi IDE in turn
// (a failure warns and the others go on), then the utility for the Notepad++ bits.
// False when a host could not be written or the utility did not start.
bool RegisterAddons(IAddonHost& host, uint32_t mask, bool direct);
// The command language's "reg" (register) and "unreg" with the host number of the line (bits
// 1 SSMS, 2 VS, 4 Access, 8 Delphi, 16 Notepad++): the add-in files checked and mended, then
// the hosts registered or removed. 0; 60 for a number that is not 1 to 31; 61 when a file or
// host could not be written. fixManifests is the installation check with fixing.
int AddonsFromCmdLine(IAddonHost& host, bool reg, const std::wstring& value, const std::function<bool()>& fixManifests);
// One host (kind 2 to 5); value 3 registers, 0 removes. False when a write failed (warned).
bool RegisterAddon(IAddonHost& host, int kind, int value);

// The manifest and .AddIn texts written for the data folder.
std::wstring VsixManifestText(const std::wstring& dataDir, bool vs14);
std::wstring AddInFileText(const std::wstring& dataDir, bool ssms);

struct TAddinState {
    bool ssms = false, vs = false;
};
// Registered and enabled, read under root (and, for an all-users installation, also under
// HKEY_LOCAL_MACHINE).
TAddinState GetAddinState(IAddonHost& host, TAddonRoot root);
bool IsAddinEnabled(IAddonHost& host, bool vs);
// The add-ons present, bits 2 to 6.
uint32_t GetIntegrationMask(IAddonHost& host);

// Where the Notepad++ plug-in goes: its own folder under plugins, named like the library.
std::wstring NppPluginPath(const std::wstring& nppDir, bool x64);
// The Notepad++ folder of the 32-bit (x64 false) or 64-bit installation; empty when none.
std::wstring NppFolder(IAddonHost& host, bool x64);

} // namespace qv
