// Options files for the attach tests: the factory file plus one target for a test program's
// EDIT, RichEdit and Scintilla windows.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "attach/TargetTypes.h"
#include "foundation/prefs/PrefsRoot.h"

namespace qv {

constexpr const wchar_t* kTestTarget = L"Quorvane Test Host";
constexpr int32_t kCtrlSpace = static_cast<int32_t>(HotKeyWordOf(hkCtrl, 0x20));

inline std::filesystem::path FactoryFile() {
    return std::filesystem::path(QV_TEST_DATA_DIR) / ".." / ".." / ".." / "data" / "Quorvane.setup.qvs";
}

// Writes the options file dest with the target kTestTarget for exeName; false on failure. With
// sqliteDb, the target connects on attach to a stored connection of that SQLite file (through
// the "SQLite3" ODBC driver, which names it as the driver sees it).
// With conn, the target connects on attach to the stored connection that conn fills in (its
// kind set for the target too).
inline bool WriteTestOptions(const std::filesystem::path& dest, const std::wstring& exeName,
                             const std::function<void(TConnectPref&)>& conn, TDbType dbType);

// With server.dbType other than SQLite, the target connects on attach to that server instead.
inline bool WriteTestOptions(const std::filesystem::path& dest, const std::wstring& exeName,
                             const std::wstring& sqliteDb = {}, const TConnectPref* server = nullptr) {
    if (server) {
        return WriteTestOptions(
            dest, exeName,
            [&](TConnectPref& c) {
                c.FCaption = L"Test server";
                c.dbType = server->dbType;
                c.dcType = server->dcType;
                c.srvName = server->srvName;
                c.srvPort = server->srvPort;
                c.dbName = server->dbName;
                c.userName = server->userName;
                c.userPswd = server->userPswd;
            },
            server->dbType);
    }
    if (sqliteDb.empty()) return WriteTestOptions(dest, exeName, nullptr, dbSqlite);
    return WriteTestOptions(
        dest, exeName,
        [&](TConnectPref& c) {
            c.FCaption = L"Test SQLite";
            c.dbType = dbSqlite;
            c.dcType = dcOdbc;
            c.dbName = sqliteDb;
            c.dll = L"SQLite3";
        },
        dbSqlite);
}

inline bool WriteTestOptions(const std::filesystem::path& dest, const std::wstring& exeName,
                             const std::function<void(TConnectPref&)>& conn, TDbType dbType) {
    TPrefsRoot root(FactoryFile().wstring());
    if (!root.Load()) return false;
    auto* t = static_cast<TTargetPref*>(root.targets->AddKid());
    t->FCaption = kTestTarget;
    t->exeName = exeName;
    t->clsName = L"Edit,RICHEDIT50W,RichEdit20W,Scintilla";
    t->SetDbType(dbType, false, nullptr);
    // Keyword case as you type is off unless a test turns it on: what a test types stays so.
    if (t->rules) t->rules->kwConvert = toNone;
    t->keys.key[0] = kCtrlSpace;
    t->keys.key[20] = static_cast<int32_t>(HotKeyWordOf(hkAlt, 0)); // Alt + keypad digit adds a bookmark
    if (conn) {
        auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
        conn(*c);
        t->autoConn = c;
    }
    t->initRefs.GetRefs(*t);
    std::filesystem::create_directories(dest.parent_path());
    root.raw_file = dest.wstring();
    return root.Save();
}

} // namespace qv
