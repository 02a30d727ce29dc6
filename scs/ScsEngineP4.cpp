/*
 * Drives the Perforce command-line client: an operation builds a command, runs it and, where the
 * result matters, reads the text it prints into items, statuses or history. ConnectEngine has to
 * come first, because it fills glob_opt, the options MakeCmd puts before the arguments, and
 * fmapping, the pairs of depot folder and local folder by which paths are translated. Depot paths
 * are kept without their leading "//", which is put back when a command is built. Workers derived
 * from Tp4Thread run the commands and report errors to the event sink, while connecting and
 * committing call the tool directly and look at the exit code themselves. The readers in p4out
 * take only text and parameters, so they work without an engine.
 */
#include "scs/ScsEngineP4.h"

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "scs/ScsUtils.h"

#include <cwchar>

namespace qv {

namespace {

// Cuts the first "-P" and its value out of a command text before it is traced. The search for the
// closing blank starts at p + 3, past the blank that follows the option: in "p4 -P abc info" p is
// 3, the blank is found at 9, and "p4 info" remains. The search is case-sensitive, so the server
// option "-p" stays visible.
std::wstring MaskP(const std::wstring& line) {
    const size_t p = line.find(L"-P");
    if (p == std::wstring::npos) return line;
    size_t e = line.find(L' ', p + 3);
    return line.substr(0, p) + (e == std::wstring::npos ? std::wstring() : line.substr(e + 1));
}

// Base of the workers below. RunAndCheck lets a derived Execute run several commands in turn and
// judge each by itself.
class Tp4Thread : public TEngineThreadBase {
public:
    using TEngineThreadBase::TEngineThreadBase;
    bool RunAndCheck(const TScsCmd& cmd) {
        // The failure flag, output and exit code are shared by all commands of the worker, so they
        // are reset here; otherwise one failed command would make the next ones look failed too.
        FFailed = false;
        FOutput.clear();
        FExitCode = 0;
        RunCmd(cmd);
        const bool ok = CheckResult();
        // CheckResult only returns its verdict, so it is stored in FFailed here; a failure noted
        // during the run is kept.
        FFailed = !ok || FFailed;
        return Success();
    }

protected:
    void RunCmd(const TScsCmd& cmd) override {
        FShowConsole = 2;
        TEngineThreadBase::RunCmd(cmd);
    }
    void LogCommand(const TScsCmd& cmd) override { Trace(L"Perforce command exec: " + MaskP(cmd.Text()), 1); }
    bool CheckResult() override {
        // A cancelled run counts as not successful but reports no error.
        if (Terminated()) return false;
        // Exit code 0 is not enough: a run already marked as failed is reported as an error as
        // well.
        if (FExitCode == 0 && !FFailed) return true;
        const std::wstring shortText = ShortErrorText(FOutput);
        Trace(L"Perforce error: " + shortText, 1);
        ReportError(
            FOutput.empty() ? L"Unknown Perforce error (code " + std::to_wstring(int(FExitCode)) + L")" : shortText,
            false);
        return false;
    }
};

// Lists depot files into the caller's collection, which is held by reference and must outlive the
// run. A failing command does not stop the others, so the files of the remaining mappings are
// still collected.
class Tp4ListItem final : public Tp4Thread {
public:
    Tp4ListItem(ISCSEngineEvents* cb, std::vector<TScsCmd> cmds, TSCSEngineItems& res, std::wstring path)
        : Tp4Thread(cb, std::move(cmds), L""), FRes(res), FPath(std::move(path)) {}

private:
    void Execute() override {
        bool failed = false;
        for (const auto& c : FCommands) {
            if (Terminated()) return;
            if (!RunAndCheck(c)) {
                failed = true;
                continue;
            }
            const wchar_t* cur = FOutput.c_str();
            while (*cur) {
                const std::wstring line = ReadLineW(cur);
                // Output lines look like "//depot/db/a.sql#3 - edit change 42 (text)". With FPath
                // "//depot/db/" the stored path is "a.sql", relative to the listed folder and cut
                // at the "#". Lines without the prefix, or with nothing after it, are not files of
                // this folder.
                if (line.size() <= FPath.size() || !StartsWithText(line, FPath)) continue;
                const size_t hash = line.find(L'#');
                TSCSEngineItem* it = FRes.AddItem();
                it->path =
                    line.substr(FPath.size(), hash == std::wstring::npos ? std::wstring::npos : hash - FPath.size());
                it->name = ExtractItemName(it->path);
                it->is_file = true;
            }
        }
        // RunAndCheck resets FFailed for each command, so the failure gathered over the whole loop
        // is written back at the end.
        FFailed = failed;
    }
    TSCSEngineItems& FRes;
    std::wstring FPath;
};

// Fills one status list from two kinds of output: the first FStatCount commands are "fstat", the
// rest are "status". The order matters, because ParseReconcile looks up the items ParseFstat has
// added and keeps a status they already have.
class Tp4ViewPendingChanges final : public Tp4Thread {
public:
    Tp4ViewPendingChanges(ISCSEngineEvents* cb, std::vector<TScsCmd> cmds, size_t statCount, TSCSStatusItems& res)
        : Tp4Thread(cb, std::move(cmds), L""), FRes(res), FStatCount(statCount) {}

private:
    void Execute() override {
        bool failed = false;
        for (size_t i = 0; i < FCommands.size() && !Terminated(); ++i) {
            if (!RunAndCheck(FCommands[i])) {
                failed = true;
                continue;
            }
            if (i < FStatCount)
                p4out::ParseFstat(FOutput, FRes);
            else
                p4out::ParseReconcile(FOutput, FRes);
        }
        FFailed = failed;
        // The exit code belongs to the last command only; FFailed carries the result gathered over
        // all of them.
        FExitCode = 0;
    }
    TSCSStatusItems& FRes;
    size_t FStatCount;
};

class Tp4ViewHistory final : public Tp4Thread {
public:
    Tp4ViewHistory(ISCSEngineEvents* cb, TScsCmd cmd, TSCSHistoryItems& res)
        : Tp4Thread(cb, std::move(cmd), L""), FRes(res) {}

private:
    void Execute() override {
        Tp4Thread::Execute();
        if (Success()) p4out::ParseFilelog(FOutput, FRes);
    }
    TSCSHistoryItems& FRes;
};

// Tries the edit commands in order and stops at the first that succeeds. FLocals runs parallel to
// FCommands, one local path per command at the same index.
class Tp4DownloadFirstFoundItem final : public Tp4Thread {
public:
    Tp4DownloadFirstFoundItem(ISCSEngineEvents* cb, std::vector<TScsCmd> edits, std::vector<std::wstring> locals)
        : Tp4Thread(cb, std::move(edits), L""), FLocals(std::move(locals)) {}

private:
    void Execute() override {
        for (size_t i = 0; i < FCommands.size(); ++i) {
            if (Terminated()) return;
            if (RunAndCheck(FCommands[i])) {
                // On success the output is replaced by the local path of the file found, so
                // whoever reads it gets a path and not Perforce's message.
                FOutput = FLocals[i];
                return;
            }
        }
        // The text of the last attempt is saved before the output is cleared: it belongs in the
        // error message, but must not be left where a local path is expected.
        const std::wstring last = FOutput;
        FOutput.clear();
        FExitCode = 1;
        FFailed = true;
        ReportError(L"Can't find object in repository. " + last, false);
    }
    std::vector<std::wstring> FLocals;
};

// Lets a temporary worker be passed to RunThread, which takes a reference. The worker is destroyed
// at the end of the caller's statement, so RunThread must be finished with it when it returns.
bool Run(TSCSEngineP4& e, TEngineThreadBase&& w) { return e.RunThread(w); }

// Returns the text between the markers a and b, searching from the zero-based offset from; PosText
// counts from 1 and gives 0 for no match, hence the shifts by one. For "//depot/..." with "//" and
// "/..." the start is 2, the result is "depot" and *end becomes 11, just past the second marker.
// If either marker is absent the result is empty and *end is left untouched.
std::wstring Between(const std::wstring& s, size_t from, const std::wstring& a, const std::wstring& b, size_t* end) {
    const size_t p = PosText(s, a, int(from) + 1);
    if (p == 0) return L"";
    const size_t start = p - 1 + a.size();
    const size_t q = PosText(s, b, int(start) + 1);
    if (q == 0) return L"";
    if (end) *end = q - 1 + b.size();
    return s.substr(start, q - 1 - start);
}

} // namespace

// ---- output readers ---------------------------------------------------------------------

namespace p4out {

// Picks from the output of "clients -t" the clients whose root is wspDir. A line reads "Client ws
// <date> <time> root C:\work 'comment'". The root gets a trailing delimiter before the comparison,
// so wspDir must end with one too.
std::vector<Tp4ClientInfo> ParseClients(const std::wstring& text, const std::wstring& wspDir) {
    std::vector<Tp4ClientInfo> r;
    const wchar_t* cur = text.c_str();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        std::wstring R = TrimStr(Between(line, 0, L"root", L"'", nullptr));
        if (R.empty()) continue;
        R = IncludeTrailingChar(R, kPathDelim);
        if (!EqualText(R, wspDir)) continue;
        Tp4ClientInfo ci;
        if (line.size() < 8) continue;
        // The name starts at 7, after "Client ", and ends at the next blank; the date and time
        // fill the space from there to " root".
        const size_t blank = line.find(L' ', 7);
        ci.ClientName = TrimStr(line.substr(7, blank == std::wstring::npos ? std::wstring::npos : blank - 7));
        if (blank != std::wstring::npos) {
            const size_t rootAt = PosText(line, L" root", int(blank) + 1);
            ci.Date = TrimStr(line.substr(blank + 1, rootAt == 0 ? std::wstring::npos : rootAt - 1 - blank - 1));
            const size_t q1 = line.find(L'\'', rootAt == 0 ? blank : rootAt - 1);
            const size_t q2 = q1 == std::wstring::npos ? q1 : line.find(L'\'', q1 + 1);
            if (q2 != std::wstring::npos) ci.Comment = line.substr(q1 + 1, q2 - q1 - 1);
        }
        r.push_back(ci);
    }
    return r;
}

// Reads the View section of a client specification into pairs of depot folder and local folder,
// both without a trailing separator. For client "ws" and workspace "C:\work\" the line
// "//depot/db/... //ws/sql/..." gives "depot/db" and "C:\work\sql". Only lines with a "/..."
// wildcard on the depot side become pairs. Their order is kept, since path translation takes the
// first match.
std::vector<std::pair<std::wstring, std::wstring>> ParseView(const std::wstring& spec, const std::wstring& client,
                                                             const std::wstring& wspDir) {
    std::vector<std::pair<std::wstring, std::wstring>> r;
    // The leading line break makes sure that "View:" is found only at the start of a line; the 6
    // skipped below is the length of this marker.
    const size_t v = PosText(spec, L"\nView:", 1);
    if (v == 0) return r;
    const std::wstring rest = spec.substr(v - 1 + 6);
    const wchar_t* cur = rest.c_str();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        size_t end = 0;
        const std::wstring D = Between(line, 0, L"//", L"/...", &end);
        if (D.empty()) continue;
        const std::wstring C = Between(line, end, L"//", L"/...", nullptr);
        std::wstring L;
        if (StartsWithText(C, client)) {
            // What follows the client name is relative to the workspace root. For "//ws/..." the
            // tail is empty, so the mapping points at the root itself, with its trailing slash
            // removed.
            std::wstring tail = C.substr(client.size());
            if (!tail.empty() && tail[0] == L'/') tail.erase(0, 1);
            L = ExcludeTrailingSlash(wspDir + ToLocalSeps(tail));
        } else {
            L = C;
        }
        r.emplace_back(D, L);
        Trace(L"Perforce mapping: " + D + L" => " + L, 9);
    }
    return r;
}

