/*
 * Carries out the engine operations with the git client and reads its output back into item,
 * status and history lists. An operation builds its arguments with GitCmd or BuildItemCommands and
 * runs a worker, whose Execute runs git and, where a result is wanted, feeds FOutput to a reader
 * in gitout. The readers split at NUL or at the control characters requested in the format
 * strings, so blanks in names and messages need no unquoting. Workers finish before the operation
 * returns, which lets them hold references to the caller's lists. Each RunCmd replaces FOutput, so
 * it has to be read before the next run.
 */
#include "scs/ScsEngineGit.h"

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "scs/ScsUi.h"
#include "scs/ScsUtils.h"

namespace qv {

namespace {

class TgitThread : public TEngineThreadBase {
public:
    using TEngineThreadBase::TEngineThreadBase;

protected:
    void LogCommand(const TScsCmd& cmd) override { Trace(L"Git command exec: " + cmd.Text(), 1); }
    bool CheckResult() override {
        // A run the user stopped counts as failed but raises no error message.
        if (Terminated()) return false;
        if (FExitCode == 0) return true;
        // When git failed and wrote to standard error, RunCmd has already put that text into
        // FOutput. The fallback with the code serves a failure without any text.
        const std::wstring shortText = ShortErrorText(FOutput);
        Trace(L"Git error: " + shortText, 1);
        ReportError(FOutput.empty() ? L"Unknown Git error (code " + std::to_wstring(int(FExitCode)) + L")" : shortText,
                    false);
        return false;
    }
    // git writes progress ("Switched to ...", "To origin ...") on standard error: only the exit
    // code tells a failure.
    bool StderrFails() const override { return false; }
};

// Runs its command lines in order and stops at the first failure.
class TgitSequence : public TgitThread {
public:
    using TgitThread::TgitThread;

protected:
    // Delete and Commit depend on the early return: their commit command lines follow the ones
    // that stage, and must not run after a staging step failed. The base Execute would go on.
    void Execute() override {
        for (const auto& cmd : FCommands) {
            if (Terminated()) return;
            RunCmd(cmd);
            if (!CheckResult()) {
                FFailed = true;
                return;
            }
        }
    }
};

// Lists the tracked items of a folder. The disk scan supplies names, sizes and dates; the status
// output then removes what is untracked or ignored and adds what git knows but the disk lacks.
// Paths are relative to the listed folder.
class TgitListItem final : public TgitThread {
public:
    TgitListItem(ISCSEngineEvents* cb, TScsCmd cmd, TSCSEngineItems& res, std::wstring path, std::wstring locpath)
        : TgitThread(cb, std::move(cmd), L""), FRes(res), FPath(std::move(path)), FLocPath(std::move(locpath)) {}

private:
    // Builds paths with "/" and without a trailing slash, because FindPath later compares them
    // with git's names. A folder is added before its contents.
    void Scan(const std::wstring& dir, const std::wstring& rel) {
        for (const TDirEntry& e : ListDir(dir)) {
            if (EqualText(e.name, L".git") || EqualText(e.name, L".qvmd")) continue;
            if (e.name.size() > 6 && e.name[0] == L'.' && e.name.find(L".qvtmp") != std::wstring::npos) continue;
            TSCSEngineItem* it = FRes.AddItem();
            it->name = e.name;
            it->path = rel.empty() ? e.name : rel + L"/" + e.name;
            it->is_file = !e.isDir;
            it->size = int32_t(uint32_t(e.size));
            it->date = e.date;
            if (e.isDir) Scan(e.path, it->path);
        }
    }
    void Execute() override {
        Scan(FLocPath, L"");
        TgitThread::Execute();
        // On failure the unfiltered scan stays in FRes, so a caller has to look at the result
        // before using the items.
        if (!Success()) return;
        const std::wstring prefix = FPath.empty() ? std::wstring() : IncludeTrailingChar(FPath, L'/');
        for (const auto& e : gitout::ParseStatusZ(FOutput)) {
            const bool flagged = e.x == L'!' || e.x == L'?';
            // For the folder "src" the prefix is "src/". "src/a.sql" passes, and so does "src"
            // itself through the second comparison; "src2/a.sql" does not.
            if (!prefix.empty() && !StartsWithText(e.path, prefix) && !EqualIdentText(e.path + L"/", prefix)) continue;
            std::wstring rest = e.path.size() >= prefix.size() ? e.path.substr(prefix.size()) : std::wstring();
            if (rest.empty()) {
                // The listed folder itself is untracked or ignored as a whole.
                if (flagged) FRes.Clear();
                continue;
            }
            // Git names an untracked folder "tmp/", while Scan stored it as "tmp".
            const int found = FRes.FindPath(ExcludeTrailingSlash(rest));
            // Changed in git's view but not on disk, such as a deleted file: it is listed all the
            // same, without size and date.
            if (found < 0 && !flagged) {
                TSCSEngineItem* it = FRes.AddItem();
                it->path = rest;
                it->name = ExtractItemName(rest);
                it->is_file = true;
            } else if (found >= 0 && flagged) {
                FRes.Delete(found);
                // A folder reported as a whole takes its scanned contents with it. The slash kept
                // in rest spares "tmp2/a.sql" when "tmp/" goes, and the loop runs backwards
                // because each deletion shifts the items after it.
                if (!rest.empty() && rest.back() == L'/')
                    for (int i = FRes.Last(); i >= 0; --i)
                        if (StartsWithText(FRes.GetItem(i)->path, rest)) FRes.Delete(i);
            }
        }
    }
    TSCSEngineItems& FRes;
    std::wstring FPath, FLocPath;
};

class TgitViewPendingChanges final : public TgitThread {
public:
    TgitViewPendingChanges(ISCSEngineEvents* cb, TScsCmd cmd, TSCSEngineItems& trg, TSCSStatusItems& res,
                           std::wstring wsp)
        : TgitThread(cb, std::move(cmd), L""), FTrg(trg), FRes(res), FWsp(std::move(wsp)) {}

private:
    void Execute() override {
        TgitThread::Execute();
        if (!Success()) return;
        for (const auto& e : gitout::ParseStatusZ(FOutput)) {
            const std::wstring rest = e.path;
            if (rest.empty() || EndsText(rest, L".qvmd/") || EqualText(rest, L".qvmd")) continue;
            // The status run covers the whole repository; the choice of the requested items is
            // made here.
            if (!gitout::UnderTarget(rest, FTrg)) continue;
            TSCSStatusItem* st = FRes.AddItem();
            st->path = FWsp + ToLocalSeps(ExcludeTrailingSlash(rest));
            st->status = gitout::StatusOf(e.x, e.y);
        }
    }
    TSCSEngineItems& FTrg;
    TSCSStatusItems& FRes;
    std::wstring FWsp;
};

// The log first, then the files of its commits, as many commits a command line as fit.
class TgitViewHistory final : public TgitThread {
public:
    TgitViewHistory(ISCSEngineEvents* cb, TSCSEngineGIT& eng, TScsCmd log, TSCSHistoryItems& res)
        : TgitThread(cb, std::move(log), L""), FEng(eng), FRes(res) {}

private:
    void Execute() override {
        RunCmd(FCommands[0]);
        if (FExitCode != 0 || Terminated()) {
            FFailed = true;
            return;
        }
        // Has to come before the first flush: ParseShowFiles only adds files to commits already in
        // the history, and the next RunCmd overwrites the log text.
        gitout::ParseLog(FOutput, FRes);
        std::vector<std::wstring> batch;
        size_t len = 0;
        auto flush = [&] {
            // True for an empty batch, so a log without commits is a success and starts no further
            // run.
            if (batch.empty()) return true;
            std::vector<std::wstring> a{L"show", L"-z", L"--name-status", L"--format=%x1e%H"};
            a.insert(a.end(), batch.begin(), batch.end());
            RunCmd(FEng.GitCmd(a));
            batch.clear();
            len = 0;
            if (FExitCode != 0 || Terminated()) return false;
            gitout::ParseShowFiles(FOutput, FRes);
            return true;
        };
        for (int i = 0; i < FRes.GetCount(); ++i) {
            const std::wstring& id = FRes.Get_Item(i)->revId;
            // 7000 leaves room below the 8191 limit for the program and the fixed arguments. A
            // 40-digit id takes 41 characters with its blank if quoting adds nothing, so 170 ids
            // (6970) fit and the next one starts a new run.
            if (len + CmdArgLength(id) > 7000 && !flush()) {
                FFailed = true;
                return;
            }
            batch.push_back(id);
            len += CmdArgLength(id);
        }
        if (!flush()) FFailed = true;
    }
    TSCSEngineGIT& FEng;
    TSCSHistoryItems& FRes;
};

// The file's bytes of one revision, written beside the destination and renamed over it.
class TgitLoadFile final : public TgitThread {
public:
    TgitLoadFile(ISCSEngineEvents* cb, TScsCmd cmd, std::wstring dest)
        : TgitThread(cb, std::move(cmd), L""), FDestFile(std::move(dest)) {}

private:
    void Execute() override {
        TgitThread::Execute();
        if (!Success() || Terminated()) return;
        // Writes the raw bytes and not the decoded FOutput, so the file keeps its own encoding.
        // The destination stays untouched when git failed.
        if (!WriteFileAside(FDestFile, FOutBytes)) {
            FFailed = true;
            ReportError(L"Can't save file " + FDestFile, false);
        }
    }
    std::wstring FDestFile;
};

// The files of a path, listed, then checked out of the index below the destination.
class TgitExport final : public TgitThread {
public:
    TgitExport(ISCSEngineEvents* cb, TSCSEngineGIT& eng, std::wstring dest, std::wstring path)
        : TgitThread(cb, std::vector<TScsCmd>{}, L""), FEng(eng), FDest(std::move(dest)), FPath(std::move(path)) {}

private:
    void Execute() override {
        std::vector<std::wstring> ls{L"ls-files", L"-z"};
        if (!FPath.empty()) ls.insert(ls.end(), {L"--", FPath});
        RunCmd(FEng.GitCmd(ls));
        if (!CheckResult()) {
            FFailed = true;
            return;
        }
        // Git puts the prefix directly before each name, so it must end with a separator:
        // "D:/out/" and "src/a.sql" give "D:/out/src/a.sql".
        std::wstring prefix = ToRepSeps(IncludeTrailingDelim(FDest));
        TSCSEngineItems files;
        for (const auto& f : SplitStr(FOutput, std::wstring(1, L'\0')))
            if (!f.empty()) files.AddItem()->path = f;
        std::vector<TScsCmd> cmds;
        // A path without files gives no command line here, and the export then succeeds with
        // nothing written.
        FEng.BuildItemCommands(files, cmds, {L"checkout-index", L"-f", L"--prefix=" + prefix, L"--"}, 0);
        for (const auto& c : cmds) {
            if (Terminated()) return;
            RunCmd(c);
            if (!CheckResult()) {
                FFailed = true;
                return;
            }
        }
    }
    TSCSEngineGIT& FEng;
    std::wstring FDest, FPath;
};

// Lets an operation pass a temporary worker to RunThread, which takes an lvalue. The worker lives
// until the call returns, and its destructor then clears the sink's thread pointer.
bool Run(TSCSEngineGIT& e, TEngineThreadBase&& w) { return e.RunThread(w); }

} // namespace

// ---- output readers ---------------------------------------------------------------------

namespace gitout {

std::vector<TStatusEntry> ParseStatusZ(const std::wstring& text) {
    std::vector<TStatusEntry> r;
    const std::vector<std::wstring> fields = SplitStr(text, std::wstring(1, L'\0'));
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::wstring& f = fields[i];
        // The shortest entry is two status letters, a blank and one character of path; this also
        // drops the empty field after the last NUL.
        if (f.size() < 4) continue;
        TStatusEntry e;
        e.x = f[0];
        e.y = f[1];
        e.path = f.substr(3);
        r.push_back(e);
        // A rename or copy names its source in the next field.
        if (e.x == L'R' || e.x == L'C') ++i;
    }
    return r;
}

// The first letter (the index) decides, and the second (the working tree) counts only when the
// first is blank: "MD" gives os_mod, " D" os_delWS and "D " os_del. Letters not listed, such as
// "U", give os_none.
TSCSObjectStatus StatusOf(wchar_t x, wchar_t y) {
    switch (x) {
        case L' ':
            return y == L'D' ? os_delWS : y == L'M' ? os_mod : os_none;
        case L'M':
            return os_mod;
        case L'!':
            return os_ign;
        case L'?':
            return os_nonvers;
        case L'A':
        case L'C':
        case L'R':
            return os_add;
        case L'D':
            return os_del;
        default:
            return os_none;
    }
}

// The target "src" covers "src" and "src/a.sql" but not "src2", because the character after the
// match must be "/". An empty target or "." covers everything; an empty target list covers
// nothing.
bool UnderTarget(const std::wstring& rest, const TSCSEngineItems& targets) {
    for (int i = 0; i < targets.GetCount(); ++i) {
        const std::wstring t = ExcludeTrailingSlash(targets.GetItem(i)->path);
        if (t.empty() || t == L".") return true;
        const std::wstring r = ExcludeTrailingSlash(rest);
        if (EqualIdentText(r, t) || (StartsWithText(r, t) && r.size() > t.size() && r[t.size()] == L'/')) return true;
    }
    return false;
}

void ParseLog(const std::wstring& text, TSCSHistoryItems& history) {
    for (const auto& rec : SplitStr(text, std::wstring(1, L'\x1e'))) {
        // The line break git prints between two records would otherwise end up in the comment,
        // which is the last field.
        std::wstring r = rec;
        while (!r.empty() && (r.back() == L'\n' || r.back() == L'\r')) r.pop_back();
        while (!r.empty() && (r.front() == L'\n' || r.front() == L'\r')) r.erase(0, 1);
        if (r.empty()) continue;
        const std::vector<std::wstring> f = SplitStr(r, std::wstring(1, L'\x1f'));
        if (f.size() != 4 || f[0].empty()) continue;
        TSCSHistoryItem* h = history.AddItem();
        h->revId = f[0];
        h->author = f[1];
        h->date = IsoToDateTime(f[2]);
        h->comment = f[3];
    }
}

void ParseShowFiles(const std::wstring& text, TSCSHistoryItems& history) {
    for (const auto& rec : SplitStr(text, std::wstring(1, L'\x1e'))) {
        if (rec.empty()) continue;
        std::vector<std::wstring> f = SplitStr(rec, std::wstring(1, L'\0'));
        std::wstring id = TrimStr(f[0]);
        TSCSHistoryItem* h = nullptr;
        for (int i = 0; i < history.GetCount(); ++i)
            if (history.Get_Item(i)->revId == id) {
                h = history.Get_Item(i);
                break;
            }
        if (!h) continue;
        // Fields come as status and path, or as status, old path and new path for a rename or
        // copy. In id, M, a.sql, R100, old.sql, new.sql, index 1 adds a.sql; index 3 adds new.sql
        // from index 5, and the extra step moves on to 6.
        for (size_t i = 1; i + 1 < f.size(); i += 2) {
            const std::wstring st = TrimStr(f[i]);
            if (st.empty()) continue;
            const bool twoPaths = st[0] == L'R' || st[0] == L'C';
            const std::wstring path = twoPaths && i + 2 < f.size() ? f[i + 2] : f[i + 1];
            h->AddFile(path, st[0] == L'A' ? os_add : st[0] == L'D' ? os_del : os_mod);
            if (twoPaths) ++i;
        }
    }
}

} // namespace gitout

