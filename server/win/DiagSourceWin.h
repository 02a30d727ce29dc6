// The diagnostic report's view of this computer: file versions, the registry (32-bit view,
// HKCR for class registrations), the process's rights and the product's COM classes.
#pragma once
#include "server/DiagReport.h"

namespace qv {

class TDiagSourceWin final : public IDiagSource {
public:
    ~TDiagSourceWin() override;
    bool FileVersion(const std::wstring& path, uint32_t& hi, uint32_t& lo) override;
    bool FileExists(const std::wstring& path) override;
    bool RegString(TDiagRoot root, const std::wstring& key, const std::wstring& value, std::wstring& out) override;
    bool RegDword(TDiagRoot root, const std::wstring& key, const std::wstring& value, uint32_t& out) override;
    bool RegValueNames(TDiagRoot root, const std::wstring& key, std::vector<std::wstring>& names) override;
    bool Elevated() override;
    bool Is64BitWindows() override;
    std::wstring CurrentDir() override;
    std::wstring AppData() override;
    std::wstring CommonAppData() override;
    std::wstring LocalAppData() override;
    uint32_t CreateComClass(const std::wstring& assembly, const std::wstring& progId, const std::wstring& clsId,
                            int kind, bool& registered, std::wstring& problem) override;
    bool ComInit() override;

private:
    bool comStarted_ = false;
};

} // namespace qv