// Reads "fstat" records made of "... key value" lines. A "clientFile" line opens an item and the
// following keys fill it; a line without the "... " prefix closes the record, so keys before the
// next "clientFile" have no item and are skipped.
void ParseFstat(const std::wstring& text, TSCSStatusItems& statuses) {
    const wchar_t* cur = text.c_str();
    TSCSStatusItem* item = nullptr;
    auto num = [](const std::wstring& v) { return int32_t(std::wcstol(v.c_str(), nullptr, 10)); };
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        if (!StartsWithText(line, L"... ")) {
            item = nullptr;
            continue;
        }
        // The key starts at 4, after "... ". In "... headChange 42" the blank is at 14, which
        // gives the key "headChange" and the value "42".
        const size_t blank = line.find(L' ', 4);
        if (blank == std::wstring::npos) continue;
        const std::wstring key = line.substr(4, blank - 4), value = line.substr(blank + 1);
        if (EqualText(key, L"clientFile")) {
            item = statuses.AddItem();
            item->path = value;
            continue;
        }
        if (!item) continue;
        if (EqualText(key, L"fileSize")) {
            item->size = uint32_t(num(value));
        } else if (EqualText(key, L"headModTime")) {
            wchar_t* e = nullptr;
            // The value must be a number to its last character, otherwise the date is left alone.
            // 43200 seconds become 25569.5, noon of the first day, before the shift to local time.
            const long long secs = std::wcstoll(value.c_str(), &e, 10);
            // Seconds since 1970 in UTC: shown as local time like every other date.
            if (e && *e == 0 && !value.empty()) item->changeDate = UtcToLocal(25569.0 + double(secs) / 86400.0);
        } else if (EqualText(key, L"actionOwner")) {
            item->author = value;
        } else if (EqualText(key, L"headChange")) {
            item->revision = num(value);
        } else if (EqualText(key, L"action")) {
            // Other actions leave the status as it is, so ParseReconcile may still set it.
            if (EqualText(value, L"edit"))
                item->status = os_mod;
            else if (EqualText(value, L"add"))
                item->status = os_add;
            else if (EqualText(value, L"delete"))
                item->status = os_del;
        } else if (EqualText(key, L"ourLock")) {
            item->is_locked = true;
            // The lock is our own, so its holder is the action owner read so far; this relies on
            // "actionOwner" coming before "ourLock" in the record.
            item->locker = item->author;
        } else if (EqualText(key, L"otherLock")) {
            item->is_locked = true;
        } else if (EqualText(key, L"otherLock0")) {
            item->locker = value;
        }
    }
}