// Text after the last ">" names the branch and wins over defBranch: "origin>dev" gives "origin"
// and "dev". Without ">" defBranch follows if there is one; otherwise git gets a single argument.
std::vector<std::wstring> GitRemoteArg(const std::wstring& url, const std::wstring& defBranch) {
    const size_t p = url.rfind(L'>');
    if (p != std::wstring::npos) return {url.substr(0, p), url.substr(p + 1)};
    if (defBranch.empty()) return {url};
    return {url, defBranch};
}

// ---- the engine -------------------------------------------------------------------------

TScsCmd TSCSEngineGIT::GitCmd(const std::vector<std::wstring>& args) const {
    TScsCmd c;
    // Git accepts -c only before the subcommand. The setting makes it print path names with
    // non-ASCII characters unescaped.
    c.args = {exe, L"-c", L"core.quotepath=off"};
    c.args.insert(c.args.end(), args.begin(), args.end());
    c.env = child_env;
    return c;
}

// Runs a setup command without a sink, so failures are only traced and the caller judges by the
// exit code. It bypasses RunThread and therefore sets the folder and engine itself.
int TSCSEngineGIT::GitConfig(const std::vector<std::wstring>& args) {
    TgitThread t(nullptr, GitCmd(args), L"");
    t.FCurDir = wsp_dir;
    t.FEngine = this;
    t.Run();
    return int(t.ExitCode());
}

