// Test equipment of the extension tests: a temporary folder that goes away with the test, and
// an extension target that records what a run asked of it.
#pragma once
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "extensions/ExtTarget.h"
#include "foundation/prefs/PrefsPlatform.h"

namespace qv::test {

class TTempFolder {
public:
    TTempFolder() {
        FDir = std::filesystem::temp_directory_path() / ("qv_ext_" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(FDir);
    }
    ~TTempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FDir, ec);
    }
    std::wstring Dir() const { return FDir.wstring(); }
    std::wstring Path(const std::wstring& rel) const { return (FDir / rel).make_preferred().wstring(); }
    // Writes bytes (UTF-8 for text) to rel, making its folders; the full path.
    std::wstring Write(const std::wstring& rel, const std::string& bytes) const {
        std::filesystem::path p = FDir / rel;
        std::filesystem::create_directories(p.parent_path());
        SaveFileWhole(p.make_preferred().wstring(), bytes);
        return p.wstring();
    }
    // The file names (relative, sorted) of the folder, recursively.
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> r;
        for (auto& e : std::filesystem::recursive_directory_iterator(FDir))
            if (e.is_regular_file()) r.push_back(std::filesystem::relative(e.path(), FDir).wstring());
        std::sort(r.begin(), r.end());
        return r;
    }

private:
    std::filesystem::path FDir;
};

// A target without an assistant or editor: it keeps what runs asked of it.
class TFakeTarget : public IExtTarget {
public:
    TAssistManager* AssistMng() override { return nullptr; }
    TEditManager* EditMng() override { return nullptr; }
    std::wstring BatchDelim() override { return L"/"; }
    std::wstring ConnInfo(const std::wstring& dbName) override { return connInfo; }
    void OpenNewFile(const std::wstring& text, const std::wstring& docName, const std::wstring& dbName,
                     const std::wstring& conn) override {
        opened.push_back({text, docName, dbName, conn});
    }
    bool DbConnect() override { return connects; }
    void ExecuteInTarget(const std::wstring& sql) override { executed.push_back(sql); }
    void AttachEditorWindow(void*) override {}

    struct TOpened {
        std::wstring text, docName, dbName, connInfo;
    };
    std::vector<TOpened> opened;
    std::vector<std::wstring> executed;
    std::wstring connInfo = L"DSN=demo;UID=me";
    bool connects = false;
};

} // namespace qv::test