// Reads the output of "status", which compares the workspace with the depot without opening files.
// Its findings therefore get statuses of their own (missing, not versioned, changed) instead of
// the delete, add and edit statuses that ParseFstat gives to opened files.
void ParseReconcile(const std::wstring& text, TSCSStatusItems& statuses) {
    const wchar_t* cur = text.c_str();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        const size_t at = PosText(line, L" - reconcile to ", 1);
        if (at == 0) continue;
        const std::wstring path = line.substr(0, at - 1);
        // Files below a ".qvmd" folder are kept out of the status list.
        if (ContainsText(path, std::wstring(1, kPathDelim) + L".qvmd" + kPathDelim)) continue;
        int idx = statuses.FindItem(path);
        TSCSStatusItem* item = idx >= 0 ? statuses.Get_Item(idx) : nullptr;
        if (!item) {
            item = statuses.AddItem();
            item->path = path;
        }
        // 16 is the length of " - reconcile to ". In "C:\w\a.sql - reconcile to edit
        // //depot/a.sql#3" the marker is at position 11, so the action starts at 26 and reads
        // "edit".
        const size_t a = at - 1 + 16;
        const size_t b = line.find(L' ', a);
        const std::wstring action = line.substr(a, b == std::wstring::npos ? std::wstring::npos : b - a);
        // A status set from "fstat" wins, since the file is already opened; only items without one
        // are filled here.
        if (item->status != os_none) continue;
        if (EqualText(action, L"delete"))
            item->status = os_miss;
        else if (EqualText(action, L"add"))
            item->status = os_nonvers;
        else if (EqualText(action, L"edit"))
            item->status = os_changed;
    }
}