std::vector<std::wstring> TSCSEngineGIT::CommitCommand(const std::wstring& msg) {
    // Git refuses a commit with an empty message, hence the "-".
    return {L"commit", L"-m", msg.empty() ? std::wstring(L"-") : msg};
}

std::wstring TSCSEngineGIT::CommitName(const std::wstring& rev) {
    return rev.empty() || rev == L"-1" ? std::wstring(L"HEAD") : rev;
}

void TSCSEngineGIT::ConnectEngine(const std::wstring& login, const std::wstring& password) {
    add_pars.clear();
    const std::wstring ws = ExcludeTrailingSlash(wsp_dir);
    bool fresh = false;
    if (!IsDir(wsp_dir + L".git")) {
        // The workspace folder must exist before the first git run, which uses it as working
        // folder. Success of init is judged by the .git folder, and only a repository created here
        // is marked fresh.
        ForceDirs(ws);
        GitConfig({L"init"});
        if (IsDir(wsp_dir + L".git")) {
            GitConfig({L"remote", L"add", L"origin", url});
            fresh = true;
        }
    }
    // The credential helper of the data folder, when there is one and none is configured: only
    // for this repository, and only when the user agrees.
    const std::wstring helper = GetDataDir() + L"git-credential-winstore.exe";
    // Exit code 1 is git's answer for a key that is not set; with any other code the user is not
    // asked. The "!" in the value makes git run it as a shell command, and the single quotes hold
    // a path with blanks together.
    if (IsFile(helper) && GitConfig({L"config", L"--get-all", L"credential.helper"}) == 1 &&
        ScsUi().Ask(L"Use the credential helper " + helper + L" for the Git repository in " + ws + L"?",
                    L"Quorvane - Question", scsmb::YesNo | scsmb::IconQuestion) == scsmb::IdYes)
        GitConfig({L"config", L"--add", L"credential.helper", L"!'" + helper + L"'"});
    // For Git the two values become the commit identity: login is stored as user.name, password as
    // user.email. An empty login leaves both settings alone.
    if (!login.empty()) {
        GitConfig({L"config", L"user.name", login});
        GitConfig({L"config", L"user.email", password});
    }
    // The first pull brings the origin's files; an origin without any branch has none.
    if (fresh && FHost) {
        int code = 0;
        const std::wstring heads = ExecSCSTool(GitCmd({L"ls-remote", L"--heads", url}), code, 60000, wsp_dir, 1);
        if (code == 0 && !TrimStr(heads).empty())
            FHost->HostStartPull(L"Pulling files from server to local repository");
    }
}

