// Test equipment of the extension tests: a temporary folder that goes away with the test, and
// an extension target that records what a run asked of it.
#pragma once
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "extensions/ExtIntf.h"
#include "extensions/ExtTarget.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "script/ScriptValue.h"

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

// A result table of named columns whose cells are given as values.
class TFakeTable : public ExtIntf::TInterfaced<IqvTable> {
public:
    struct TCol : ExtIntf::TInterfaced<IqvColumn> {
        std::u16string name;
        const char16_t* QV_INTF_CALL GetDataType() override { return u"varchar"; }
        int32_t QV_INTF_CALL GetLength() override { return 10; }
        const char16_t* QV_INTF_CALL GetName() override { return name.c_str(); }
        const TqvGuid& Iid() const override { return IID_IqvColumn; }
    };
    std::vector<std::u16string> cols;
    std::vector<std::vector<TVariant>> rows;
    std::u16string text = u"as text";
    const char16_t* QV_INTF_CALL GetAsString() override { return text.c_str(); }
    void QV_INTF_CALL GetCell(int32_t col, int32_t row, TVariant* out) override {
        *out = rows.at(std::size_t(row)).at(std::size_t(col));
    }
    int32_t QV_INTF_CALL GetColCount() override { return int32_t(cols.size()); }
    void QV_INTF_CALL GetColumn(int32_t index, IqvColumn** out) override {
        auto* c = new TCol;
        c->name = cols.at(std::size_t(index));
        *out = c;
        c->AddRef();
    }
    int32_t QV_INTF_CALL GetRowCount() override { return int32_t(rows.size()); }

protected:
    const TqvGuid& Iid() const override { return IID_IqvTable; }
};

// A connection whose statements succeed or fail as a test plans; it keeps what it ran. Each
// Execute gives `tableCount` result tables of one column "gen" whose one cell is the number of
// that Execute (1 for the first).
class TFakeConnection : public ExtIntf::TInterfaced<IqvConnection> {
public:
    int32_t QV_INTF_CALL GetDBType() override { return dbType; }
    int32_t QV_INTF_CALL GetDCType() override { return 0; }
    void QV_INTF_CALL GetDataTable(int32_t i, IqvTable** out) override {
        *out = tables.at(std::size_t(i)).get();
        (*out)->AddRef();
    }
    int32_t QV_INTF_CALL GetDataTableCount() override { return int32_t(tables.size()); }
    const char16_t* QV_INTF_CALL GetLastError() override { return lastError.c_str(); }
    uint32_t QV_INTF_CALL GetServerVsn() override { return 0; }
    bool QV_INTF_CALL Execute(const char16_t* sql) override {
        ran.push_back(fs::FromU(std::u16string_view(sql)));
        tables.clear();
        ++generation;
        for (int k = 0; k < tableCount; ++k) {
            auto* t = new TFakeTable;
            t->cols = {u"gen", u"name"};
            t->rows = {{TVariant(int64_t(generation)), TVariant(std::wstring(L"t") + std::to_wstring(k))}};
            tables.emplace_back(t);
        }
        bool ok = results.empty() ? true : results.front();
        if (!results.empty()) results.erase(results.begin());
        lastError = ok ? u"" : u"ORA-00942: table or view does not exist";
        return ok;
    }
    void QV_INTF_CALL ExecuteInTarget(const char16_t*) override {}
    const char16_t* QV_INTF_CALL MakeAlterDDL(const char16_t* ddl, bool) override { return ddl; }

    int32_t dbType = 7;
    int tableCount = 0, generation = 0;
    std::vector<TIntf<IqvTable>> tables;
    std::vector<bool> results; // the outcome of each Execute, in order; true past the end
    std::vector<std::wstring> ran;
    std::u16string lastError;

protected:
    const TqvGuid& Iid() const override { return IID_IqvConnection; }
};

// The object a run is handed: a context of its own, the fake connection (or none), no editor.
class TFakeExt : public ExtIntf::TInterfaced<IqvExtenstionInterface> {
public:
    explicit TFakeExt(bool withConnection = true) {
        ctx = new TCommandContextStub;
        FCtx = TIntf<IqvContextInfo>(ctx);
        if (withConnection) {
            conn = new TFakeConnection;
            FConn = TIntf<IqvConnection>(conn);
        }
    }
    void QV_INTF_CALL GetEditor(IqvEditor** out) override { *out = nullptr; }
    void QV_INTF_CALL GetConnection(IqvConnection** out) override {
        *out = FConn.get();
        if (*out) (*out)->AddRef();
    }
    void QV_INTF_CALL GetContext(IqvContextInfo** out) override {
        *out = FCtx.get();
        (*out)->AddRef();
    }
    void QV_INTF_CALL GetInputData(TObject** out) override { *out = nullptr; }
    void QV_INTF_CALL EditSQL(const char16_t* sql, const char16_t*) override {
        edited.push_back(fs::FromU(std::u16string_view(sql)));
    }
    int32_t QV_INTF_CALL EditObject(const char16_t*, const char16_t*, bool) override { return -1; }
    void QV_INTF_CALL AttachEditorWindow(void*) override {}

    TCommandContextStub* ctx = nullptr;
    TFakeConnection* conn = nullptr;
    std::vector<std::wstring> edited;

protected:
    const TqvGuid& Iid() const override { return IID_IqvExtenstionInterface; }

private:
    TIntf<IqvContextInfo> FCtx;
    TIntf<IqvConnection> FConn;
};

// Log lines and message boxes while it lives (the system's seams put back after).
class TLogCapture {
public:
    TLogCapture() {
        Active() = this;
        FAppend = SysSeams().appendToFile;
        FBox = SysSeams().msgBox;
        SysSeams().appendToFile = [](const std::wstring&, const std::string& bytes) {
            Active()->lines.push_back(bytes);
            return true;
        };
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            Active()->boxes.push_back(text);
            return 1;
        };
    }
    ~TLogCapture() {
        SysSeams().appendToFile = FAppend;
        SysSeams().msgBox = FBox;
        Active() = nullptr;
    }
    bool Logged(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    std::vector<std::wstring> boxes;

private:
    static TLogCapture*& Active() {
        static TLogCapture* a = nullptr;
        return a;
    }
    decltype(TSysSeams::appendToFile) FAppend;
    decltype(TSysSeams::msgBox) FBox;
};

} // namespace qv::test