// Reads "filelog -t" output: a line with the file's depot path, followed by "..." lines for its
// revisions. Perforce lists changes per file, while the history wants files per change, so lines
// with the same change number are merged into one item, even when they come from different files.
// The items stay sorted by ascending change number.
void ParseFilelog(const std::wstring& text, TSCSHistoryItems& history) {
    const wchar_t* cur = text.c_str();
    std::wstring file;
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        if (line.rfind(L"...", 0) != 0) {
            // Drops the leading "//", in keeping with the other repository paths. A line too short
            // to hold a path clears the file, and the revision lines after it are then ignored.
            file = line.size() > 2 ? line.substr(2) : std::wstring();
            continue;
        }
        if (file.empty()) continue;
        size_t end = 0;
        const size_t c = line.find(L"change ");
        // Further detail lines under a revision, such as those about integrations, carry no
        // "change " and are passed over.
        if (c == std::wstring::npos) continue;
        // In "... #3 change 42 edit on ..." the word "change " is at 7, the number runs from 14 to
        // the blank at 16, and the action follows at 17.
        end = line.find(L' ', c + 7);
        const std::wstring ns = line.substr(c + 7, end == std::wstring::npos ? std::wstring::npos : end - c - 7);
        wchar_t* e = nullptr;
        const long N = std::wcstol(ns.c_str(), &e, 10);
        if (ns.empty() || !e || *e) continue;
        // Finds the first item whose change number is not below N. An equal one is reused;
        // otherwise a new item is inserted there, which keeps the order: with 40 and 45 present,
        // 42 goes to index 1.
        int pos = 0;
        while (pos < history.GetCount() && history.Get_Item(pos)->revision < N) ++pos;
        TSCSHistoryItem* h = nullptr;
        bool fresh = false;
        if (pos < history.GetCount() && history.Get_Item(pos)->revision == N) {
            h = history.Get_Item(pos);
        } else {
            h = history.InsertItem(pos);
            h->revision = int32_t(N);
            h->revId = std::to_wstring(N);
            fresh = true;
        }
        const size_t ab = end == std::wstring::npos ? end : line.find(L' ', end + 1);
        const std::wstring act = end == std::wstring::npos
                                     ? std::wstring()
                                     : line.substr(end + 1, ab == std::wstring::npos ? ab : ab - end - 1);
        // An action other than these three gives os_none, but the file is still added to the
        // change.
        const TSCSObjectStatus action = EqualText(act, L"delete") ? os_del
                                        : EqualText(act, L"add")  ? os_add
                                        : EqualText(act, L"edit") ? os_mod
                                                                  : os_none;
        // Date, author and description belong to the change and not to the file, so they are read
        // only once, when its item is created.
        if (fresh) {
            const size_t on = line.find(L"on ", end == std::wstring::npos ? 0 : end);
            const size_t by = on == std::wstring::npos ? on : line.find(L" by ", on);
            if (on != std::wstring::npos && by != std::wstring::npos) {
                const std::wstring d = line.substr(on + 3, by - on - 3);
                int y = 0, mo = 0, da = 0, hh = 0, mi = 0, ss = 0;
                // Three fields are enough: a date without a time is accepted and counts as
                // midnight.
                if (std::swscanf(d.c_str(), L"%d/%d/%d %d:%d:%d", &y, &mo, &da, &hh, &mi, &ss) >= 3) {
                    try {
                        h->date = EncodeDate(y, mo, da) + EncodeTime(hh, mi, ss, 0);
                    } catch (...) {
                        // seam-check: allow empty-catch — an impossible date leaves the entry undated
                    }
                }
                const size_t q1 = line.find(L'\'', by + 4);
                h->author = line.substr(by + 4, q1 == std::wstring::npos ? std::wstring::npos : q1 - by - 4);
                if (q1 != std::wstring::npos) {
                    const size_t q2 = line.find(L'\'', q1 + 1);
                    h->comment = line.substr(q1 + 1, q2 == std::wstring::npos ? std::wstring::npos : q2 - q1 - 1);
                }
            }
        }
        h->AddFile(file, action);
    }
}

} // namespace p4out

