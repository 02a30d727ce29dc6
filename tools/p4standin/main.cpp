// p4 [-u user] [-C charset] [-p port] [-c client] command args...: stands in for the Perforce
// command-line client and its server, with exactly the commands and outputs the Perforce engine
// uses (login -a, clients -t, client -i/-o/-d, files -e, edit, sync, lock, unlock, filelog -t,
// fstat -Ol, status, print, add, delete, submit -i/-d, revert, clean). The server's state is one
// SQLite file. A Unicode server refuses clients that do not say "-C utf8".
//
// Environment: QV_P4_STATE   the state file (default p4state.db beside the program);
//              QV_P4_USERS   "user:password" entries, ";"-separated: commands then need a login;
//              QV_P4_UNICODE "1" for a server in Unicode mode;
//              QV_RECORD_DIR the command lines are recorded there.
// Exit codes: 0 done, 1 a failure p4 reports, 3 a password among the arguments.
#include "tools/vcsstore/VcsStore.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

using namespace qv::vcs;

namespace {

struct TCtx {
    TStore* db;
    std::string user = "qv", client, charset;
    std::vector<std::string> args;
    // The client's view: depot prefix -> local folder.
    std::vector<std::pair<std::string, std::string>> view;
    std::string root;
};

int Fail(const std::string& text, int code = 1) {
    std::cerr << text << std::endl;
    return code;
}

void Schema(TStore& db) {
    db.Exec(
        "CREATE TABLE IF NOT EXISTS files(path TEXT PRIMARY KEY COLLATE NOCASE, content BLOB, rev INT, change INT, "
        "action TEXT, date INT);"
        "CREATE TABLE IF NOT EXISTS revisions(path TEXT COLLATE NOCASE, rev INT, change INT, action TEXT, date INT, "
        "user TEXT, client TEXT, descr TEXT, content BLOB);"
        "CREATE TABLE IF NOT EXISTS changes(id INTEGER PRIMARY KEY, user TEXT, client TEXT, date INT, descr TEXT);"
        "CREATE TABLE IF NOT EXISTS clients(name TEXT PRIMARY KEY COLLATE NOCASE, root TEXT, owner TEXT, date INT, "
        "descr TEXT, view TEXT);"
        "CREATE TABLE IF NOT EXISTS opened(client TEXT, path TEXT COLLATE NOCASE, action TEXT, locked INT, user TEXT);"
        "CREATE TABLE IF NOT EXISTS have(client TEXT, path TEXT COLLATE NOCASE, rev INT);"
        "CREATE TABLE IF NOT EXISTS tickets(user TEXT PRIMARY KEY);");
}

// "//a/b/..." -> ("a/b", folder); "//a/b.sql" -> ("a/b.sql", file).
struct TSpec {
    std::string path;
    bool folder = false;
    std::string rev; // "#head", "@N" or ""
};
TSpec SpecOf(std::string s) {
    TSpec r;
    const size_t at = s.find_first_of("#@");
    if (at != std::string::npos) {
        r.rev = s.substr(at);
        s.resize(at);
    }
    if (s.rfind("//", 0) == 0) s = s.substr(2);
    if (s.size() >= 3 && s.substr(s.size() - 3) == "...") {
        r.folder = true;
        s.resize(s.size() - 3);
        while (!s.empty() && s.back() == '/') s.pop_back();
    }
    r.path = s;
    return r;
}

bool Matches(const TSpec& sp, const std::string& path) {
    if (!sp.folder) return Lower(path) == Lower(sp.path);
    return sp.path.empty() || Lower(path).rfind(Lower(sp.path) + "/", 0) == 0;
}

void LoadClient(TCtx& c) {
    c.view.clear();
    auto row = c.db->Query("SELECT root, view FROM clients WHERE name = ?", {c.client});
    if (row.empty()) return;
    c.root = row[0][0];
    std::istringstream lines(row[0][1]);
    std::string l;
    while (std::getline(lines, l)) {
        const size_t a = l.find("//"), b = l.find("/...", a == std::string::npos ? 0 : a);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string depot = l.substr(a + 2, b - a - 2);
        const size_t c1 = l.find("//", b), c2 = l.find("/...", c1 == std::string::npos ? 0 : c1);
        std::string rel = c1 == std::string::npos || c2 == std::string::npos ? "" : l.substr(c1 + 2, c2 - c1 - 2);
        const size_t slash = rel.find('/');
        rel = slash == std::string::npos ? "" : rel.substr(slash + 1);
        c.view.emplace_back(depot, Join(c.root, rel));
    }
}

std::string LocalOf(TCtx& c, const std::string& depot) {
    for (auto& [d, l] : c.view)
        if (Lower(depot) == Lower(d) || Lower(depot).rfind(Lower(d) + "/", 0) == 0)
            return depot.size() == d.size() ? l : Join(l, depot.substr(d.size() + 1));
    return "";
}

std::string DepotOf(TCtx& c, const std::string& local) {
    const std::string abs = Absolute(local);
    for (auto& [d, l] : c.view)
        if (StartsWithPath(abs, l)) {
            std::string rest = ToSlashes(abs.substr(l.size()));
            while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
            return rest.empty() ? d : d + "/" + rest;
        }
    return "";
}

std::vector<std::string> DepotFiles(TCtx& c, const TSpec& sp) {
    std::vector<std::string> r;
    for (auto& f : c.db->Query("SELECT path FROM files WHERE action <> 'delete' ORDER BY path"))
        if (Matches(sp, f[0])) r.push_back(f[0]);
    return r;
}

std::string Opened(TCtx& c, const std::string& path) {
    return c.db->One("SELECT action FROM opened WHERE client = ? AND path = ?", {c.client, path});
}

int DoLogin(TCtx& c, const std::map<std::string, std::string>& users) {
    std::string pw = StdinText();
    while (!pw.empty() && (pw.back() == '\n' || pw.back() == '\r')) pw.pop_back();
    auto it = users.find(c.user);
    if (it == users.end() || it->second != pw) return Fail("Password invalid.");
    c.db->Exec("INSERT OR IGNORE INTO tickets VALUES (?)", {c.user});
    std::cout << "User " << c.user << " logged in." << std::endl;
    return 0;
}

int DoClients(TCtx& c) {
    for (auto& r : c.db->Query("SELECT name, date, root, descr FROM clients ORDER BY name"))
        std::cout << "Client " << r[0] << " " << SlashDate(std::stoll(r[1])) << " root " << r[2] << " '" << r[3]
                  << " '\n";
    return 0;
}

int DoClient(TCtx& c) {
    if (c.args.size() >= 1 && c.args[0] == "-i") {
        const std::string spec = StdinText();
        std::istringstream lines(spec);
        std::string l, name, root, owner, view;
        bool inView = false;
        while (std::getline(lines, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            auto val = [&](const char* key) {
                std::string v = l.substr(std::string(key).size());
                v.erase(0, v.find_first_not_of(" \t"));
                return v;
            };
            if (l.rfind("Client:", 0) == 0)
                name = val("Client:"), inView = false;
            else if (l.rfind("Root:", 0) == 0)
                root = val("Root:"), inView = false;
            else if (l.rfind("Owner:", 0) == 0)
                owner = val("Owner:"), inView = false;
            else if (l.rfind("View:", 0) == 0)
                inView = true;
            else if (inView && !l.empty())
                view += l + "\n";
        }
        if (name.empty() || root.empty()) return Fail("Error in client specification.");
        c.db->Exec("INSERT OR REPLACE INTO clients VALUES (?, ?, ?, ?, ?, ?)",
                   {name, root, owner.empty() ? c.user : owner, Now(), "Created by " + c.user + ".", view});
        std::cout << "Client " << name << " saved.\n";
        return 0;
    }
    if (c.args.size() >= 2 && c.args[0] == "-o") {
        auto r = c.db->Query("SELECT name, root, owner, view FROM clients WHERE name = ?", {c.args[1]});
        if (r.empty()) return Fail("Client '" + c.args[1] + "' unknown.");
        std::cout << "Client:\t" << r[0][0] << "\n\nOwner:\t" << r[0][2] << "\n\nRoot:\t" << r[0][1] << "\n\nView:\n";
        std::istringstream lines(r[0][3]);
        std::string l;
        while (std::getline(lines, l))
            std::cout << "\t"
                      << l.substr(l.find_first_not_of(" \t") == std::string::npos ? 0 : l.find_first_not_of(" \t"))
                      << "\n";
        return 0;
    }
    if (c.args.size() >= 2 && c.args[0] == "-d") {
        c.db->Exec("DELETE FROM clients WHERE name = ?", {c.args[1]});
        c.db->Exec("DELETE FROM have WHERE client = ?", {c.args[1]});
        std::cout << "Client " << c.args[1] << " deleted.\n";
        return 0;
    }
    return Fail("Usage: client -i | -o name | -d name");
}

int DoFiles(TCtx& c) {
    int n = 0;
    for (const auto& a : c.args) {
        if (a == "-e") continue;
        for (auto& f :
             c.db->Query("SELECT path, rev, action, change FROM files WHERE action <> 'delete' ORDER BY path")) {
            if (!Matches(SpecOf(a), f[0])) continue;
            std::cout << "//" << f[0] << "#" << f[1] << " - " << f[2] << " change " << f[3] << " (text)\n";
            ++n;
        }
    }
    if (n == 0) return Fail("no such file(s).");
    return 0;
}

void Put(TCtx& c, const std::string& path) {
    const std::string local = LocalOf(c, path);
    if (local.empty()) return;
    auto r = c.db->Query("SELECT content, rev FROM files WHERE path = ?", {path});
    if (r.empty()) return;
    WriteFile(local, r[0][0]);
    SetReadOnly(local, true);
    c.db->Exec("DELETE FROM have WHERE client = ? AND path = ?", {c.client, path});
    c.db->Exec("INSERT INTO have VALUES (?, ?, ?)", {c.client, path, int64_t(std::stoll(r[0][1]))});
}

int DoSync(TCtx& c) {
    int n = 0;
    for (const auto& a : c.args) {
        if (a == "-s" || a == "-f") continue;
        for (const auto& f : DepotFiles(c, SpecOf(a))) {
            if (!Opened(c, f).empty()) continue;
            Put(c, f);
            std::cout << "//" << f << "#" << c.db->One("SELECT rev FROM files WHERE path = ?", {f}) << " - added as "
                      << LocalOf(c, f) << "\n";
            ++n;
        }
    }
    if (n == 0) std::cout << "File(s) up-to-date.\n";
    return 0;
}

int DoOpen(TCtx& c, const std::string& action) {
    int n = 0;
    for (const auto& a : c.args) {
        const TSpec sp = SpecOf(a);
        std::vector<std::string> paths;
        if (action == "add") {
            const std::string local = LocalOf(c, sp.path);
            if (sp.folder) {
                for (const auto& f : FilesBelow(local)) {
                    const std::string d = DepotOf(c, f);
                    if (!d.empty() &&
                        c.db->One("SELECT count(*) FROM files WHERE path = ? AND action <> 'delete'", {d}) == "0")
                        paths.push_back(d);
                }
            } else if (Exists(local)) {
                paths.push_back(sp.path);
            }
        } else {
            paths = DepotFiles(c, sp);
        }
        for (const auto& p : paths) {
            const std::string locker =
                c.db->One("SELECT client FROM opened WHERE path = ? AND locked = 1 AND client <> ?", {p, c.client});
            if (!locker.empty()) return Fail("//" + p + " - locked by " + locker);
            c.db->Exec("DELETE FROM opened WHERE client = ? AND path = ?", {c.client, p});
            c.db->Exec("INSERT INTO opened VALUES (?, ?, ?, 0, ?)", {c.client, p, action, c.user});
            if (action == "edit") SetReadOnly(LocalOf(c, p), false);
            if (action == "delete") RemoveFile(LocalOf(c, p));
            std::cout << "//" << p << "#"
                      << (action == "add" ? std::string("1") : c.db->One("SELECT rev FROM files WHERE path = ?", {p}))
                      << " - opened for " << action << "\n";
            ++n;
        }
    }
    if (n == 0) return Fail("file(s) not on client.");
    return 0;
}

int DoLock(TCtx& c, bool lock) {
    for (const auto& a : c.args)
        for (auto& o : c.db->Query("SELECT path FROM opened WHERE client = ?", {c.client}))
            if (Matches(SpecOf(a), o[0])) {
                c.db->Exec("UPDATE opened SET locked = ? WHERE client = ? AND path = ?",
                           {lock ? 1 : 0, c.client, o[0]});
                std::cout << "//" << o[0] << " - " << (lock ? "locking" : "unlocking") << "\n";
            }
    return 0;
}

int DoFilelog(TCtx& c) {
    int n = 0;
    for (const auto& a : c.args) {
        if (a == "-t") continue;
        const TSpec sp = SpecOf(a);
        std::set<std::string> paths;
        for (auto& r : c.db->Query("SELECT DISTINCT path FROM revisions ORDER BY path"))
            if (Matches(sp, r[0])) paths.insert(r[0]);
        for (const auto& p : paths) {
            std::cout << "//" << p << "\n";
            for (auto& r : c.db->Query("SELECT rev, change, action, date, user, client, descr FROM revisions WHERE "
                                       "path = ? ORDER BY rev DESC",
                                       {p}))
                // Without -l only the description's first line shows, as p4 prints it.
                std::cout << "... #" << r[0] << " change " << r[1] << " " << r[2] << " on "
                          << SlashDate(std::stoll(r[3])) << " by " << r[4] << "@" << r[5] << " (text) '"
                          << r[6].substr(0, r[6].find('\n')) << "'\n";
            ++n;
        }
    }
    if (n == 0) return Fail("no such file(s).");
    return 0;
}

int DoFstat(TCtx& c) {
    for (const auto& a : c.args) {
        if (a == "-Ol") continue;
        const TSpec sp = SpecOf(a);
        std::set<std::string> paths;
        for (const auto& f : DepotFiles(c, sp)) paths.insert(f);
        for (auto& o : c.db->Query("SELECT path FROM opened WHERE client = ?", {c.client}))
            if (Matches(sp, o[0])) paths.insert(o[0]);
        for (const auto& p : paths) {
            auto f = c.db->Query("SELECT rev, change, action, date, length(content) FROM files WHERE path = ?", {p});
            auto o =
                c.db->Query("SELECT action, locked, user FROM opened WHERE client = ? AND path = ?", {c.client, p});
            std::cout << "... depotFile //" << p << "\n... clientFile " << LocalOf(c, p) << "\n";
            if (!f.empty())
                std::cout << "... headAction " << f[0][2] << "\n... headChange " << f[0][1] << "\n... headRev "
                          << f[0][0] << "\n... headModTime " << f[0][3] << "\n... fileSize " << f[0][4] << "\n";
            if (!o.empty()) {
                std::cout << "... action " << o[0][0] << "\n... actionOwner " << o[0][2] << "\n";
                if (o[0][1] == "1") std::cout << "... ourLock\n";
            }
            auto other =
                c.db->Query("SELECT client FROM opened WHERE path = ? AND locked = 1 AND client <> ?", {p, c.client});
            if (!other.empty()) std::cout << "... otherLock\n... otherLock0 " << other[0][0] << "\n";
            std::cout << "\n";
        }
    }
    return 0;
}

int DoStatus(TCtx& c) {
    for (const auto& a : c.args) {
        const TSpec sp = SpecOf(a);
        const std::string local = LocalOf(c, sp.path);
        std::set<std::string> seen;
        for (const auto& f : sp.folder ? FilesBelow(local) : std::vector<std::string>{local}) {
            const std::string d = DepotOf(c, f);
            if (d.empty() || !Exists(f)) continue;
            seen.insert(Lower(d));
            if (!Opened(c, d).empty()) continue;
            auto head = c.db->Query("SELECT content, rev FROM files WHERE path = ? AND action <> 'delete'", {d});
            if (head.empty()) {
                std::cout << f << " - reconcile to add //" << d << "#1\n";
                continue;
            }
            std::string bytes;
            ReadFile(f, bytes);
            if (bytes != head[0][0]) std::cout << f << " - reconcile to edit //" << d << "#" << head[0][1] << "\n";
        }
        for (const auto& d : DepotFiles(c, sp))
            if (!seen.count(Lower(d)) && Opened(c, d).empty() &&
                c.db->One("SELECT count(*) FROM have WHERE client = ? AND path = ?", {c.client, d}) != "0")
                std::cout << LocalOf(c, d) << " - reconcile to delete //" << d << "\n";
    }
    return 0;
}

int DoPrint(TCtx& c) {
    std::string out;
    std::vector<std::string> rest;
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (c.args[i] == "-o" && i + 1 < c.args.size())
            out = c.args[++i];
        else
            rest.push_back(c.args[i]);
    }
    if (rest.empty()) return Fail("Usage: print -o file file");
    const TSpec sp = SpecOf(rest[0]);
    std::string content;
    if (sp.rev.rfind("@", 0) == 0) {
        auto r =
            c.db->Query("SELECT content FROM revisions WHERE path = ? AND change <= ? ORDER BY change DESC LIMIT 1",
                        {sp.path, int64_t(std::stoll(sp.rev.substr(1)))});
        if (r.empty()) return Fail("//" + sp.path + sp.rev + " - no file(s) at that changelist number.");
        content = r[0][0];
    } else {
        auto r = c.db->Query("SELECT content FROM files WHERE path = ? AND action <> 'delete'", {sp.path});
        if (r.empty()) return Fail("//" + sp.path + " - no such file(s).");
        content = r[0][0];
    }
    if (out.empty())
        std::cout << content;
    else
        WriteFile(out, content);
    return 0;
}

int Submit(TCtx& c, const std::string& desc, const std::vector<TSpec>& specs) {
    std::vector<TStore::TRow> take;
    for (auto& o : c.db->Query("SELECT path, action FROM opened WHERE client = ? ORDER BY path", {c.client}))
        for (const auto& sp : specs)
            if (Matches(sp, o[0])) {
                take.push_back(o);
                break;
            }
    if (take.empty()) return Fail("No files to submit.");
    c.db->Exec("INSERT INTO changes(user, client, date, descr) VALUES (?, ?, ?, ?)", {c.user, c.client, Now(), desc});
    const int64_t id = std::stoll(c.db->One("SELECT max(id) FROM changes"));
    for (auto& o : take) {
        const std::string& p = o[0];
        const std::string action = o[1];
        std::string bytes;
        if (action != "delete") ReadFile(LocalOf(c, p), bytes);
        const std::string old = c.db->One("SELECT rev FROM files WHERE path = ?", {p});
        const int64_t rev = old.empty() ? 1 : std::stoll(old) + 1;
        c.db->Exec("INSERT OR REPLACE INTO files VALUES (?, ?, ?, ?, ?, ?)", {p, bytes, rev, id, action, Now()});
        c.db->Exec("INSERT INTO revisions VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {p, rev, id, action, Now(), c.user, c.client, desc, bytes});
        c.db->Exec("DELETE FROM opened WHERE client = ? AND path = ?", {c.client, p});
        if (action != "delete") {
            SetReadOnly(LocalOf(c, p), true);
            c.db->Exec("DELETE FROM have WHERE client = ? AND path = ?", {c.client, p});
            c.db->Exec("INSERT INTO have VALUES (?, ?, ?)", {c.client, p, rev});
        }
    }
    std::cout << "Change " << id << " submitted.\n";
    return 0;
}

int DoSubmit(TCtx& c) {
    if (!c.args.empty() && c.args[0] == "-i") {
        const std::string spec = StdinText();
        std::istringstream lines(spec);
        std::string l, desc;
        std::vector<TSpec> files;
        int part = 0;
        while (std::getline(lines, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.rfind("Description:", 0) == 0) {
                part = 1;
                continue;
            }
            if (l.rfind("Files:", 0) == 0) {
                part = 2;
                continue;
            }
            if (!l.empty() && l[0] != '\t' && l[0] != ' ') {
                part = 0;
                continue;
            }
            const std::string v = l.empty() ? l : l.substr(1);
            if (part == 1 && !l.empty()) desc += (desc.empty() ? "" : "\n") + v;
            if (part == 2 && !v.empty()) files.push_back(SpecOf(v.substr(0, v.find('\t'))));
        }
        return Submit(c, desc, files);
    }
    std::string desc;
    std::vector<TSpec> specs;
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (c.args[i] == "-d" && i + 1 < c.args.size())
            desc = c.args[++i];
        else
            specs.push_back(SpecOf(c.args[i]));
    }
    if (specs.empty()) specs.push_back(SpecOf("//..."));
    return Submit(c, desc, specs);
}

int DoRevert(TCtx& c) {
    for (const auto& a : c.args)
        for (auto& o : c.db->Query("SELECT path, action FROM opened WHERE client = ?", {c.client}))
            if (Matches(SpecOf(a), o[0])) {
                c.db->Exec("DELETE FROM opened WHERE client = ? AND path = ?", {c.client, o[0]});
                if (o[1] != "add") Put(c, o[0]);
                std::cout << "//" << o[0] << " - was " << o[1] << ", reverted\n";
            }
    return 0;
}

int DoClean(TCtx& c) {
    bool preview = false;
    for (const auto& a : c.args) {
        if (a == "-n") {
            preview = true;
            continue;
        }
        const TSpec sp = SpecOf(a);
        for (const auto& f : FilesBelow(LocalOf(c, sp.path))) {
            const std::string d = DepotOf(c, f);
            if (d.empty() || !Opened(c, d).empty()) continue;
            auto head = c.db->Query("SELECT content FROM files WHERE path = ? AND action <> 'delete'", {d});
            if (head.empty()) {
                std::cout << f << " - deleted\n";
                if (!preview) RemoveFile(f);
                continue;
            }
            std::string bytes;
            ReadFile(f, bytes);
            if (bytes != head[0][0]) {
                std::cout << "//" << d << " - refreshed\n";
                if (!preview) Put(c, d);
            }
        }
    }
    return 0;
}

} // namespace

