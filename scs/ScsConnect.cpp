/*
 * Holds the decisions behind the connection dialog and the search for working copies, without any
 * window. The dialog's fields are compared with a project setting and copied into it in memory; a
 * separate save then carries the settings to the options file through a freshly loaded copy. The
 * Perforce query runs the command-line client, and the folder scan walks the disk with an explicit
 * stack and limits on depth and count.
 */
#include "scs/ScsConnect.h"

#include <algorithm>
#include <filesystem>

#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/TextCodec.h"
#include "scs/ScsEngine.h"
#include "scs/ScsUtils.h"

namespace qv {

TScsConnectFields ScsFieldsOf(const TSCSProjectPref& p) {
    return {.project = p.Caption(),
            .url = p.URL,
            .prjRoot = p.rootPath,
            .login = p.login,
            .password = p.password,
            .workspace = p.wspDir,
            .engine = p.engine,
            .prjOnly = p.onlyPrj};
}

bool ScsConnectEnabled(const TScsConnectFields& f) {
    return !TrimStr(f.url).empty() || f.engine == scsGIT || f.engine == scsP4;
}

const wchar_t* ScsUrlLabel(TSCSEngineType e) { return e == scsP4 ? L"Depot URL:" : L"Repository URL:"; }
const wchar_t* ScsPasswordLabel(TSCSEngineType e) { return e == scsGIT ? L"E-Mail:" : L"Password:"; }

// Appends to what the two lists already hold, and those entries count as duplicates too. The
// comparison is exact, so two URLs that differ only in case are both offered.
void ScsSuggestions(const TSCSPrefs& prefs, TSCSEngineType e, std::vector<std::wstring>& urls,
                    std::vector<std::wstring>& workspaces) {
    const auto addUnique = [](std::vector<std::wstring>& to, const std::wstring& s) {
        if (!s.empty() && std::find(to.begin(), to.end(), s) == to.end()) to.push_back(s);
    };
    for (int i = 0; i < prefs.Count(); ++i)
        if (const auto* p = dynamic_cast<const TSCSProjectPref*>(prefs.Kid(i)); p && p->engine == e) {
            addUnique(urls, p->URL);
            addUnique(workspaces, p->wspDir);
        }
}

TSCSProjectPref* ScsApplyConnect(TSCSPrefs& prefs, const TScsConnectFields& f, TTargetPref* trm, bool& changed) {
    std::wstring name = f.project;
    // An empty name is built from the fields: URL "U" with project path "app" gives "U/app", and
    // just "U" without a path.
    if (name.empty()) name = f.url + (f.prjRoot.empty() ? L"" : L"/" + f.prjRoot);
    TSCSProjectPref* p = nullptr;
    for (int i = 0; i < prefs.Count() && !p; ++i)
        if (auto* k = dynamic_cast<TSCSProjectPref*>(prefs.Kid(i)); k && EqualIdentText(k->Caption(), name)) p = k;
    if (p) {
        // This has to run before the assignments below, which would make the fields equal. For an
        // existing setting, a target whose last project was another one counts as a change even
        // when the fields match.
        changed = p->URL != f.url || p->rootPath != f.prjRoot || p->login != f.login || p->password != f.password ||
                  !EqualIdentText(p->wspDir, f.workspace) || p->engine != f.engine || (trm && trm->lastSCSPrj != p);
    } else {
        p = static_cast<TSCSProjectPref*>(prefs.AddKid());
        p->FCaption = name;
        changed = true;
    }
    p->URL = f.url;
    p->rootPath = f.prjRoot;
    p->login = f.login;
    p->password = f.password;
    p->wspDir = f.workspace;
    p->engine = f.engine;
    p->onlyPrj = f.prjOnly;
    // The target keeps a plain pointer to a setting that belongs to prefs, so it holds only as
    // long as that setting stays there.
    if (trm) trm->lastSCSPrj = p;
    return p;
}

bool ScsWorkspaceUsable(const std::wstring& dir) {
    const std::wstring d = ExcludeTrailingSlash(TrimStr(dir));
    if (d.empty()) return false;
    if (IsDir(d)) return true;
    const std::wstring parent = ExtractFileDir(d);
    // The parent must exist already, which keeps ForceDirs from making a whole chain: for "a/b/c"
    // only "c" may be missing. A path that is its own parent is a root and cannot be made.
    return !parent.empty() && parent != d && IsDir(parent) && ForceDirs(d) && IsDir(d);
}

// Other unsaved changes in root stay out of the file, because the copy that is saved was loaded
// from it and only the source-control parts are replaced.
bool SaveSCSProjects(TPrefsRoot& root, TTargetPref* trm) {
    if (!root.scsPrj) return false;
    std::unique_ptr<TPrefRoot> copy = root.LoadNew();
    auto* fresh = dynamic_cast<TPrefsRoot*>(copy.get());
    if (!fresh || !fresh->scsPrj) return false;
    while (fresh->scsPrj->Count() > 0) fresh->scsPrj->DelKid(fresh->scsPrj->Kid(0));
    // Clones are added, so root keeps its own settings when the copy is destroyed on return.
    for (int i = 0; i < root.scsPrj->Count(); ++i) fresh->scsPrj->AddClone(root.scsPrj->Kid(i));
    // The last project is looked up by caption, since a pointer into root's tree would mean
    // nothing in the copy. The clones must be in place first, or the search would not find it.
    if (trm && fresh->targets)
        if (auto* t = dynamic_cast<TTargetPref*>(fresh->targets->FindKid(trm->Caption())))
            t->lastSCSPrj = trm->lastSCSPrj
                                ? dynamic_cast<TSCSProjectPref*>(fresh->scsPrj->FindKid(trm->lastSCSPrj->Caption()))
                                : nullptr;
    return fresh->SaveChange();
}

std::wstring ScsP4ClientRoot(const std::wstring& tool, const std::wstring& port, const std::wstring& login,
                             const std::wstring& password, int timeoutMs) {
    // Perforce takes its global options, port and user, only in front of the subcommand, so the
    // tail goes last.
    auto cmd = [&](std::initializer_list<std::wstring> tail) {
        TScsCmd c;
        c.args = {tool};
        if (!port.empty()) c.args.insert(c.args.end(), {L"-p", port});
        if (!login.empty()) c.args.insert(c.args.end(), {L"-u", login});
        c.args.insert(c.args.end(), tail);
        return c;
    };
    int code = 0;
    std::wstring out = ExecSCSTool(cmd({L"clients"}), code, timeoutMs, L"", 1);
    // The first query may succeed on a login that still holds; only a failure with a password
    // given leads to a login and a second query.
    if (code != 0 && !password.empty()) {
        TScsCmd in = cmd({L"login", L"-a"});
        in.hasInput = true;
        in.input = EncodeUtf8(password) + "\n";
        ExecSCSTool(in, code, timeoutMs, L"", 1);
        if (code != 0) return L"";
        out = ExecSCSTool(cmd({L"clients"}), code, timeoutMs, L"", 1);
    }
    if (code != 0) return L"";
    const size_t at = out.find(L" root ");
    if (at == std::wstring::npos) return L"";
    const size_t end = out.find(L'\'', at + 6);
    // From "Client ws root /work/ws 'Mine'" this takes "/work/ws": 6 is the length of " root ",
    // and the quote opens the description. Without a quote the rest of the output is taken.
    return TrimStr(out.substr(at + 6, end == std::wstring::npos ? std::wstring::npos : end - at - 6));
}

std::vector<TFoundWorkingCopy> ScanForWorkingCopies(const std::wstring& root, const TWorkingCopyScan& how,
                                                    std::size_t* visited) {
    namespace fs = std::filesystem;
    std::vector<TFoundWorkingCopy> found;
    std::size_t count = 0;
    auto isLink = [&](const fs::path& p) {
        if (how.isLink) return how.isLink(p.wstring());
        std::error_code ec;
        // symlink_status looks at the link itself instead of its target; on an error the path
        // counts as no link.
        return fs::is_symlink(fs::symlink_status(p, ec));
    };
    // Depth first, in the order the folders list their entries; a stack, never recursion.
    std::vector<std::pair<fs::path, int>> todo{{fs::path(root), 0}};
    while (!todo.empty() && count < how.maxFolders) {
        if (how.stop && how.stop()) break;
        auto [dir, depth] = std::move(todo.back());
        todo.pop_back();
        // Counted before it is opened, so a folder that cannot be listed also uses up one of
        // maxFolders.
        ++count;
        std::error_code ec;
        fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
        if (ec) continue;
        std::vector<fs::path> subs;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            const fs::path p = it->path();
            const std::wstring name = p.filename().wstring();
            // Only the name is tested, so a ".git" that is a file, as in a linked worktree, counts
            // as well.
            const int kind = EqualIdentText(name, L".svn") ? 1 : EqualIdentText(name, L".git") ? 2 : 0;
            if (kind) {
                std::wstring folder = dir.wstring();
                // Trailing separators go, except where they are the root itself: "D:\src\" becomes
                // "D:\src", while "D:\" and "/" stay.
                while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\') &&
                       !(folder.size() == 3 && folder[1] == L':'))
                    folder.pop_back();
                found.push_back({folder, kind});
                // The marker folder is not entered, but its neighbours are, so working copies
                // nested in this one are found too.
                continue;
            }
            std::error_code e2;
            // The link test comes first because is_directory follows links. Folders at level
            // maxDepth are still listed, but nothing below them is.
            if (depth < how.maxDepth && !isLink(p) && it->is_directory(e2)) subs.push_back(p);
        }
        // Pushed in reverse, since the stack gives back the last one first: of "a" and "b", "a"
        // and all below it come before "b".
        for (auto s = subs.rbegin(); s != subs.rend(); ++s) todo.push_back({*s, depth + 1});
    }
    if (visited) *visited = count;
    return found;
}

std::wstring FoundWorkspacesText(std::size_t n) { return CountNoun(std::int64_t(n), L"local workspace") + L" found."; }

} // namespace qv
