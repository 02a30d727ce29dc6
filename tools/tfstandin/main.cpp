// tf [command] args...: stands in for the Team Foundation command-line client and its server,
// with exactly the commands and outputs the Team Foundation engine uses (workspaces, workspace
// /new, workfold /map, dir, get, checkout, lock, history, status, properties, view, add, delete,
// checkin, undo), dates in the user's long date format. The server's state is one SQLite file.
//
// Environment: QV_TF_STATE  the state file (default tfstate.db beside the program);
//              QV_TF_USERS  "user:password" entries, ";"-separated: the server then asks for a
//                           login, read from Windows' credential store (the target is the
//                           collection URL) or from QV_TF_LOGIN ("user,password");
//              QV_TF_COMPUTER the computer name of workspaces (default QVHOST);
//              QV_RECORD_DIR  the command lines are recorded there.
// Exit codes: 0 done, 1 a failure tf reports, 3 a password among the arguments, 100 no login.
#include "tools/vcsstore/VcsStore.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <wincred.h>
#endif

using namespace qv::vcs;

namespace {

// One request: Main fills it, ParseArgs sorts its arguments and one Do function carries it out.
// The store is borrowed; Main declares it before the context, so it lives longer.
struct TCtx {
    TStore* db;
    // The name "qv" holds only while no users are configured; otherwise LoggedIn puts the checked
    // login name here before a command runs. It becomes the owner of workspaces and locks and the
    // author of changesets.
    std::string user = "qv", computer;
    std::vector<std::string> args;           // without the command
    // The keys are in lower case, so look them up that way. Reading with [] adds a missing key
    // with an empty value, so ask for the presence of a switch with Has or count, not after such a
    // read.
    std::map<std::string, std::string> opts; // "/name" -> value ("" for a bare switch)
    std::vector<std::string> items;          // the other arguments
};

// Returns the code so that a command can end with "return Fail(...)". This is an ordinary return
// and not an exception, so Main still reaches its commit.
int Fail(const std::string& text, int code = 1) {
    std::cerr << text << std::endl;
    return code;
}

// Runs at every start, so each statement must leave an existing state file as it is. Server paths
// are stored without their "$/" and compare without regard to case, except in the table changes,
// which has a plain path column.
void Schema(TStore& db) {
    db.Exec(
        "CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY COLLATE NOCASE, is_dir INT, content BLOB, "
        "changeset INT, size INT);"
        "CREATE TABLE IF NOT EXISTS changesets(id INTEGER PRIMARY KEY, user TEXT, date INT, comment TEXT);"
        "CREATE TABLE IF NOT EXISTS changes(changeset INT, path TEXT, action TEXT);"
        "CREATE TABLE IF NOT EXISTS workspaces(name TEXT, collection TEXT, computer TEXT, owner TEXT);"
        "CREATE TABLE IF NOT EXISTS mappings(workspace TEXT, server TEXT COLLATE NOCASE, local TEXT);"
        "CREATE TABLE IF NOT EXISTS pending(workspace TEXT, path TEXT COLLATE NOCASE, action TEXT, local TEXT, "
        "date INT);"
        "CREATE TABLE IF NOT EXISTS locks(path TEXT PRIMARY KEY COLLATE NOCASE, owner TEXT);"
        "CREATE TABLE IF NOT EXISTS versions(workspace TEXT, path TEXT COLLATE NOCASE, changeset INT);");
    // The root folder is the row with the empty path. DoGet looks its target up in this table, so
    // without the row a get of a folder mapped to "$/" would end with "No items match".
    if (db.One("SELECT count(*) FROM files WHERE path = ''") == "0")
        db.Exec("INSERT INTO files VALUES ('', 1, NULL, 1, 0)");
}

// Options are the switches tf knows; anything else is an item (a local path may begin with "/").
void ParseArgs(TCtx& c) {
    // Compared with a lowered name, so new entries must be in lower case. A switch missing here
    // ends up among the items and is then taken for a path.
    static const char* const names[] = {"/collection", "/format", "/recursive", "/noprompt", "/new",
                                        "/s",          "/map",    "/workspace", "/all",      "/lock",
                                        "/comment",    "/output", "/version",   "/login"};
    for (const auto& a : c.args) {
        // Only the first colon divides, so "/comment:a:b" gives the value "a:b". A drive path such
        // as "C:\w" gives the name "c", which is not in the list, and stays whole as an item.
        const size_t colon = a.find(':');
        const std::string name = Lower(a.substr(0, colon));
        bool option = false;
        for (const char* n : names)
            if (name == n) option = true;
        // "/recursive" and "/recursive:" both store an empty value; only the key tells that the
        // switch was given.
        if (option)
            c.opts[name] = colon == std::string::npos ? std::string() : a.substr(colon + 1);
        else
            c.items.push_back(a);
    }
}

bool Has(const TCtx& c, const std::string& o) { return c.opts.count(o) > 0; }

// "$/" itself becomes "", the path of the root. An item without "$/" is taken as a server path as
// it stands, apart from slashes at its end.
std::string ServerOf(const std::string& item) { // "$/a/b" -> "a/b"
    std::string s = item.rfind("$/", 0) == 0 ? item.substr(2) : item;
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// The workspace and server path of a local path (the longest mapping).
bool LocalToServer(TCtx& c, const std::string& local, std::string& ws, std::string& server) {
    const std::string abs = Absolute(local);
    size_t best = 0;
    bool found = false;
    // The join leaves out mappings whose workspace is not registered for this computer, so one
    // state file can serve several computer names.
    for (auto& m : c.db->Query("SELECT m.workspace, m.server, m.local FROM mappings m JOIN workspaces w ON "
                               "w.name = m.workspace WHERE w.computer = ?",
                               {c.computer})) {
        // A shorter mapping never replaces a longer one. With C:\w and C:\w\lib both mapped,
        // C:\w\lib\a.c goes by the second, whichever row comes first.
        if (!StartsWithPath(abs, m[2]) || m[2].size() < best) continue;
        best = m[2].size();
        ws = m[0];
        std::string rest = ToSlashes(abs.substr(std::min(abs.size(), m[2].size())));
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        // Three cases: a mapping of the root gives the rest alone, the mapped folder itself gives
        // its server path, and anything below joins the two. With C:\w mapped to "a", C:\w\b\c.txt
        // leaves "b/c.txt" and becomes "a/b/c.txt".
        server = m[1].empty() ? rest : rest.empty() ? m[1] : m[1] + "/" + rest;
        found = true;
    }
    return found;
}

// The way back from LocalToServer, within one workspace and again by the longest mapping. The
// result is empty when no mapping covers the path, and PutFile relies on that to write nothing.
std::string ServerToLocal(TCtx& c, const std::string& ws, const std::string& server) {
    std::string best, local;
    for (auto& m : c.db->Query("SELECT server, local FROM mappings WHERE workspace = ?", {ws})) {
        // The added slash keeps a mapping of "a/b" from claiming "a/bc".
        const bool under =
            m[0].empty() || Lower(server) == Lower(m[0]) || Lower(server).rfind(Lower(m[0]) + "/", 0) == 0;
        if (!under || (m[0].size() < best.size() && !local.empty())) continue;
        best = m[0];
        // Skips the mapped part and its slash: "a/b/c" under the mapping "a" starts at 2 and
        // leaves "b/c". A root mapping has no slash to skip. For the mapped folder itself the
        // start would lie past the end, where substr throws, hence the min.
        local = Join(m[1], server.substr(std::min(server.size(), m[0].size() + (m[0].empty() ? 0 : 1))));
        // The mapped folder itself is the local folder as stored, with nothing joined to it.
        if (server.size() == m[0].size()) local = m[1];
    }
    return local;
}

// The items of a request as server paths, each with its workspace; "x\*" names what is below x.
struct TTarget {
    std::string ws, server;
    // Set for "x\*", whose ending is cut off; DoGet and DoCheckout then act as if /recursive had
    // been given.
    bool below = false;
};
// Local items that no mapping covers are left out without a message, so the result can be shorter
// than the items, or empty. The callers differ in what they make of an empty list: DoCheckin
// fails, DoStatus lists everything.
std::vector<TTarget> Targets(TCtx& c) {
    std::vector<TTarget> r;
    for (std::string it : c.items) {
        TTarget t;
        if (it.rfind("$/", 0) == 0) {
            t.server = ServerOf(it);
            // A server path names no workspace, so the one of the first mapping row stands in.
            t.ws = c.db->One("SELECT workspace FROM mappings LIMIT 1");
        } else {
            // "C:\w\*" becomes "C:\w" with below set. The size test keeps an item that is nothing
            // but the wildcard ending from becoming empty.
            if (it.size() > 2 && (it.substr(it.size() - 2) == "\\*" || it.substr(it.size() - 2) == "/*")) {
                it.resize(it.size() - 2);
                t.below = true;
            }
            if (!LocalToServer(c, it, t.ws, t.server)) continue;
        }
        r.push_back(t);
    }
    return r;
}

// The path test behind the commands: equal without regard to case, or below top when recursive.
// The slash is part of the comparison, so "a/bc" is not under "a/b". An empty top covers
// everything, but only when recursive.
bool Under(const std::string& path, const std::string& top, bool recursive) {
    if (Lower(path) == Lower(top)) return true;
    if (!recursive) return false;
    return top.empty() || Lower(path).rfind(Lower(top) + "/", 0) == 0;
}

// Returns files only. Without recursive a folder therefore gives an empty list, which DoCheckout
// reports as a failure while DoGet just writes nothing.
std::vector<std::string> ServerFilesUnder(TCtx& c, const std::string& top, bool recursive) {
    std::vector<std::string> r;
    for (auto& f : c.db->Query("SELECT path FROM files WHERE is_dir = 0 ORDER BY path"))
        if (Under(f[0], top, recursive)) r.push_back(f[0]);
    return r;
}

int DoWorkspaces(TCtx& c) {
    const std::string coll = c.opts["/collection"];
    // The collection must be the same text that DoWorkspaceNew stored; another spelling of the
    // same URL finds nothing.
    auto ws =
        c.db->Query("SELECT name, owner FROM workspaces WHERE collection = ? AND computer = ?", {coll, c.computer});
    if (ws.empty()) return Fail("No workspace matching *;" + c.user + " on computer " + c.computer + " found.");
    for (auto& w : ws) {
        std::cout << "=============================================================================\n"
                  << "Workspace : " << w[0] << "\nOwner     : " << w[1] << "\nComputer  : " << c.computer
                  << "\nComment   :\nCollection: " << coll << "\nPermissions: Private\nLocation  : Server\n\n"
                  << "Working folders:\n\n";
        for (auto& m : c.db->Query("SELECT server, local FROM mappings WHERE workspace = ?", {w[0]}))
            std::cout << " $/" << m[0] << ": " << m[1] << "\n";
        std::cout << "\n";
    }
    return 0;
}

// The computer name is also the workspace name, so each computer name can have one workspace, and
// a second /new fails whatever its collection.
int DoWorkspaceNew(TCtx& c) {
    const std::string coll = c.opts["/s"].empty() ? c.opts["/collection"] : c.opts["/s"];
    if (c.db->One("SELECT count(*) FROM workspaces WHERE name = ?", {c.computer}) != "0")
        return Fail("The workspace " + c.computer + " already exists on computer " + c.computer + ".");
    c.db->Exec("INSERT INTO workspaces VALUES (?, ?, ?, ?)", {c.computer, coll, c.computer, c.user});
    std::cout << "Workspace " << c.computer << " created.\n";
    return 0;
}

int DoWorkfold(TCtx& c) {
    if (!Has(c, "/map") || c.items.size() < 2) return Fail("Usage: workfold /map serverfolder localfolder");
    std::string ws = c.opts.count("/workspace")
                         ? c.opts["/workspace"]
                         : c.db->One("SELECT name FROM workspaces WHERE computer = ?", {c.computer});
    if (ws.empty()) return Fail("Unable to determine the workspace.");
    // The stored folder has no separator at its end, because LocalToServer cuts off exactly its
    // length and ServerToLocal hands it out as the folder's own path.
    std::string local = Absolute(c.items[1]);
    while (local.size() > 1 && (local.back() == '\\' || local.back() == '/')) local.pop_back();
    // The table has no unique key, so mapping a server folder again must first remove the old row;
    // otherwise both local folders would stay mapped.
    c.db->Exec("DELETE FROM mappings WHERE workspace = ? AND server = ?", {ws, ServerOf(c.items[0])});
    c.db->Exec("INSERT INTO mappings VALUES (?, ?, ?)", {ws, ServerOf(c.items[0]), local});
    return 0;
}

int DoDir(TCtx& c) {
    if (c.items.empty()) return Fail("No path given.");
    const std::string top = ServerOf(c.items[0]);
    if (!top.empty() && c.db->One("SELECT count(*) FROM files WHERE path = ? AND is_dir = 1", {top}) == "0")
        return Fail("$/" + top + " - No items match.");
    const bool rec = Has(c, "/recursive");
    // The folder asked for is listed first, under its own heading; with /recursive each folder
    // below it follows in path order.
    std::vector<std::string> folders{top};
    if (rec)
        for (auto& f : c.db->Query("SELECT path FROM files WHERE is_dir = 1 AND path <> '' ORDER BY path"))
            if (Under(f[0], top, true) && Lower(f[0]) != Lower(top)) folders.push_back(f[0]);
    int count = 0;
    for (const auto& f : folders) {
        std::cout << "$/" << f << ":\n";
        // Reads the whole tree for each folder and keeps the direct children, those whose path up
        // to the last slash is the folder. Folders come before files.
        for (auto& k : c.db->Query("SELECT path, is_dir FROM files WHERE path <> '' ORDER BY is_dir DESC, path")) {
            const std::string& p = k[0];
            const size_t slash = p.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : p.substr(0, slash);
            if (Lower(parent) != Lower(f)) continue;
            // Prints the last part of the path, with "$" before a folder: the folder "a/b" shows
            // as "$b" and the file "a/c.txt" as "c.txt".
            std::cout << (k[1] == "1" ? "$" : "") << p.substr(slash == std::string::npos ? 0 : slash + 1) << "\n";
            ++count;
        }
        std::cout << "\n";
    }
    std::cout << count << " item(s)\n";
    return 0;
}

// Writes the server's current content to the mapped local path and notes in versions which
// changeset the workspace now has. DoGet and DoUndo share it, so both leave the same state behind.
void PutFile(TCtx& c, const std::string& ws, const std::string& server, bool readOnly) {
    const std::string local = ServerToLocal(c, ws, server);
    if (local.empty()) return;
    const std::string content = c.db->One("SELECT content FROM files WHERE path = ?", {server});
    WriteFile(local, content);
    SetReadOnly(local, readOnly);
    // versions has no unique key, so the old row goes first. The new one is copied from files; if
    // the server has no such path, no row is added.
    c.db->Exec("DELETE FROM versions WHERE workspace = ? AND path = ?", {ws, server});
    c.db->Exec("INSERT INTO versions SELECT ?, path, changeset FROM files WHERE path = ?", {ws, server});
    std::cout << local << "\n";
}

int DoGet(TCtx& c) {
    const bool rec = Has(c, "/recursive");
    for (const auto& t : Targets(c)) {
        // A folder has a row in files too, so this accepts files and folders alike, including the
        // root.
        if (c.db->One("SELECT count(*) FROM files WHERE path = ?", {t.server}) == "0")
            return Fail("$/" + t.server + " - No items match.");
        for (const auto& f : ServerFilesUnder(c, t.server, rec || t.below)) PutFile(c, t.ws, f, true);
    }
    return 0;
}

int DoCheckout(TCtx& c) {
    const bool rec = Has(c, "/recursive");
    for (const auto& t : Targets(c)) {
        auto files = ServerFilesUnder(c, t.server, rec || t.below);
        if (files.empty()) return Fail("$/" + t.server + " - No items match.");
        for (const auto& f : files) {
            // Only another user's lock stops a checkout; one's own does not. Files handled earlier
            // in the loop keep their new state when a later one fails.
            const std::string owner = c.db->One("SELECT owner FROM locks WHERE path = ?", {f});
            if (!owner.empty() && owner != c.user) return Fail("$/" + f + " is locked for check-in by " + owner + ".");
            // A file that is already pending keeps its row, so a repeated checkout changes neither
            // its date nor an earlier "add".
            if (c.db->One("SELECT count(*) FROM pending WHERE path = ? AND workspace = ?", {f, t.ws}) == "0")
                c.db->Exec("INSERT INTO pending VALUES (?, ?, 'edit', ?, ?)",
                           {t.ws, f, ServerToLocal(c, t.ws, f), Now()});
            SetReadOnly(ServerToLocal(c, t.ws, f), false);
            std::cout << ServerToLocal(c, t.ws, f) << "\n";
        }
    }
    return 0;
}

// Any /lock value other than "none" takes the lock; the kind itself is not stored. Check-in and
// undo leave locks alone, so this is the one place where a lock is released.
int DoLock(TCtx& c) {
    const std::string kind = Lower(c.opts["/lock"]);
    for (const auto& t : Targets(c)) {
        const std::string owner = c.db->One("SELECT owner FROM locks WHERE path = ?", {t.server});
        if (kind == "none") {
            c.db->Exec("DELETE FROM locks WHERE path = ?", {t.server});
        } else {
            if (!owner.empty() && owner != c.user) return Fail("$/" + t.server + " is locked by " + owner + ".");
            // The path is the primary key, so REPLACE lets the owner lock the same path again
            // without a conflict.
            c.db->Exec("INSERT OR REPLACE INTO locks VALUES (?, ?)", {t.server, c.user});
        }
        std::cout << ServerToLocal(c, t.ws, t.server) << "\n";
    }
    return 0;
}

int DoHistory(TCtx& c) {
    if (c.items.empty()) return Fail("No path given.");
    // The item is read as a server path, with no look at the mappings, unlike the commands that go
    // through Targets.
    const std::string top = ServerOf(c.items[0]);
    bool any = false;
    for (auto& cs : c.db->Query("SELECT id, user, date, comment FROM changesets ORDER BY id DESC")) {
        auto ch = c.db->Query("SELECT action, path FROM changes WHERE changeset = ? ORDER BY path",
                              {int64_t(std::stoll(cs[0]))});
        bool hit = false;
        // One change at or below the path is enough to show the changeset, and then all its
        // changes are listed, also those elsewhere in the tree.
        for (auto& x : ch)
            if (Under(x[1], top, true)) hit = true;
        if (!hit) continue;
        any = true;
        std::cout << "-------------------------------------------------------------------------------\n"
                  << "Changeset: " << cs[0] << "\nUser: " << cs[1] << "\nDate: " << LongDate(std::stoll(cs[2]))
                  << "\n\nComment:\n";
        std::istringstream lines(cs[3]);
        std::string l;
        while (std::getline(lines, l)) {
            // Carriage returns and empty lines of the comment are dropped, since an empty line is
            // what parts the comment from the items in this output.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (!l.empty()) std::cout << l << "\n";
        }
        std::cout << "\nItems:\n";
        for (auto& x : ch) std::cout << "  " << x[0] << " $/" << x[1] << "\n";
        std::cout << "\n";
    }
    if (!any) return Fail("No history entries were found for the item and version combination specified.");
    return 0;
}

int DoStatus(TCtx& c) {
    auto targets = Targets(c);
    std::set<std::string> seen;
    for (auto& p : c.db->Query("SELECT workspace, path, action, local, date FROM pending ORDER BY path")) {
        // Without targets every pending change is a hit, in every workspace.
        bool hit = targets.empty();
        for (const auto& t : targets)
            if (t.ws == p[0] && Under(p[1], t.server, true)) hit = true;
        // A path is shown once even if it is pending in several workspaces. The order of the tests
        // matters: a path enters seen only after a hit, and an empty seen at the end means that
        // nothing was listed.
        if (!hit || !seen.insert(Lower(p[1])).second) continue;
        const std::string lock = c.db->One("SELECT owner FROM locks WHERE path = ?", {p[1]});
        std::cout << "$/" << p[1] << "\n  User       : " << c.user << "\n  Date       : " << LongDate(std::stoll(p[4]))
                  << "\n  Lock       : " << (lock.empty() ? "none" : "checkin") << "\n  Change     : " << p[2]
                  << "\n  Workspace  : " << p[0] << "\n  Local item : [" << c.computer << "] " << p[3]
                  << "\n  File type  : utf-8\n\n";
    }
    if (seen.empty()) std::cout << "There are no pending changes.\n";
    return 0;
}

int DoProperties(TCtx& c) {
    for (const auto& t : Targets(c)) {
        for (const auto& f : ServerFilesUnder(c, t.server, true)) {
            auto row = c.db->Query("SELECT changeset, size FROM files WHERE path = ?", {f});
            // The changeset that the workspace last got or checked in, against the server's own in
            // row. It is empty when the file was never fetched, and then prints as 0.
            const std::string have =
                c.db->One("SELECT changeset FROM versions WHERE workspace = ? AND path = ?", {t.ws, f});
            const std::string lock = c.db->One("SELECT owner FROM locks WHERE path = ?", {f});
            // The date comes from the latest changeset that names this very path. A path without
            // one shows the present time.
            const std::string date = c.db->One(
                "SELECT max(date) FROM changesets c JOIN changes x ON x.changeset = c.id "
                "WHERE x.path = ?",
                {f});
            std::cout << "Local information:\n  Local path : " << ServerToLocal(c, t.ws, f) << "\n  Server path: $/"
                      << f << "\n  Changeset  : " << (have.empty() ? "0" : have)
                      << "\n  Change     : none\n  Type       : file\n"
                      << "Server information:\n  Server path  : $/" << f << "\n  Changeset    : " << row[0][0]
                      << "\n  Deletion ID  : 0\n  Lock         : " << (lock.empty() ? "none" : "checkin")
                      << "\n  Lock owner   : " << lock
                      << "\n  Last modified: " << LongDate(date.empty() ? Now() : std::stoll(date))
                      << "\n  Type         : file\n  File type    : "
                      << "utf-8\n  Size         : " << row[0][1] << "\n\n";
        }
    }
    return 0;
}

// With /recursive the output is a folder that receives the files below each target; otherwise it
// is the one file to write.
int DoView(TCtx& c) {
    const std::string out = c.opts["/output"];
    if (out.empty()) return Fail("No output file.");
    if (Has(c, "/recursive")) {
        for (const auto& t : Targets(c))
            for (const auto& f : ServerFilesUnder(c, t.server, true)) {
                // The path relative to the target: "a/b/c/d.txt" under "a/b" starts at 4 and
                // leaves "c/d.txt". When the target is the file itself, the min keeps the start
                // within the string.
                const std::string rel = f.substr(std::min(f.size(), t.server.size() + (t.server.empty() ? 0 : 1)));
                WriteFile(Join(out, rel), c.db->One("SELECT content FROM files WHERE path = ?", {f}));
            }
        return 0;
    }
    if (c.items.empty()) return Fail("No item.");
    const std::string path = ServerOf(c.items[0]);
    // The file must exist on the server now, even when an older version is asked for.
    if (c.db->One("SELECT count(*) FROM files WHERE path = ? AND is_dir = 0", {path}) == "0")
        return Fail("$/" + path + " - No items match.");
    std::string content = c.db->One("SELECT content FROM files WHERE path = ?", {path});
    if (c.opts.count("/version")) {
        // Text that does not begin with a number makes stoll throw; Main catches that and ends
        // with code 1.
        const int64_t v = std::stoll(c.opts["/version"]);
        // Takes the last content at or before the version: with check-ins in changesets 3 and 7,
        // version 5 gives that of 3 and version 2 fails.
        auto old = c.db->Query(
            "SELECT content FROM history WHERE path = ? AND changeset <= ? ORDER BY changeset DESC LIMIT 1", {path, v});
        if (old.empty()) return Fail("$/" + path + " - No items match the version.");
        content = old[0][0];
    }
    WriteFile(out, content);
    return 0;
}

int DoPend(TCtx& c, const std::string& action) {
    for (std::string it : c.items) {
        std::string ws, server;
        if (!LocalToServer(c, it, ws, server)) return Fail(it + " is not mapped.");
        // A path has one pending action per workspace and the latest wins: a delete after a
        // checkout replaces the "edit".
        c.db->Exec("DELETE FROM pending WHERE workspace = ? AND path = ?", {ws, server});
        c.db->Exec("INSERT INTO pending VALUES (?, ?, ?, ?, ?)", {ws, server, action, Absolute(it), Now()});
        // The local file goes at once, while the server's copy stays until check-in, which is how
        // DoUndo can bring it back.
        if (action == "delete") RemoveFile(Absolute(it));
        std::cout << it << "\n";
    }
    return 0;
}

int DoCheckin(TCtx& c) {
    auto targets = Targets(c);
    auto pend = c.db->Query("SELECT workspace, path, action, local FROM pending ORDER BY path");
    std::vector<TStore::TRow> take;
    for (auto& p : pend)
        for (const auto& t : targets)
            if (t.ws == p[0] && Under(p[1], t.server, true)) {
                take.push_back(p);
                // Targets may overlap, such as a folder and a file in it; stopping at the first
                // match keeps a change from being checked in twice.
                break;
            }
    // Tested before the changeset is inserted, so a check-in with nothing to do uses up no number.
    if (take.empty()) return Fail("There are no pending changes matching the specified items.");
    c.db->Exec("INSERT INTO changesets(user, date, comment) VALUES (?, ?, ?)", {c.user, Now(), c.opts["/comment"]});
    // SQLite gives a new row an id above the highest one, so the maximum is the changeset just
    // inserted.
    const int64_t id = std::stoll(c.db->One("SELECT max(id) FROM changesets"));
    for (auto& p : take) {
        std::string bytes;
        const bool folder = IsFolder(p[3]);
        if (p[2] == "delete") {
            // A deleted folder takes everything below it along: "a/b" also removes "a/b/c.txt".
            // The rows in history stay.
            c.db->Exec("DELETE FROM files WHERE path = ? OR path LIKE ?", {p[1], p[1] + "/%"});
        } else {
            if (!folder) ReadFile(p[3], bytes);
            // Replaces the current content, while the insert into history adds to the older ones,
            // which DoView needs for /version. A folder is stored with empty content and size 0.
            c.db->Exec("INSERT OR REPLACE INTO files VALUES (?, ?, ?, ?, ?)",
                       {p[1], folder ? 1 : 0, bytes, id, int64_t(bytes.size())});
            c.db->Exec("INSERT INTO history VALUES (?, ?, ?)", {p[1], id, bytes});
            // The folders on the way exist on the server from now on.
            std::string parent = p[1];
            // For "a/b/c.txt" this adds "a/b" and then "a". IGNORE leaves a folder that already
            // exists with its own changeset. DoDir finds folders only through these rows.
            while (parent.rfind('/') != std::string::npos) {
                parent = parent.substr(0, parent.rfind('/'));
                c.db->Exec("INSERT OR IGNORE INTO files VALUES (?, 1, NULL, ?, 0)", {parent, id});
            }
            // As after a get, the file is read-only until the next checkout.
            if (!folder) SetReadOnly(p[3], true);
            c.db->Exec("DELETE FROM versions WHERE workspace = ? AND path = ?", {p[0], p[1]});
            c.db->Exec("INSERT INTO versions VALUES (?, ?, ?)", {p[0], p[1], id});
        }
        c.db->Exec("INSERT INTO changes VALUES (?, ?, ?)", {id, p[1], p[2]});
        c.db->Exec("DELETE FROM pending WHERE workspace = ? AND path = ?", {p[0], p[1]});
    }
    std::cout << "Changeset #" << id << " checked in.\n";
    return 0;
}

int DoUndo(TCtx& c) {
    for (const auto& t : Targets(c))
        for (auto& p : c.db->Query("SELECT path, action, local FROM pending WHERE workspace = ?", {t.ws})) {
            if (!Under(p[0], t.server, true)) continue;
            // An edit or a delete gets the server's content back, read-only. For an "add" only the
            // pending row goes and the local file stays.
            if (p[1] == "edit" || p[1] == "delete") PutFile(c, t.ws, p[0], true);
            c.db->Exec("DELETE FROM pending WHERE workspace = ? AND path = ?", {t.ws, p[0]});
        }
    return 0;
}

// The login the server asks for: Windows' credential store, else QV_TF_LOGIN.
bool LoggedIn(TCtx& c, const std::map<std::string, std::string>& users, const std::string& url) {
    // Without configured users the server asks for nothing, and the credential store is not read.
    if (users.empty()) return true;
    std::string login;
#ifdef _WIN32
    PCREDENTIALW cred = nullptr;
    const std::wstring target(url.begin(), url.end());
    if (::CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) {
        // The password is not ended by a zero and its size is in bytes, so the length is halved:
        // 16 bytes are 8 characters. Both strings are copied out before CredFree releases the
        // memory they lie in.
        std::wstring pw(reinterpret_cast<const wchar_t*>(cred->CredentialBlob),
                        cred->CredentialBlobSize / sizeof(wchar_t));
        std::wstring user = cred->UserName ? cred->UserName : L"";
        ::CredFree(cred);
        // The first call only measures, the second fills the string. As the length is passed in,
        // no ending zero is counted.
        auto u8 = [](const std::wstring& w) {
            const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
            std::string s(size_t(n), '\0');
            ::WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
            return s;
        };
        login = u8(user) + "," + u8(pw);
    }
#endif
    // Used only when the store has no entry. An entry that is found decides alone, even if its
    // login turns out to be wrong.
    if (login.empty()) login = Env("QV_TF_LOGIN");
    // The first comma divides, so a password may contain commas but a user name may not: "ann,x,y"
    // is the user "ann" with the password "x,y".
    const size_t comma = login.find(',');
    if (comma == std::string::npos) return false;
    auto it = users.find(login.substr(0, comma));
    if (it == users.end() || it->second != login.substr(comma + 1)) return false;
    c.user = it->first;
    return true;
}

} // namespace

// Expects the program's own path as the first element; the default state file is placed by it.
static int Main(std::vector<std::string> all) {
    RecordCommandLine(all);
    std::vector<std::string> args(all.begin() + 1, all.end());
    std::map<std::string, std::string> users;
    std::vector<std::string> secrets;
    std::istringstream us(Env("QV_TF_USERS"));
    std::string entry;
    while (std::getline(us, entry, ';')) {
        // Divides at the first colon, so a password may contain colons. It cannot contain a
        // semicolon, which ends the entry.
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        users[entry.substr(0, colon)] = entry.substr(colon + 1);
        secrets.push_back(entry.substr(colon + 1));
    }
    // Comes before the state file is opened, so a refused command line leaves the state as it was.
    if (SecretInArgs(args, secrets)) return Fail("A password stands on the command line.", 3);
    if (args.empty()) {
        std::cout << "Team Foundation stand-in\n";
        return 0;
    }
    std::string state = Env("QV_TF_STATE");
    if (state.empty()) state = Join(Absolute(all[0]).substr(0, Absolute(all[0]).find_last_of("\\/")), "tfstate.db");
    try {
        TStore db(state);
        Schema(db);
        db.Exec("CREATE TABLE IF NOT EXISTS history(path TEXT COLLATE NOCASE, changeset INT, content BLOB)");
        TCtx c;
        c.db = &db;
        c.computer = Env("QV_TF_COMPUTER").empty() ? "QVHOST" : Env("QV_TF_COMPUTER");
        c.args.assign(args.begin() + 1, args.end());
        ParseArgs(c);
        const std::string cmd = Lower(args[0]);
        const std::string url = c.opts.count("/collection") ? c.opts["/collection"] : c.opts["/s"];
        // The URL is the name under which the login is looked up. A command without one uses the
        // collection of the first workspace.
        std::string coll = url.empty() ? db.One("SELECT collection FROM workspaces LIMIT 1") : url;
        // The login is checked before the command is chosen, so a refused caller gets code 100
        // whatever was asked.
        if (!LoggedIn(c, users, coll)) return Fail("TF30063: You are not authorized to access " + coll + ".", 100);
        // The whole command runs in one transaction. It is committed also when the command returns
        // a failure, so what it wrote before stays; an exception skips the commit.
        db.Begin();
        int rc = 1;
        if (cmd == "workspaces")
            rc = DoWorkspaces(c);
        else if (cmd == "workspace" && Has(c, "/new"))
            rc = DoWorkspaceNew(c);
        else if (cmd == "workfold")
            rc = DoWorkfold(c);
        else if (cmd == "dir")
            rc = DoDir(c);
        else if (cmd == "get")
            rc = DoGet(c);
        else if (cmd == "checkout")
            rc = DoCheckout(c);
        else if (cmd == "lock")
            rc = DoLock(c);
        else if (cmd == "history")
            rc = DoHistory(c);
        else if (cmd == "status")
            rc = DoStatus(c);
        else if (cmd == "properties")
            rc = DoProperties(c);
        else if (cmd == "view")
            rc = DoView(c);
        else if (cmd == "add")
            rc = DoPend(c, "add");
        else if (cmd == "delete")
            rc = DoPend(c, "delete");
        else if (cmd == "checkin")
            rc = DoCheckin(c);
        else if (cmd == "undo")
            rc = DoUndo(c);
        else
            rc = Fail("Unrecognized command: " + args[0]);
        db.Commit();
        return rc;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<std::string> all = ArgsW(argc, argv);
    // Holds the first place, which Main does not count as an argument, until the real program path
    // is known.
    all.insert(all.begin(), "tf");
    // With a length of -1 the count includes the ending zero, hence n - 1 for the string; a failed
    // conversion gives an empty path.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, argv[0], -1, nullptr, 0, nullptr, nullptr);
    std::string self(size_t(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[0], -1, self.data(), n, nullptr, nullptr);
    all[0] = self;
    return Main(all);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv, argv + argc)); }
#endif