// ---- the engine -------------------------------------------------------------------------

TScsCmd TSCSEngineP4::MakeCmd(const std::vector<std::wstring>& args) {
    TScsCmd c;
    c.args.push_back(exe);
    c.args.insert(c.args.end(), glob_opt.begin(), glob_opt.end());
    c.args.insert(c.args.end(), args.begin(), args.end());
    c.env = child_env;
    return c;
}

// Runs one command for ConnectEngine and waits for its output, without a worker or event sink; the
// caller judges the exit code. The input is passed as bytes, so the caller must already have
// encoded it to suit the server. A null input means nothing is sent.
std::wstring TSCSEngineP4::ConnectRun(const std::vector<std::wstring>& args, int& code, const std::string* input) {
    TScsCmd c = MakeCmd(args);
    if (input) {
        c.hasInput = true;
        c.input = *input;
    }
    Trace(L"Perforce command exec: " + MaskP(c.Text()), 1);
    const std::wstring out = ExecSCSTool(c, code, 60000, L"", 3);
    Trace(out, 9);
    return out;
}

// Decides by the extension alone whether the path is a file: "depot/db/a.sql" becomes
// "//depot/db/a.sql", while "depot/db" becomes "//depot/db/...", meaning everything below it.
// P4ItemSpec does the same for items, which know their kind.
std::wstring TSCSEngineP4::RepPathArg(const std::wstring& p) {
    const size_t dot = p.rfind(L'.');
    if (dot != std::wstring::npos && EqualText(p.substr(dot + 1), L"sql")) return L"//" + p;
    return IncludeTrailingChar(L"//" + p, L'/') + L"...";
}

std::wstring TSCSEngineP4::P4ItemSpec(const TSCSEngineItem& item) const {
    if (item.is_file) return L"//" + item.path;
    return IncludeTrailingChar(L"//" + item.path, L'/') + L"...";
}

// Replaces the local folder of the first fitting mapping by its depot folder. Neither has a
// trailing separator, so the rest brings its own: with "C:\work" mapped to "depot/db",
// "C:\work\a.sql" gives "depot/db/a.sql". An empty result means that no mapping covers the path.
std::wstring TSCSEngineP4::LocalToRepPath(const std::wstring& p) {
    for (const auto& [d, l] : fmapping)
        if (!l.empty() && StartsWithText(p, l)) return d + ToRepSeps(p.substr(l.size()));
    return L"";
}

std::wstring TSCSEngineP4::RepToLocalPath(const std::wstring& r) {
    for (const auto& [d, l] : fmapping)
        if (StartsWithText(r, d)) return l + ToLocalSeps(r.substr(d.size()));
    return L"";
}

void TSCSEngineP4::Lines(const TSCSEngineItems& items, std::vector<TScsCmd>& cmds,
                         const std::vector<std::wstring>& verb, int mode) {
    BuildItemCommands(items, cmds, verb, mode);
}

// Builds the form that "submit -i" reads. Field names start in the first column and their content
// is indented by a tab, so a message line such as "Files:" is taken as text and not as a field.
// The encoding must match the "-C utf8" option, which is why the caller passes isUtf8.
std::string TSCSEngineP4::ChangeSpec(const std::wstring& msg, const std::vector<std::wstring>& depotFiles, bool utf8) {
    std::wstring desc;
    for (const auto& line : SplitStr(TrimRightStr(msg), L"\n")) {
        std::wstring l = line;
        // Messages may come with CRLF line ends; the CR is dropped because a full CRLF is added to
        // each line below.
        if (!l.empty() && l.back() == L'\r') l.pop_back();
        desc += L"\t" + l + L"\r\n";
    }
    if (desc.empty()) desc = L"\t\r\n";
    std::wstring spec = L"Change:\tnew\r\nDescription:\r\n" + desc + L"\r\nFiles:";
    for (const auto& f : depotFiles) spec += L"\r\n\t" + f;
    return utf8 ? EncodeUtf8(spec) : AnsiEncode(spec);
}