bool TSCSEngineGIT::ListItems(const std::wstring& repPath, bool, ISCSEngineEvents* events, TSCSEngineItems& items) {
    // Without --ignored, the ignored files found by the disk scan would stay in the list as if
    // tracked. The scan always covers subfolders, whatever the recursive argument says.
    std::vector<std::wstring> a{L"status", L"--porcelain", L"-z", L"--ignored"};
    if (!repPath.empty()) a.insert(a.end(), {L"--", repPath});
    return Run(*this, TgitListItem(events, GitCmd(a), items, repPath, GetItemLocalPath(repPath, false)));
}

bool TSCSEngineGIT::GetLatest(const TSCSEngineItem& item, bool, ISCSEngineEvents* events) {
    // Only a missing path is restored, and from the local index; the origin is not contacted and
    // an existing file is left as it is.
    if (PathExists(GetItemLocalPath(item.path, false))) return true;
    return Run(*this, TgitThread(events, GitCmd({L"checkout", L"--", item.path}), L""));
}

bool TSCSEngineGIT::LoadHistory(const std::wstring& repPath, ISCSEngineEvents* events, TSCSHistoryItems& history) {
    // The order and number of fields (id, author, date, subject) must match ParseLog, which drops
    // records that do not have exactly four.
    std::vector<std::wstring> a{L"log", L"--date=iso", L"--pretty=format:%x1e%H%x1f%an(%ae)%x1f%ad%x1f%s"};
    a.push_back(L"--");
    a.push_back(repPath.empty() ? std::wstring(L".") : repPath);
    return Run(*this, TgitViewHistory(events, *this, GitCmd(a), history));
}

