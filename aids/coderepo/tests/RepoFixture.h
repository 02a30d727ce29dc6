// What the repository tests share: a fresh folder of their own, the engine we build, and a
// catalogue of plain values to refresh from.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "aids/coderepo/CodeRepo.h"
#include "foundation/TextCodec.h"

namespace qv {

inline std::filesystem::path FreshDir(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("qv_coderepo_" + name);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void LoadEngine() { ASSERT_EQ(LoadSqliteLibrary(DecodeUtf8(QV_SQLITE_ENGINE)), 0); }

// A test over a database file of its own in a fresh folder, on our engine.
class TFreshDbTest : public ::testing::Test {
protected:
    void OpenFresh(const std::string& folder, const char* fileName) {
        LoadEngine();
        file_ = (FreshDir(folder) / fileName).string();
        db = std::make_unique<TSQLiteDatabase>(file_);
    }
    std::string file_;
    std::unique_ptr<TSQLiteDatabase> db;
};

// One server of schemas with objects; ddl answers the code of an object (empty: none).
struct TFakeCatalogue final : IRepoCatalogue {
    std::map<std::wstring, std::vector<TRepoObjectRow>> schemas; // "db.schema" -> rows
    std::map<std::wstring, std::wstring> code;                   // object name -> code
    int initCnt = 1;
    std::function<void(const TRepoObjectRow&)> onDdl;
    TDbType DbType() const override { return dbPostgre; }
    std::wstring ServerName() const override { return L"srv"; }
    bool Init() override { return true; }
    int InitCount() const override { return initCnt; }
    std::vector<std::wstring> Databases() override { return {L"db"}; }
    std::vector<std::wstring> Schemas(const std::wstring&) override {
        std::vector<std::wstring> out;
        for (const auto& [k, v] : schemas) out.push_back(k.substr(3));
        return out;
    }
    size_t ObjectCount(const std::wstring& d, const std::wstring& s) override { return Objects(d, s).size(); }
    std::vector<TRepoObjectRow> Objects(const std::wstring& d, const std::wstring& s) override {
        auto it = schemas.find(d + L"." + s);
        return it == schemas.end() ? std::vector<TRepoObjectRow>{} : it->second;
    }
    std::wstring ObjectDDL(const std::wstring&, const std::wstring&, const TRepoObjectRow& o) override {
        if (onDdl) onDdl(o);
        auto it = code.find(o.name);
        return it == code.end() ? std::wstring() : it->second;
    }
};

} // namespace qv