void TSCSEngineP4::ConnectEngine(const std::wstring& login, const std::wstring& password) {
    // A client name marks the engine as connected, so the failing paths below clear it again;
    // otherwise a second attempt would return here without a mapping.
    if (!client.empty()) return;
    user = login;
    PWaitForm wait = ScsUi().ShowWaitForm(L"Connecting to depot...");
    glob_opt.clear();
    if (!login.empty()) glob_opt.insert(glob_opt.end(), {L"-u", login});
    int code = 0;
    if (!password.empty()) {
        // The password goes through standard input and not as an argument, so it does not appear
        // in the command line.
        const std::string pw = AnsiEncode(password) + "\n";
        std::wstring out = ConnectRun({L"login", L"-a"}, code, &pw);
        // A server in Unicode mode turns down clients without a character set. The option is then
        // added for all later commands, and the login is repeated with the password in UTF-8.
        if (StartsWithText(out, L"Unicode server")) {
            glob_opt.insert(glob_opt.end(), {L"-C", L"utf8"});
            isUtf8 = true;
            const std::string pw8 = EncodeUtf8(password) + "\n";
            out = ConnectRun({L"login", L"-a"}, code, &pw8);
        }
        if (code == 1) throw std::runtime_error(EncodeUtf8(out.empty() ? L"Connection failed." : out));
    }
    if (!url.empty()) glob_opt.insert(glob_opt.end(), {L"-p", url});
    std::wstring list = ConnectRun({L"clients", L"-t"}, code, nullptr);
    // Without a password there was no login to reveal a Unicode server, so the refusal shows up
    // here instead and is handled the same way. The isUtf8 test keeps the option from being added
    // twice.
    if (!isUtf8 && code == 1 && ContainsText(list, L"P4CHARSET")) {
        glob_opt.insert(glob_opt.end(), {L"-C", L"utf8"});
        isUtf8 = true;
        list = ConnectRun({L"clients", L"-t"}, code, nullptr);
    }
    if (code == 1) throw std::runtime_error(EncodeUtf8(list.empty() ? L"Connection failed." : list));
    const auto found = p4out::ParseClients(list, wsp_dir);
    if (found.size() == 1) {
        client = found[0].ClientName;
    } else if (found.size() > 1) {
        // The wait window is hidden while the user chooses; an empty choice cancels the
        // connection.
        if (wait) wait->Hide();
        client = ScsUi().PickP4Client(found);
        if (client.empty()) throw EAbort();
        if (wait) wait->Show();
    } else {
        // No client has its root here, so one is created and named after the workspace folder,
        // with "Client_" in front of a leading digit: "2024" becomes "Client_2024".
        std::wstring base = ExtractItemName(ExcludeTrailingSlash(wsp_dir));
        if (base.empty()) base = L"workspace";
        if (base[0] >= L'0' && base[0] <= L'9') base = L"Client_" + base;
        client = base;
        // Takes the first free name: "work", then "work1", "work2" and so on. The blank after the
        // name keeps an existing "work1" from counting as "work".
        for (int n = 1; ContainsText(list, L"Client " + client + L" "); ++n) client = base + std::to_wstring(n);
        std::wstring spec = L"Client: " + client + L"\r\nRoot: " + ExcludeTrailingSlash(wsp_dir);
        if (!login.empty()) spec += L"\r\nOwner: " + login;
        spec += L"\r\nView:\r\n  //" + IncludeTrailingChar(proj_path, L'/') + L"... //" + client + L"/...";
        const std::string bytes = isUtf8 ? EncodeUtf8(spec) : AnsiEncode(spec);
        const std::wstring out = ConnectRun({L"client", L"-i"}, code, &bytes);
        Trace(L"Perforce: create client " + client + L" for project path " + proj_path + L" at " + wsp_dir, 1);
        if (code != 0) {
            const std::wstring c = client;
            client.clear();
            throw std::runtime_error(EncodeUtf8(L"Failed to create new client definition. Error: " + out +
                                                L"\r\nIn required, use Perforce tools to create new workspace in " +
                                                ExcludeTrailingSlash(wsp_dir) + L"."));
        }
        // Tells ExportFolder that this client was made by the connection and may be deleted
        // afterwards.
        createdClient = true;
    }
    // The view is read back from the server even for a client just created, so the mapping is what
    // Perforce has stored.
    const std::wstring spec = ConnectRun({L"client", L"-o", client}, code, nullptr);
    fmapping = p4out::ParseView(spec, client, wsp_dir);
    if (fmapping.empty()) {
        const std::wstring c = client;
        client.clear();
        throw std::runtime_error(EncodeUtf8(L"There is no view mapping in client \"" + c + L"\" definition."));
    }
    // The project root must lie within a mapped depot folder, or it has no local path. If it does
    // not, the first mapped folder takes its place and the host is told.
    if (RepToLocalPath(proj_path).empty()) {
        wait.reset();
        ScsUi().Warning(L"Project root \"" + proj_path +
                        L"\" is outside client view. Selected default project root: \"" + fmapping[0].first +
                        L"\".\r\nYou may change it using \"Set Database Project Root\" repository "
                        L"command.");
        proj_path = fmapping[0].first;
        if (FHost) FHost->HostSetProjectRoot(proj_path);
    }
    // Added last, since the commands above had to run before a client was chosen; from here on
    // MakeCmd names it in each command.
    glob_opt.insert(glob_opt.end(), {L"-c", client});
}

// Listing goes down through all subfolders, whatever the recursive argument says. If a mapping
// contains repPath, one command for repPath is enough. If mappings lie below it, each gets its
// own: for "depot/db" with "depot/db/a" and "depot/db/b" mapped, two commands run. The option "-e"
// leaves out deleted files.
bool TSCSEngineP4::ListItems(const std::wstring& repPath, bool, ISCSEngineEvents* events, TSCSEngineItems& items) {
    std::vector<TScsCmd> cmds;
    for (const auto& [d, l] : fmapping) {
        if (IsSubPath(d, repPath)) {
            cmds.push_back(MakeCmd({L"files", L"-e", L"//" + IncludeTrailingChar(repPath, L'/') + L"..."}));
            break;
        }
        if (IsSubPath(repPath, d))
            cmds.push_back(MakeCmd({L"files", L"-e", L"//" + IncludeTrailingChar(d, L'/') + L"..."}));
    }
    if (cmds.empty()) return false;
    return Run(*this, Tp4ListItem(events, std::move(cmds), items, L"//" + IncludeTrailingChar(repPath, L'/')));
}