bool TSCSEngineGIT::GetPendingChanges(TSCSEngineItems& items, ISCSEngineEvents* events, TSCSStatusItems& statuses,
                                      bool) {
    return Run(*this, TgitViewPendingChanges(events, GitCmd({L"status", L"--porcelain", L"-z", L"--ignored"}), items,
                                             statuses, wsp_dir));
}

bool TSCSEngineGIT::GetFileRevision(const std::wstring& repPath, const std::wstring& rev, const std::wstring& destFile,
                                    ISCSEngineEvents* events) {
    return Run(*this, TgitLoadFile(events, GitCmd({L"show", CommitName(rev) + L":" + repPath}), destFile));
}

bool TSCSEngineGIT::Add(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"add", L"--"}, 1);
    return !cmds.empty() && Run(*this, TgitSequence(events, std::move(cmds), L""));
}

bool TSCSEngineGIT::Delete(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"rm", L"-f", L"--"}, 1);
    if (cmds.empty()) return false;
    std::vector<std::wstring> commit = CommitCommand(msg);
    commit.push_back(L"--");
    // Appends to the rm command lines, so every removal comes before the first commit. When the
    // items need several command lines, each commits its own paths, which makes several commits
    // with the same message.
    BuildItemCommands(items, cmds, commit, 1);
    return Run(*this, TgitSequence(events, std::move(cmds), L""));
}

