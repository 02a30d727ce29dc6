// The servers the explorer's tree tests run on, by test parameter: 0 PostgreSQL, 1 MariaDB,
// 2 SQLite through ODBC in a fresh folder (3 and 4, where a suite runs them, PostgreSQL and
// MariaDB through ODBC) (scripts/servers.sh; source build/servers/env.sh). A
// missing server fails, nothing skips. A fixture derives from this, connects with Open and gets
// a completion manager over the factory queries and an object tree model over it.
#pragma once
#include "assist/cache/AssistUnit.h"
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "db/tests/DbTestEnv.h"
#include "explorer/DbTree.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct TTreeServer {
    // The connection of the parameter; for SQLite its folder (named folder, emptied) holds the
    // database files, and sqliteDir is that folder as the driver reads it.
    TDbConnInfo ConnInfo(int param, const char* folder) {
        if (param == 0) return PgConnInfo();
        if (param == 1) return MyConnInfo();
        TDbConnInfo c;
        EXPECT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
#ifdef _WIN32
        sqliteDir = std::string("/tmp/") + folder + "_wine";
        dir_ = std::filesystem::path("Z:" + sqliteDir);
#else
        dir_ = std::filesystem::temp_directory_path() / folder;
        sqliteDir = dir_.string();
#endif
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        c.dbType = dbSqlite;
        c.dcType = dcOdbc;
        c.driver = L"SQLite3";
        c.dbName = DecodeUtf8(sqliteDir + "/main.db");
        return c;
    }
    // Connects a manager of dbType's factory queries, runs the fixture and empties the cache.
    ::testing::AssertionResult Open(TDbType dbType, const TDbConnInfo& c, const std::vector<std::wstring>& fixture) {
        if (auto r = LoadFactoryQueriesFor(pref_, dbType, queries_, view_); !r) return r;
        am = std::make_unique<TAssistManager>(&pref_);
        am->queryList = &view_;
        if (auto r = Connected(*am, c); !r) return r;
        if (auto r = Executed(*am, fixture); !r) return r;
        am->cache->Clear(true);
        model = std::make_unique<TDbTreeModel>(tree);
        return ::testing::AssertionSuccess();
    }
    void Close() {
        model.reset();
        am.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // The explorer's schema node: databases at the top unless the connection has no such level;
    // with ownDatabase only under the connection's own database.
    PVirtualNode ExplorerSchema(TDbTreeModel& m, const std::wstring& schema, bool ownDatabase = false) {
        for (unsigned i = 0; i < tree.ChildCount(nullptr); ++i) {
            PVirtualNode top = tree.Child(nullptr, i);
            if (m.NodeData(top)->type == otSchema && EqualIdentText(m.NodeName(top), schema)) return top;
            if (m.NodeData(top)->type != otDatabase) continue;
            if (ownDatabase && !EqualIdentText(m.NodeName(top), am->dbm->dbConn.dbName)) continue;
            if (PVirtualNode n = m.FindChild(top, schema, true)) return n;
        }
        return nullptr;
    }

    std::string sqliteDir;
    std::filesystem::path dir_;
    std::vector<std::unique_ptr<TQueryPref>> queries_;
    std::vector<TQueryPref*> view_;
    TAssistPref pref_{nullptr};
    std::unique_ptr<TAssistManager> am;
    TVirtualTree tree;
    std::unique_ptr<TDbTreeModel> model;
};

inline std::string TreeServerName(const ::testing::TestParamInfo<int>& i) {
    static const char* const names[] = {"PostgreSQL", "MariaDB", "SQLite", "PostgreSQLOverOdbc", "MariaDBOverOdbc"};
    return names[i.param];
}

} // namespace qv