bool TSCSEngineP4::Checkout(const TSCSEngineItem& item, bool, ISCSEngineEvents* events) {
    return Run(*this, Tp4Thread(events, MakeCmd({L"edit", P4ItemSpec(item)}), L""));
}

bool TSCSEngineP4::GetLatest(const TSCSEngineItem& item, bool, ISCSEngineEvents* events) {
    // The server remembers what the workspace has, so a plain sync would skip a file deleted
    // locally; "-f" fetches it again. When the path exists, "-s" is used instead, which does not
    // overwrite content changed outside Perforce.
    const bool exists = PathExists(GetItemLocalPath(item.path, false));
    return Run(*this, Tp4Thread(events, MakeCmd({L"sync", exists ? L"-s" : L"-f", P4ItemSpec(item)}), L""));
}

bool TSCSEngineP4::DownloadFirstFoundItem(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> edits;
    std::vector<std::wstring> locals;
    for (int i = 0; i < items.GetCount(); ++i) {
        const TSCSEngineItem& it = *items.GetItem(i);
        // The result is ignored on purpose: candidates may be absent from the depot, and the edit
        // command run later decides which one is taken.
        GetLatest(it, false, events);
        edits.push_back(MakeCmd({L"edit", P4ItemSpec(it)}));
        locals.push_back(GetItemLocalPath(it.path, false));
    }
    if (edits.empty()) return false;
    return Run(*this, Tp4DownloadFirstFoundItem(events, std::move(edits), std::move(locals)));
}

// Perforce locks only opened files, so the edit commands must stand before the lock commands.
bool TSCSEngineP4::Lock(TSCSEngineItems& items, const std::wstring&, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    Lines(items, cmds, {L"edit"}, 2);
    Lines(items, cmds, {L"lock"}, 2);
    return !cmds.empty() && Run(*this, Tp4Thread(events, std::move(cmds), L""));
}

bool TSCSEngineP4::Unlock(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    Lines(items, cmds, {L"unlock"}, 2);
    return !cmds.empty() && Run(*this, Tp4Thread(events, std::move(cmds), L""));
}

bool TSCSEngineP4::LoadHistory(const std::wstring& repPath, ISCSEngineEvents* events, TSCSHistoryItems& history) {
    return Run(*this, Tp4ViewHistory(events, MakeCmd({L"filelog", L"-t", RepPathArg(repPath)}), history));
}

// Returns true even when a command fails; the errors reach the caller through the event sink.
bool TSCSEngineP4::GetPendingChanges(TSCSEngineItems& items, ISCSEngineEvents* events, TSCSStatusItems& statuses,
                                     bool) {
    std::vector<TScsCmd> cmds;
    Lines(items, cmds, {L"fstat", L"-Ol"}, 2);
    // Taken between the two calls, this count tells the worker where the "fstat" output ends and
    // the "status" output begins.
    const size_t stat = cmds.size();
    Lines(items, cmds, {L"status"}, 2);
    Run(*this, Tp4ViewPendingChanges(events, std::move(cmds), stat, statuses));
    return true;
}

// Prints the revision to a helper file beside the target and copies it over only on success, so a
// failed run leaves destFile as it was. The helper is deleted before the run, in case an old one
// is left, and again afterwards.
bool TSCSEngineP4::GetFileRevision(const std::wstring& repPath, const std::wstring& rev, const std::wstring& destFile,
                                   ISCSEngineEvents* events) {
    const std::wstring aside =
        IncludeTrailingDelim(ExtractFileDir(destFile)) + L"." + ExtractItemName(destFile) + L".qvprint";
    DeleteFileForce(aside);
    // A revision is a change number, as ParseFilelog stores it in revId, hence "@42" (the file as
    // of change 42) and not "#42", which would be the file's 42nd revision.
    const std::wstring at = rev.empty() || rev == L"-1" ? std::wstring(L"#head") : L"@" + rev;
    const bool ok = Run(*this, Tp4Thread(events, MakeCmd({L"print", L"-o", aside, L"//" + repPath + at}), L""));
    std::string bytes;
    const bool moved = ok && LoadFileBytes(aside, bytes) && WriteFileAside(destFile, bytes);
    DeleteFileForce(aside);
    return moved;
}

// This only opens the files for adding; they reach the depot when they are submitted.
bool TSCSEngineP4::Add(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    Lines(items, cmds, {L"add"}, 4);
    return !cmds.empty() && Run(*this, Tp4Thread(events, std::move(cmds), L""));
}

// "delete" only opens the files for deletion, so a submit for the same items follows, with "-"
// standing in for an empty message.
bool TSCSEngineP4::Delete(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    Lines(items, cmds, {L"delete"}, 2);
    Lines(items, cmds, {L"submit", L"-d", msg.empty() ? std::wstring(L"-") : msg}, 2);
    return !cmds.empty() && Run(*this, Tp4Thread(events, std::move(cmds), L""));
}