bool TSCSEngineGIT::Commit(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    // With -A git also stages the deletion of listed files that are gone from disk.
    BuildItemCommands(items, cmds, {L"add", L"-A", L"--"}, 1);
    if (cmds.empty()) return false;
    // Only the listed paths: whatever else is staged stays out of the commit.
    std::vector<std::wstring> commit = CommitCommand(msg);
    commit.push_back(L"--");
    BuildItemCommands(items, cmds, commit, 1);
    return Run(*this, TgitSequence(events, std::move(cmds), L""));
}

// Git does not track empty folders: the add succeeds but records nothing until the folder holds a
// file. The message goes unused, as no commit is made.
bool TSCSEngineGIT::CreateFolder(const std::wstring& repPath, const std::wstring&, ISCSEngineEvents* events) {
    const std::wstring local = wsp_dir + ToLocalSeps(repPath);
    ForceDirs(local);
    return Run(*this, TgitThread(events, GitCmd({L"add", L"--", repPath}), L""));
}

bool TSCSEngineGIT::Cleanup(const std::wstring& localPath, ISCSEngineEvents* events) {
    return Run(*this, TgitThread(events, GitCmd({L"clean", L"--", localPath}), L""));
}

bool TSCSEngineGIT::Revert(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    // Restores from the index, so unstaged edits are lost while staged changes remain.
    BuildItemCommands(items, cmds, {L"checkout", L"--"}, 1);
    return !cmds.empty() && Run(*this, TgitSequence(events, std::move(cmds), L""));
}

bool TSCSEngineGIT::RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) {
    TgitThread t(events, GitCmd(arguments), L"");
    // Selects the shown console and with it the consoleMs time-out in RunCmd.
    t.FShowConsole = 1;
    return RunThread(t);
}

// Exports the files as they stand in the index, so edits not yet staged are left out.
bool TSCSEngineGIT::ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) {
    return Run(*this, TgitExport(events, *this, destDir, repPath));
}

} // namespace qv
