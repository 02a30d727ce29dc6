// A database for the tests of the trees and the tasks: a catalogue of rows the test sets, DDL by
// object, and a record of the statements run. Clones share the state (one "server").
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/TextRules.h"
#include "scs/ScsDatabase.h"

namespace qv::scstest {

// Clones may be used by tasks on other threads, so a test that changes rows or code while a
// project is open has to hold the lock.
struct TFakeDbState {
    std::mutex lock;
    TDbType kind = dbPostgre;
    bool bound = true;
    // database -> schema -> rows
    std::map<std::wstring, std::map<std::wstring, std::vector<TScsObjRow>>> cat;
    std::map<std::wstring, std::wstring> ddl; // "db|schema|name" -> code
    std::vector<std::wstring> executed;
    std::vector<std::wstring> scripts;
    std::wstring failScriptWith; // a script containing this text fails
    std::wstring failStatementWith;
    std::wstring current;
};

// Both the test that fills the code and ObjectDDL build their key here. The names are the
// catalogue's own, not encoded for files: "T:2" gives "appdb|public|T:2".
inline std::wstring FakeKey(const std::wstring& db, const std::wstring& schema, const std::wstring& name) {
    return db + L"|" + schema + L"|" + name;
}

class TFakeDb final : public IScsDatabase {
public:
    explicit TFakeDb(std::shared_ptr<TFakeDbState> s) : S(std::move(s)) {}
    // Read without the lock, as are Bound and SettingsKind, so these values are to be set before
    // other threads use the database.
    TDbType DbType() override { return S->kind; }
    bool Bound() override { return S->bound; }
    std::wstring ServerName() override { return L"fakesrv"; }
    std::vector<std::wstring> Databases(bool& ok) override {
        std::lock_guard<std::mutex> g(S->lock);
        ok = true;
        std::vector<std::wstring> r;
        // The names come out sorted, because they are the keys of a map.
        for (auto& [d, x] : S->cat) r.push_back(d);
        return r;
    }
    std::vector<std::wstring> Schemas(const std::wstring& db, bool& ok) override {
        std::lock_guard<std::mutex> g(S->lock);
        // An unknown database is an empty list and not a failed query. Looking it up with find
        // also keeps the question from adding an entry to the catalogue.
        ok = true;
        std::vector<std::wstring> r;
        auto it = S->cat.find(db);
        if (it != S->cat.end())
            for (auto& [s, x] : it->second) r.push_back(s);
        return r;
    }
    // The rows are copied under the lock, so later changes by the test do not reach a list already
    // handed out. Rows listed twice stay twice.
    std::vector<TScsObjRow> Objects(const std::wstring& db, const std::wstring& schema) override {
        std::lock_guard<std::mutex> g(S->lock);
        auto it = S->cat.find(db);
        if (it == S->cat.end()) return {};
        auto s = it->second.find(schema);
        return s == it->second.end() ? std::vector<TScsObjRow>{} : s->second;
    }
    std::wstring ObjectDDL(const TScsObjRef& o, std::wstring& error, uintptr_t) override {
        std::lock_guard<std::mutex> g(S->lock);
        auto it = S->ddl.find(FakeKey(o.db, o.schema, o.name));
        if (it == S->ddl.end()) {
            error = L"Cannot find source code of " + o.name;
            return L"";
        }
        // Clears what an earlier failed call may have left in the caller's text.
        error.clear();
        return it->second;
    }
    bool Execute(const std::wstring& sql, std::wstring& error) override {
        std::lock_guard<std::mutex> g(S->lock);
        // Recorded before the refusal is decided, so the list holds refused statements too.
        S->executed.push_back(sql);
        // An empty text is found in every string, so without the first test an unset filter would
        // refuse each statement.
        if (!S->failStatementWith.empty() && sql.find(S->failStatementWith) != std::wstring::npos) {
            error = L"statement refused";
            return false;
        }
        return true;
    }
    // Accepts any name, even one the catalogue does not have, and the choice is seen by all
    // clones.
    bool ChangeDb(const std::wstring& db, std::wstring& error) override {
        std::lock_guard<std::mutex> g(S->lock);
        S->current = db;
        return true;
    }
    bool ExecuteScript(const std::wstring& text, std::vector<std::wstring>& errors) override {
        std::lock_guard<std::mutex> g(S->lock);
        S->scripts.push_back(text);
        if (!S->failScriptWith.empty() && text.find(S->failScriptWith) != std::wstring::npos) {
            // Appended to the caller's list; earlier messages stay.
            errors.push_back(L"syntax error near " + S->failScriptWith);
            return false;
        }
        return true;
    }
    std::unique_ptr<IScsDatabase> Clone() override { return std::make_unique<TFakeDb>(S); }
    std::wstring ConnCaption() override { return L"fake conn"; }
    int SettingsKind() override { return int(S->kind); }
    std::shared_ptr<TFakeDbState> S;
};

} // namespace qv::scstest
