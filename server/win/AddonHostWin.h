// The add-on registration's view of Windows: the current user's and the machine's registry
// (the machine's in its 32-bit view unless asked for the 64-bit one), a host's private hive,
// the user's folders, the product's .NET COM classes and the registration utility "qvreg.exe"
// of the program folder.
#pragma once
#include <windows.h>

#include "server/AddonReg.h"

namespace qv {

class TAddonHostWin : public IAddonHost {
public:
    // dataDir: the folder of the engine and the add-in assemblies (ending in "\").
    explicit TAddonHostWin(std::wstring dataDir, std::wstring appDir);
    ~TAddonHostWin() override;
    bool ReadString(TAddonRoot root, const std::wstring& key, const std::wstring& name, std::wstring& out) override;
    bool ReadInt(TAddonRoot root, const std::wstring& key, const std::wstring& name, int32_t& out) override;
    bool ValueExists(TAddonRoot root, const std::wstring& key, const std::wstring& name) override;
    bool ValueNames(TAddonRoot root, const std::wstring& key, std::vector<std::wstring>& names) override;
    bool WriteString(TAddonRoot root, const std::wstring& key, const std::wstring& name,
                     const std::wstring& value) override;
    bool WriteInt(TAddonRoot root, const std::wstring& key, const std::wstring& name, int32_t value) override;
    void DeleteValue(TAddonRoot root, const std::wstring& key, const std::wstring& name) override;
    bool LoadHive(const std::wstring& file) override;
    void CloseHive() override;
    std::wstring AppData() override;
    std::wstring LocalAppData() override;
    std::wstring Documents() override;
    std::wstring DataDir() override { return dataDir_; }
    bool ComClassRegistered(const std::wstring& path, const std::wstring& progId) override;
    bool InstalledForAllUsers() override;
    bool RunRegUtility(const std::wstring& parameters, const std::wstring& caption) override;
    void Warning(const std::wstring& text) override;

private:
    HKEY Open(TAddonRoot root, const std::wstring& key, bool write);
    std::wstring dataDir_, appDir_;
    HKEY hive_ = nullptr;
    int allUsers_ = -1;
};

// The options dialog's modes 15 (vs false) and 16: registers the add-on of Management Studio
// or Visual Studio, then says whether it is enabled now.
void RegisterAddonFromOptions(IAddonHost& host, bool vs);

} // namespace qv