// Unlike in the methods that use P4ItemSpec, the items here carry local paths, which are
// translated to depot paths first. The change goes as a form through standard input, so one submit
// covers all files and the message keeps its line breaks.
bool TSCSEngineP4::Commit(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<std::wstring> files;
    for (int i = 0; i < items.GetCount(); ++i) {
        std::wstring arg = RepPathArg(FHost ? FHost->HostLocalToRepPath(items.GetItem(i)->path)
                                            : LocalToRepPath(items.GetItem(i)->path));
        files.push_back(arg);
    }
    const std::string spec = ChangeSpec(msg, files, isUtf8);
    Trace(L"Commit data:\r\n" + DecodeClientText(spec), 1);
    TScsCmd c = MakeCmd({L"submit", L"-i"});
    c.hasInput = true;
    c.input = spec;
    int code = 0;
    const std::wstring out = ExecSCSTool(c, code, 60000, L"", 1);
    Trace(L"Perforce command exec: " + MaskP(c.Text()), 1);
    // No worker is involved, so the sink, which may be null, is called here: the output is an
    // error for a non-zero code and progress otherwise.
    if (events) {
        if (code != 0)
            events->OnError(out, false);
        else if (!out.empty())
            events->OnProgress(0, 0, 0, out);
    }
    return code == 0;
}

// Perforce does not version folders, so only the local directory is made; it appears in the depot
// with its first submitted file. A path outside the view has no local place and gives false.
bool TSCSEngineP4::CreateFolder(const std::wstring& repPath, const std::wstring&, ISCSEngineEvents*) {
    const std::wstring local = RepToLocalPath(repPath);
    return !local.empty() && (IsDir(local) || ForceDirs(local));
}

bool TSCSEngineP4::Cleanup(const std::wstring& localPath, ISCSEngineEvents* events) {
    const std::wstring rep = LocalToRepPath(localPath);
    const std::wstring spec = rep.empty() ? std::wstring(L"//...") : IncludeTrailingChar(L"//" + rep, L'/') + L"...";
    // A preview first: clean reverts edited files and deletes unversioned ones.
    Tp4Thread preview(events, MakeCmd({L"clean", L"-n", spec}), L"");
    if (!RunThread(preview)) return false;
    const std::wstring listed = TrimStr(preview.Output());
    // An empty preview means there is nothing to clean, so the user is not asked.
    if (listed.empty()) return true;
    if (ScsUi().Ask(L"Clean up will revert or delete these files in the workspace:\r\n\r\n" + LimitStr(listed, 2000) +
                        L"\r\n\r\nDo you want to continue?",
                    L"Quorvane - Question", scsmb::YesNo | scsmb::IconWarning) != scsmb::IdYes)
        return false;
    return Run(*this, Tp4Thread(events, MakeCmd({L"clean", spec}), L""));
}

// Reverting discards the changes of opened files; files changed without being opened are left
// alone, and Cleanup deals with those.
bool TSCSEngineP4::Revert(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    Lines(items, cmds, {L"revert"}, 2);
    return !cmds.empty() && Run(*this, Tp4Thread(events, std::move(cmds), L""));
}

bool TSCSEngineP4::RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) {
    return Run(*this, Tp4Thread(events, MakeCmd(arguments), L""));
}

// Exports by syncing through a second engine whose workspace is destDir, so the server's record of
// this engine's own workspace is not touched. Errors go to the event sink and a cancelled choice
// is silent; the result is true in each case.
bool TSCSEngineP4::ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) {
    try {
        TSCSEngineItem item;
        item.path = repPath;
        item.is_file = false;
        TSCSEngineP4 tmp(nullptr);
        tmp.Connect(exe, url, user, L"", IncludeTrailingDelim(destDir), repPath);
        tmp.GetLatest(item, true, events);
        // A client that already existed for destDir is kept; only one created for this export is
        // deleted.
        if (tmp.createdClient) {
            // "client -d name", with the temporary engine's other options.
            std::vector<std::wstring> opts;
            for (size_t i = 0; i < tmp.glob_opt.size(); ++i) {
                // Skips "-c" together with the name after it, so that the client about to be
                // deleted is not also the current one: "-u bob -p url -c exp" becomes "-u bob -p
                // url". MakeCmd cannot be used here, as it would put the pair back.
                if (tmp.glob_opt[i] == L"-c") {
                    ++i;
                    continue;
                }
                opts.push_back(tmp.glob_opt[i]);
            }
            TScsCmd del;
            del.args.push_back(exe);
            del.args.insert(del.args.end(), opts.begin(), opts.end());
            del.args.insert(del.args.end(), {L"client", L"-d", tmp.client});
            Tp4Thread t(events, del, L"");
            RunThread(t);
        }
    } catch (const EAbort&) {
        return true;
    } catch (const std::exception& e) {
        if (events) events->OnError(L"Exception: " + ExceptionText(e), false);
    }
    return true;
}

} // namespace qv
