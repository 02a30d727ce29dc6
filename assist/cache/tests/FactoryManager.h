// A catalogue manager over the factory catalogue queries of the source tree, connected to a test
// server: what the server tests of the catalogue, the completion, the explorer and the object
// editing build first. Header only; the test program defines QV_QUERY_DIR (the queries folder).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assist/cache/AssistUnit.h"
#include "assist/cache/CachePrefs.h"
#include "assist/cache/FactoryQueries.h"
#include "db/DbUnit.h"
#include "foundation/TextCodec.h"

namespace qv {

// Reads the factory queries into queries and binds pref's query kinds for dbType to them; view
// gets every query, for TAssistManager::queryList. pref's other options are the caller's.
inline ::testing::AssertionResult LoadFactoryQueriesFor(TAssistPref& pref, TDbType dbType,
                                                        std::vector<std::unique_ptr<TQueryPref>>& queries,
                                                        std::vector<TQueryPref*>& view) {
    std::wstring err;
    if (!LoadFactoryQueries(QV_QUERY_DIR, queries, err))
        return ::testing::AssertionFailure() << "the factory queries: " << EncodeUtf8(err);
    pref.dbType = dbType;
    BindFactoryQueries(pref, queries, view);
    return ::testing::AssertionSuccess();
}

// Connects am to conn; the failure names the client's last error.
inline ::testing::AssertionResult Connected(TAssistManager& am, const TDbConnInfo& conn) {
    if (am.DbConnect(conn)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (am.dbm ? EncodeUtf8(am.dbm->lastError) : "no manager for the client");
}

// Runs each statement on am's connection, up to the first that fails (named with the error).
template <class Statements>
::testing::AssertionResult Executed(TAssistManager& am, const Statements& statements) {
    for (const auto& s : statements)
        if (!am.dbm->ExecNonQuery(s))
            return ::testing::AssertionFailure() << EncodeUtf8(std::wstring(s) + L": " + am.dbm->lastError);
    return ::testing::AssertionSuccess();
}

// The factory queries, the options bound to them and a manager over both.
struct TFactoryManager {
    std::vector<std::unique_ptr<TQueryPref>> queries;
    std::vector<TQueryPref*> view;
    TAssistPref pref{nullptr};
    std::unique_ptr<TAssistManager> am;

    // Loads the queries for dbType and connects a new manager over them to conn (its cache
    // as the connection left it).
    ::testing::AssertionResult Connect(TDbType dbType, const TDbConnInfo& conn) {
        if (auto loaded = LoadFactoryQueriesFor(pref, dbType, queries, view); !loaded) return loaded;
        am = std::make_unique<TAssistManager>(&pref);
        am->queryList = &view;
        return Connected(*am, conn);
    }
};

} // namespace qv
