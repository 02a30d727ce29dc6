/*
 * Hands the dependency tests connection data for two databases named after the process id. A
 * request creates its database through Admin, on a short connection to the shared one, and sets a
 * flag on success; at the end of the program TearDown drops the databases whose flags are set.
 */
#include "refactor/tests/DependDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "db/tests/DbTestEnv.h"
#include "foundation/MySysUtils.h"

#ifdef _WIN32
#include <process.h>
#define QV_GETPID _getpid
#else
#include <unistd.h>
#define QV_GETPID getpid
#endif

namespace qv {

namespace {

std::wstring Name() { return L"qv_dep_" + std::to_wstring(QV_GETPID()); }
std::wstring OtherName() { return L"qv_dep2_" + std::to_wstring(QV_GETPID()); }

// A static inside a function is initialised at its first call, whatever the order of static
// initialisation between source files.
bool& Made() {
    static bool made = false;
    return made;
}
bool& OtherMade() {
    static bool made = false;
    return made;
}

// Runs sql on the server's shared test database as the test user (a superuser there).
bool Admin(const std::wstring& sql) {
    const TDbConnInfo admin = PgConnInfo();
    std::unique_ptr<TDBManager> dbm = CreateDBManager(admin.dbType, admin.dcType);
    if (!dbm || !dbm->Connect(admin)) {
        ADD_FAILURE() << "the PostgreSQL test server: " << EncodeUtf8(dbm ? dbm->lastError : std::wstring());
        return false;
    }
    const bool ok = dbm->ExecNonQuery(sql);
    if (!ok) ADD_FAILURE() << EncodeUtf8(sql) << ": " << EncodeUtf8(dbm->lastError);
    dbm->Disconnect();
    return ok;
}

class TDependDatabase : public ::testing::Environment {
public:
    void TearDown() override {
        for (auto [made, name] : {std::pair{&Made(), Name()}, std::pair{&OtherMade(), OtherName()}}) {
            if (!*made) continue;
            *made = false;
            // PostgreSQL refuses to drop a database that still has sessions, so those are ended
            // first.
            Admin(L"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name +
                  L"' AND pid <> pg_backend_pid()");
            Admin(L"DROP DATABASE IF EXISTS " + name);
        }
    }
};

// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const kDependDatabase =
    ::testing::AddGlobalTestEnvironment(new TDependDatabase);

} // namespace

TDbConnInfo DependPgConnInfo() {
    // The flag is set only when both statements succeed, so a later call tries again after a
    // failure.
    if (!Made()) Made() = Admin(L"DROP DATABASE IF EXISTS " + Name()) && Admin(L"CREATE DATABASE " + Name());
    TDbConnInfo c = PgConnInfo();
    c.dbName = Name();
    return c;
}

TDbConnInfo DependPgOtherConnInfo() {
    if (!OtherMade())
        OtherMade() = Admin(L"DROP DATABASE IF EXISTS " + OtherName()) && Admin(L"CREATE DATABASE " + OtherName());
    TDbConnInfo c = PgConnInfo();
    c.dbName = OtherName();
    return c;
}

} // namespace qv
