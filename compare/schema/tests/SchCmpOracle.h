// What the round trips of the schema compare share: the factory rule sets read from their files,
// a side's context resolved by its path, a whole compare with every node selected, and the
// servers' own dump tools run as the judges (native runs only: they are Linux programs).
#pragma once
#include "assist/cache/FactoryQueries.h"
#include "assist/cache/tests/FactoryManager.h"
#include "compare/schema/SchemaCompare.h"
#include "exec/worker/ScriptRun.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ToolPrefs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace qv {

// The factory rule set of a kind, as the shipped options file holds it.
inline std::unique_ptr<TSchemaComparePref> FactoryRules(TDbType kind) {
    std::vector<TFactorySchCmpSet> sets;
    std::wstring err;
    EXPECT_TRUE(LoadFactorySchCmpSets(QV_QUERY_DIR, sets, err)) << EncodeUtf8(err);
    auto r = std::make_unique<TSchemaComparePref>(nullptr);
    r->dbType = kind;
    for (const TFactorySchCmpSet& s : sets)
        if (s.dbType == kind) {
            r->FCaption = s.caption;
            AddFactorySchCmpSet(*r, s);
        }
    EXPECT_GT(r->Count(), 0) << "no factory rules for kind " << int(kind);
    return r;
}

// The context of a side: the levels of a dotted path from the database down.
inline ::testing::AssertionResult ResolveSide(TSchCmpSide& s, TAssistManager& am,
                                              std::initializer_list<std::wstring> path, int firstLevel = 1) {
    s.am = &am;
    if (!am.InitAssistData(s.ad)) return ::testing::AssertionFailure() << "no context";
    if (firstLevel == 2) {
        TAssistData dbs = s.ad;
        dbs.qType = qtDatabases;
        const int arr = am.CacheGetData(dbs);
        if (arr < 2) return ::testing::AssertionFailure() << "no database level";
        s.ad.pobj[1] = &am.cache->obj[static_cast<std::size_t>(arr)].front();
    }
    int level = firstLevel;
    for (const std::wstring& name : path) {
        s.ad.qType = level == 1 ? qtDatabases : level == 2 ? qtSchemas : qtObjects;
        const int arr = am.CacheGetData(s.ad);
        PCacheObject found = nullptr;
        if (arr >= 2)
            for (auto& o : am.cache->obj[static_cast<std::size_t>(arr)])
                if (o.name() == name) found = &o;
        if (!found) return ::testing::AssertionFailure() << "no " << EncodeUtf8(name);
        s.ad.pobj[level++] = found;
    }
    s.srvVer = am.dbm ? am.dbm->ServerVsn : 0;
    return ::testing::AssertionSuccess();
}

// The nodes that differ, one a line with their values: what a failed second compare found.
inline std::string Differences(const TSchCmpItem* n, const std::string& path = "") {
    std::string out;
    for (const auto& c : n->items) {
        const std::string p = path + "/" + EncodeUtf8(c->DisplayName());
        if (c->state != coEqual && c->state != coUnknown && !c->noCompare())
            out += p + " [" + EncodeUtf8(c->objType) + "] state " + std::to_string(c->state) + ": " +
                   EncodeUtf8(c->value[0]) + " | " + EncodeUtf8(c->value[1]) +
                   (c->DDLLoaded == 1 && c->DDL[0] != c->DDL[1]
                        ? "\n  DDL: " + EncodeUtf8(c->DDL[0]) + "\n  vs:  " + EncodeUtf8(c->DDL[1])
                        : std::string()) +
                   "\n";
        out += Differences(c.get(), p);
    }
    return out;
}

inline void SelectEverything(TSchCmpItem* n) {
    n->trgAction = 1;
    for (auto& c : n->items) SelectEverything(c.get());
}

// Statement and error of every message that is an error, one a line.
inline std::string ExecErrors(const TExecMsgArr& msgs) {
    std::string out;
    for (const TExecMessage& m : msgs)
        if (m.errType == 0) out += EncodeUtf8(m.errMsg) + "\n";
    return out;
}

#ifndef _WIN32
// A shell command's standard output (its standard error goes to the test's).
inline std::string RunCommand(const std::string& cmd, int* status = nullptr) {
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int rc = ::pclose(p);
        if (status) *status = rc;
    }
    return out;
}
#endif

} // namespace qv