static int Main(std::vector<std::string> all) {
    RecordCommandLine(all);
    std::vector<std::string> args(all.begin() + 1, all.end());
    std::map<std::string, std::string> users;
    std::vector<std::string> secrets;
    std::istringstream us(Env("QV_P4_USERS"));
    std::string entry;
    while (std::getline(us, entry, ';')) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        users[entry.substr(0, colon)] = entry.substr(colon + 1);
        secrets.push_back(entry.substr(colon + 1));
    }
    if (SecretInArgs(args, secrets)) return Fail("A password stands on the command line.", 3);
    TCtx c;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "-u" || a == "-C" || a == "-p" || a == "-c" || a == "-P") && i + 1 < args.size()) {
            const std::string v = args[++i];
            if (a == "-u") c.user = v;
            if (a == "-C") c.charset = v;
            if (a == "-c") c.client = v;
            if (a == "-P") return Fail("A password stands on the command line.", 3);
            continue;
        }
        break;
    }
    if (i >= args.size()) {
        std::cout << "Perforce stand-in\n";
        return 0;
    }
    const std::string cmd = args[i];
    c.args.assign(args.begin() + long(i) + 1, args.end());
    std::string state = Env("QV_P4_STATE");
    if (state.empty()) state = Join(Absolute(all[0]).substr(0, Absolute(all[0]).find_last_of("\\/")), "p4state.db");
    try {
        TStore db(state);
        Schema(db);
        c.db = &db;
        if (Env("QV_P4_UNICODE") == "1" && c.charset != "utf8")
            return Fail(cmd == "login" ? "Unicode server permits only unicode enabled clients."
                                       : "Unicode server permits only unicode enabled clients.\nYou must set P4CHARSET "
                                         "to a valid character set.");
        db.Begin();
        int rc = 1;
        if (cmd == "login") {
            rc = DoLogin(c, users);
        } else if (!users.empty() && db.One("SELECT count(*) FROM tickets WHERE user = ?", {c.user}) == "0") {
            rc = Fail("Perforce password (P4PASSWD) invalid or unset.");
        } else {
            if (!c.client.empty()) LoadClient(c);
            if (cmd == "clients")
                rc = DoClients(c);
            else if (cmd == "client")
                rc = DoClient(c);
            else if (cmd == "files")
                rc = DoFiles(c);
            else if (cmd == "edit")
                rc = DoOpen(c, "edit");
            else if (cmd == "add")
                rc = DoOpen(c, "add");
            else if (cmd == "delete")
                rc = DoOpen(c, "delete");
            else if (cmd == "sync")
                rc = DoSync(c);
            else if (cmd == "lock")
                rc = DoLock(c, true);
            else if (cmd == "unlock")
                rc = DoLock(c, false);
            else if (cmd == "filelog")
                rc = DoFilelog(c);
            else if (cmd == "fstat")
                rc = DoFstat(c);
            else if (cmd == "status")
                rc = DoStatus(c);
            else if (cmd == "print")
                rc = DoPrint(c);
            else if (cmd == "submit")
                rc = DoSubmit(c);
            else if (cmd == "revert")
                rc = DoRevert(c);
            else if (cmd == "clean")
                rc = DoClean(c);
            else
                rc = Fail("Unknown command.  Try 'p4 help' for info.");
        }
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
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, argv[0], -1, nullptr, 0, nullptr, nullptr);
    std::string self(size_t(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[0], -1, self.data(), n, nullptr, nullptr);
    all.insert(all.begin(), self);
    return Main(all);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv, argv + argc)); }
#endif
