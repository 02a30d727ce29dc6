/*
 * Turns the engine's operations into svn command lines, run by worker objects through RunThread
 * or, for short queries, directly by ExecSCSTool. The workers judge a run by its exit code and by
 * svn's English messages, then fill the caller's lists: list and log answers are read as XML,
 * status answers as fixed text columns. ConnectEngine has to come before operations that reach the
 * server, because it sets the login options and the password line they rely on. Commands that
 * touch only the working copy can be built by PlainCmd, which carries no login. Paths move between
 * repository form and local form on the way, with wsp_dir as the local root.
 */
#include "scs/ScsEngineSvn.h"

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "scs/ScsUi.h"
#include "scs/ScsUtils.h"

#include <pugixml.hpp>

namespace qv {

namespace {

// svn's own worker: the logged command line never shows a password (none is ever on it; what
// follows "--password" would be cut all the same), errors are read from svn's texts.
class TsvnThread : public TEngineThreadBase {
public:
    using TEngineThreadBase::TEngineThreadBase;

protected:
    void LogCommand(const TScsCmd& cmd) override {
        std::wstring line = cmd.Text();
        // The search also matches "--password-from-stdin", so with a login the logged line stops
        // there and the options after it do not appear in the log.
        const size_t p = line.find(L"--password");
        if (p != std::wstring::npos) line.resize(p);
        FLastCmd = line;
        Trace(L"SVN command exec: " + FLastCmd, 1);
    }
    bool CheckResult() override {
        // A cancelled run counts as failed but reports nothing, so the user sees no error for
        // their own cancel.
        if (Terminated()) return false;
        // Both signs are needed: FFailed can be set although the last command ended with code 0.
        if (FExitCode == 0 && !FFailed) return true;
        const std::wstring shortText = ShortErrorText(FOutput);
        Trace(L"SVN error: " + shortText, 1);
        struct TRule {
            const wchar_t* find;
            const wchar_t* text; // nullptr: the short text without "svn: "
            bool fatal;
        };
        // Tried from top to bottom against the whole output, and the first match wins, so a
        // narrower text has to stand above a broader one. The last field is handed to ReportError
        // as its fatal flag.
        static const TRule rules[] = {
            {L"Unable to open", nullptr, true},
            {L"authorization failed", L"SVN server authorization failed.", true},
            {L"Can't connect to host", L"Can't connect to host.", true},
            {L"Could not resolve hostname", L"Could not resolve hostname.", true},
            {L"Error resolving case", L"Could not resolve hostname.", true},
            {L"some targets don't exist",
             L"Invalid Repository Path. Please enter valid repository connection parameters and then try again.", true},
        };
        for (const TRule& r : rules)
            if (FOutput.find(r.find) != std::wstring::npos) {
                std::wstring text = r.text ? r.text : shortText;
                // If the short text is "svn: Unable to open X", the user reads "Unable to open X".
                if (!r.text) ReplaceAllStr(text, L"svn: ", L"");
                ReportError(text, r.fatal);
                return false;
            }
        // Reached when no rule matched. With empty output there is no text to show, so the exit
        // code is the only clue left; the error is not fatal here.
        ReportError(FOutput.empty() ? L"Unknown SVN error (code " + std::to_wstring(int(FExitCode)) + L")" : shortText,
                    false);
        return false;
    }
};

// A worker whose answer is an XML document with a root of a known name.
class TEngineThreadXML : public TsvnThread {
public:
    TEngineThreadXML(ISCSEngineEvents* cb, TScsCmd cmd, std::wstring root)
        : TsvnThread(cb, std::move(cmd), L""), FRootName(std::move(root)) {}

protected:
    void Execute() override {
        // Runs the command and its checks first; after a failure the output is an error text
        // rather than XML, and parsing it would hide the real error behind a second one.
        TsvnThread::Execute();
        if (!Success()) return;
        pugi::xml_document doc;
        // Parses the raw bytes rather than the decoded FOutput, since svn writes its XML as UTF-8.
        auto res = doc.load_buffer(FOutBytes.data(), FOutBytes.size(), pugi::parse_default, pugi::encoding_utf8);
        // Malformed XML leaves by an exception that carries the parser's reason and the full
        // output, while well-formed XML with the wrong root is reported as an ordinary error
        // below.
        if (!res) throw std::runtime_error(std::string(res.description()) + "\r\n\r\n" + EncodeUtf8(FOutput));
        pugi::xml_node root = doc.document_element();
        if (!root || DecodeUtf8(root.name()) != FRootName) {
            ReportError(L"SVN output corrupted.", false);
            return;
        }
        ParseXml(root);
    }
    // Called only after a successful run and with a root of the expected name, so an override need
    // not check either.
    virtual void ParseXml(pugi::xml_node root) = 0;
    std::wstring FRootName;
};

// A missing child or attribute gives an empty string here and in Attr, because pugixml's null
// nodes can be read without a test.
std::wstring Text(pugi::xml_node n, const char* child) { return DecodeUtf8(n.child(child).text().get()); }
std::wstring Attr(pugi::xml_node n, const char* name) { return DecodeUtf8(n.attribute(name).value()); }
// Takes the text only if the whole of it is a number: "12" gives 12, "12a" gives 0. Empty text
// makes stoll throw and gives 0 as well, which covers absent values such as the size of a folder.
int32_t IntOf(const std::wstring& s) {
    try {
        size_t used = 0;
        long long v = std::stoll(s, &used);
        return used == s.size() ? int32_t(v) : 0;
    } catch (...) {
        return 0;
    }
}

// Expects the "lists" root, whose first child is the one "list" element that holds the entries.
// New items are appended; what the caller already had in the list stays.
void FillList(pugi::xml_node root, TSCSEngineItems& items) {
    for (pugi::xml_node e : root.first_child().children("entry")) {
        const std::wstring name = Text(e, "name");
        if (EqualText(ExtractItemName(name), L"tags")) continue;
        TSCSEngineItem* it = items.AddItem();
        it->path = name;
        it->name = ExtractItemName(name);
        // svn writes a "lock" element only for a locked entry, so its presence alone is the
        // answer.
        it->is_locked = bool(e.child("lock"));
        it->is_file = Attr(e, "kind") == L"file";
        it->size = IntOf(Text(e, "size"));
        pugi::xml_node c = e.child("commit");
        it->author = Text(c, "author");
        it->revision = IntOf(Attr(c, "revision"));
        it->date = svnout::ParseDate(Text(c, "date"));
    }
}

// Appends one history item per "logentry", in the order svn printed them. The file lists come from
// the "paths" element, which svn writes only when log runs with -v, as LoadHistory does.
void FillLog(pugi::xml_node root, TSCSHistoryItems& history) {
    for (pugi::xml_node e : root.children("logentry")) {
        TSCSHistoryItem* h = history.AddItem();
        h->revision = IntOf(Attr(e, "revision"));
        h->revId = std::to_wstring(h->revision);
        h->comment = Text(e, "msg");
        h->author = Text(e, "author");
        h->date = svnout::ParseDate(Text(e, "date"));
        for (pugi::xml_node p : e.child("paths").children("path")) {
            const std::wstring a = Attr(p, "action");
            // An action letter outside A, D, M and R becomes os_ign, so the path is still listed.
            const TSCSObjectStatus action = a == L"A"   ? os_add
                                            : a == L"D" ? os_del
                                            : a == L"M" ? os_mod
                                            : a == L"R" ? os_repl
                                                        : os_ign;
            h->AddFile(DecodeUtf8(p.text().get()), action);
        }
    }
}

// Keeps a reference to the caller's list, which therefore has to outlive the run; the same goes
// for the two workers after it.
class TsvnListItem final : public TEngineThreadXML {
public:
    TsvnListItem(ISCSEngineEvents* cb, TScsCmd cmd, TSCSEngineItems& res)
        : TEngineThreadXML(cb, std::move(cmd), L"lists"), FRes(res) {}

private:
    void ParseXml(pugi::xml_node root) override { FillList(root, FRes); }
    TSCSEngineItems& FRes;
};

class TsvnViewHistory final : public TEngineThreadXML {
public:
    TsvnViewHistory(ISCSEngineEvents* cb, TScsCmd cmd, TSCSHistoryItems& res)
        : TEngineThreadXML(cb, std::move(cmd), L"log"), FRes(res) {}

private:
    void ParseXml(pugi::xml_node root) override { FillLog(root, FRes); }
    TSCSHistoryItems& FRes;
};

// Runs several status commands in turn and collects their lines in one list. It replaces Execute
// because every command's output has to be parsed before the next one runs.
class TsvnViewPendingChanges final : public TsvnThread {
public:
    TsvnViewPendingChanges(ISCSEngineEvents* cb, std::vector<TScsCmd> cmds, TSCSStatusItems& res, std::wstring wsp)
        : TsvnThread(cb, std::move(cmds), L""), FRes(res), FWsp(std::move(wsp)) {}

private:
    void Execute() override {
        for (const auto& cmd : FCommands) {
            if (Terminated()) break;
            RunCmd(cmd);
            if (!CheckResult()) {
                // Marks the whole run as failed and skips the remaining commands; statuses read
                // from earlier commands stay in the list.
                FFailed = true;
                break;
            }
            svnout::ParseStatus(FOutput, FWsp, FRes);
        }
    }
    TSCSStatusItems& FRes;
    std::wstring FWsp;
};

// Tries each candidate path until one exists in the repository, brings it into the workspace and
// leaves its local file as the output.
class TsvnDownloadFirstFoundItem final : public TsvnThread {
public:
    TsvnDownloadFirstFoundItem(ISCSEngineEvents* cb, TSCSEngineSVN& eng, std::wstring name,
                               std::vector<std::wstring> paths)
        : TsvnThread(cb, std::vector<TScsCmd>{}, L""), FEng(eng), FName(std::move(name)), FPaths(std::move(paths)) {}

private:
    // For steps whose failure ends the search: CheckResult has already reported the error when
    // this returns false.
    bool RunOne(const std::vector<std::wstring>& args) {
        RunCmd(FEng.MakeCmd(args));
        return CheckResult();
    }
    void Execute() override {
        const std::wstring repUrl = FEng.UrlSlash();
        for (const auto& cand : FPaths) {
            if (Terminated()) return;
            // Cuts the file name out of the candidate to get its folder: "src/a/File.txt" with the
            // name "File.txt" gives "src/a/". The trailing slash must stay, since the name is
            // later appended directly to repDir and localDir.
            std::wstring rel = cand;
            const size_t at = rel.find(FName);
            if (at != std::wstring::npos) rel.erase(at, FName.size());
            const std::wstring repDir = repUrl + rel;
            const std::wstring localDir = FEng.wsp_dir + ToLocalSeps(rel);
            const std::wstring localFile = localDir + FName;
            // Asks through RunCmd without CheckResult, because a missing candidate is an expected
            // answer here and must not be reported as an error.
            RunCmd(FEng.MakeCmd({L"info", repDir + FName}));
            if (FOutput.find(L"Repository Root:") == std::wstring::npos) {
                // Only a path the repository lacks sends the search on; a repository that does
                // not answer (gone, the network, a login) ends it with what the client said.
                if (FOutput.find(L"W170000") != std::wstring::npos || FOutput.find(L"E170000") != std::wstring::npos ||
                    FOutput.find(L"non-existent") != std::wstring::npos)
                    continue;
                // The short text has to be taken before FOutput is cleared. The clearing itself
                // matters because this worker's output is read as a file path, and svn's error
                // text must not pass for one.
                const std::wstring said = ShortErrorText(FOutput);
                FOutput.clear();
                FExitCode = 1;
                ReportError(L"Can not read " + repDir + FName + L" from the repository: " + said, false);
                return;
            }
            // CheckResult fails on a set FFailed even with exit code 0, so the flag is cleared
            // before each further step; otherwise an earlier query would spoil a later success.
            FFailed = false;
            RunCmd(FEng.MakeCmd({L"info", ExcludeTrailingSlash(localDir)}));
            if (ContainsText(FOutput, L"is not a working copy")) {
                FFailed = false;
                // Depth "empty" makes the folder a working copy without fetching its content, so
                // the update below brings in just the one wanted file.
                if (!RunOne({L"co", repDir, ExcludeTrailingSlash(localDir), L"--depth", L"empty"})) return;
            } else if (FOutput.find(L"was not found") != std::wstring::npos &&
                       FEng.CheckoutNearest(ExcludeTrailingSlash(localDir), nullptr)) {
                // CheckoutNearest fetched a folder above, so the file should have come along with
                // it; whether it did is checked on disk. The flag and code left by the info query
                // are reset, and an empty output tells that the file is not there.
                FFailed = false;
                FExitCode = 0;
                FOutput = IsFile(localFile) ? localFile : L"";
                return;
            }
            FFailed = false;
            // On success svn's text is replaced by the local path, which is the result the worker
            // hands back.
            if (RunOne({L"update", localDir + FName})) FOutput = localFile;
            return;
        }
        // No candidate exists in the repository, or there were none: the run ends with an empty
        // output and code 1.
        FOutput.clear();
        FExitCode = 1;
        ReportError(L"Can't find object: " + FName + L" in repository", false);
    }
    TSCSEngineSVN& FEng;
    std::wstring FName;
    std::vector<std::wstring> FPaths;
};

// Lets callers write the worker as a temporary. RunThread takes an lvalue, and the named parameter
// is one; the temporary lives until the whole call is over.
bool RunWorker(TSCSEngineSVN& e, TEngineThreadBase&& w) { return e.RunThread(w); }

} // namespace

// ---- output readers ---------------------------------------------------------------------

namespace svnout {

// Collects six groups of digits and skips whatever separates them, then turns UTC into local time.
// "2024-03-05T14:07:09.123456Z" gives 2024, 3, 5, 14, 7, 9 and 123 ms. Fewer than six groups, or
// values that are no valid date or time, give 0.
TDateTime ParseDate(const std::wstring& text) {
    int v[6] = {};
    size_t i = 0;
    int k = 0;
    while (k < 6) {
        while (i < text.size() && !(text[i] >= L'0' && text[i] <= L'9')) ++i;
        if (i >= text.size()) return 0;
        long n = 0;
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') n = n * 10 + (text[i++] - L'0');
        v[k++] = int(n);
    }
    int ms = 0;
    if (i < text.size() && (text[i] == L'.' || text[i] == L',')) {
        ++i;
        // Reads at most three digits of the fraction and pads a shorter one: ".5" is read as 5 and
        // becomes 500 ms, while ".123456" stops at 123.
        int digits = 0;
        while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && digits < 3) {
            ms = ms * 10 + (text[i++] - L'0');
            ++digits;
        }
        while (digits++ < 3) ms *= 10;
    }
    try {
        const TDateTime utc = EncodeDate(v[0], v[1], v[2]) + EncodeTime(v[3], v[4], v[5], ms);
        return UtcToLocal(utc);
    } catch (...) {
        return 0;
    }
}

// Reads a list answer from bytes alone, without running svn. It returns false and sets error only
// for malformed XML; unlike the worker it does not check the root's name, and a document with no
// entries counts as success.
bool ParseList(const std::string& xmlBytes, TSCSEngineItems& items, std::wstring& error) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xmlBytes.data(), xmlBytes.size(), pugi::parse_default, pugi::encoding_utf8)) {
        error = L"SVN output corrupted.";
        return false;
    }
    FillList(doc.document_element(), items);
    return true;
}

bool ParseLog(const std::string& xmlBytes, TSCSHistoryItems& history, std::wstring& error) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xmlBytes.data(), xmlBytes.size(), pugi::parse_default, pugi::encoding_utf8)) {
        error = L"SVN output corrupted.";
        return false;
    }
    FillLog(doc.document_element(), history);
    return true;
}

// Reads the output of "status -u", where the path starts at the 22nd character after the state,
// revision and mark columns. Items are appended, so the outputs of several commands can go into
// one list.
void ParseStatus(const std::wstring& text, const std::wstring& wspDir, TSCSStatusItems& statuses) {
    const wchar_t* cur = text.c_str();
    while (*cur) {
        const std::wstring line = ReadLineW(cur);
        // A line this short, such as a blank one, ends the reading, and nothing after it is looked
        // at.
        if (line.size() <= 8) break;
        // svn's own lines between the targets' blocks.
        if (line.rfind(L"Status against revision", 0) == 0 || line.rfind(L"Performing status", 0) == 0) continue;
        // Too short to hold a path. The check also makes substr(21) and the reads of the 8th and
        // 9th characters below valid.
        if (line.size() < 22) continue;
        const std::wstring path = line.substr(21);
        if (EndsText(path, L".qvmd")) continue;
        TSCSStatusItem* st = statuses.AddItem();
        // The first column holds the local state. It is only a first answer: a "*" in the
        // out-of-date column replaces it afterwards, so a file both modified here and newer on the
        // server ends as os_old, not os_mod.
        switch (line[0]) {
            case L'A':
                st->status = os_add;
                break;
            case L'C':
                st->status = os_conf;
                break;
            case L'D':
                st->status = os_del;
                break;
            case L'I':
                st->status = os_ign;
                break;
            case L'M':
                st->status = os_mod;
                break;
            case L'R':
                st->status = os_repl;
                break;
            case L'?':
            case L'X':
                st->status = os_nonvers;
                break;
            case L'!':
                st->status = os_miss;
                break;
            default:
                st->status = os_none;
                break;
        }
        // The out-of-date column: the 8th character in the older layout, the 9th since the
        // tree-conflict column came.
        if (line[7] == L'*' || line[8] == L'*') st->status = os_old;
        // A path already below the workspace is kept, a relative one is put under it: with wspDir
        // "C:\w\", "src/a.txt" becomes "C:\w\src\a.txt". wspDir must end with a separator for
        // this.
        const std::wstring local = ToLocalSeps(path);
        st->path = StartsWithText(local, wspDir) ? local : wspDir + local;
    }
}

} // namespace svnout

// ---- the engine -------------------------------------------------------------------------

std::wstring TSCSEngineSVN::RepPathArg(const std::wstring& repPath) {
    // An empty path and "." both mean the repository's root.
    if (repPath.empty() || repPath == L".") return ExcludeTrailingSlash(url);
    return UrlSlash() + repPath;
}

std::vector<std::wstring> TSCSEngineSVN::MessageArg(const std::wstring& msg) {
    // svn gets a blank message rather than no -m at all, since without one it would try to open an
    // editor.
    if (msg.empty()) return {L"-m", L" "};
    // One argument, whole; svn keeps only LF line ends in a log message.
    std::wstring m = msg;
    // Pairs go first, then lone CRs. In the other order "a\r\nb" would become "a\n\nb", with an
    // extra empty line.
    ReplaceAllStr(m, L"\r\n", L"\n");
    ReplaceChar(m, L'\r', L'\n');
    return {L"--encoding", L"UTF-8", L"-m", m};
}

// Just the program and the given arguments, without the login options: meant for commands that
// read or change only the working copy and never ask the server.
TScsCmd TSCSEngineSVN::PlainCmd(const std::vector<std::wstring>& args) const {
    TScsCmd c;
    c.args.push_back(exe);
    c.args.insert(c.args.end(), args.begin(), args.end());
    return c;
}

// Needs both a zero exit code and the absence of svn's message. An exception from the tool run
// passes through to the caller; IsVersioned turns it into false.
bool TSCSEngineSVN::IsWorkingCopy(const std::wstring& folder) {
    int code = 0;
    const std::wstring out = ExecSCSTool(PlainCmd({L"info", folder}), code, 60000, wsp_dir, 1);
    return code == 0 && !ContainsText(out, L"is not a working copy");
}

bool TSCSEngineSVN::IsVersioned(const std::wstring& localPath) {
    try {
        return IsWorkingCopy(localPath);
    } catch (...) {
        return false;
    }
}

void TSCSEngineSVN::ConnectEngine(const std::wstring& login, const std::wstring& password) {
    // Starts the options afresh, so a second connect does not pile up or keep an earlier login.
    // Non-interactive mode makes svn fail instead of waiting for an answer to a prompt.
    add_pars = {L"--non-interactive"};
    has_stdin_secret = false;
    stdin_secret.clear();
    if (!login.empty()) {
        // The password on standard input, and kept in no credential cache.
        add_pars.insert(add_pars.end(), {L"--username", login, L"--password-from-stdin", L"--no-auth-cache"});
        has_stdin_secret = true;
        // The line end closes the password line that svn reads from standard input.
        stdin_secret = EncodeUtf8(password) + "\n";
    }
    int code = 0;
    const std::wstring out = ExecSCSTool(MakeCmd({L"info", url}), code, 60000, L"", 1);
    // Stands outside the try block on purpose of control flow: a failed connection must reach the
    // caller, while trouble in the working copy check below is only reported.
    if (code == 1) throw std::runtime_error(EncodeUtf8(L"Failed connecting to " + url + L"\r\n" + out));
    try {
        const std::wstring wsp = ExcludeTrailingSlash(wsp_dir);
        if (!IsDir(wsp)) return;
        int c2 = 0;
        const std::wstring info = ExecSCSTool(PlainCmd({L"info", wsp}), c2, 60000, L"", 1);
        if (c2 != 0 || ContainsText(info, L"is not a working copy")) return;
        // The position counts from 1, with 0 for not found, hence the "at - 1" below. The leading
        // line feed ties the match to the start of a line.
        const size_t at = PosText(info, L"\nRepository Root: ", 1);
        if (at == 0) return;
        size_t start = at - 1 + std::wcslen(L"\nRepository Root: ");
        size_t end = info.find_first_of(L"\r\n", start);
        std::wstring root =
            ExcludeTrailingSlash(TrimStr(info.substr(start, end == std::wstring::npos ? end : end - start)));
        if (EqualText(root, ExcludeTrailingSlash(url))) return;
        const std::wstring q = L"\"";
        const std::wstring ask = L"Folder " + q + wsp + q + L" is working copy of repository " + q + root + q +
                                 L" which is not the same as " + q + url + q +
                                 L".\r\nDo you really want to create new working copy for " + url + L"?\r\n\r\n" +
                                 L"If you select " + q + L"Yes" + q + L" all files in " + q + wsp + q +
                                 L" will be deleted.\r\nOtherwise operations with working copy will not work properly.";
        // Any answer other than Yes leaves the folder as it is, and the connection stays usable.
        if (ScsUi().Ask(ask, L"Warning", scsmb::YesNo | scsmb::IconWarning) != scsmb::IdYes) return;
        // Removes the entries inside the workspace folder but keeps the folder itself.
        for (const TDirEntry& e : ListDir(wsp)) e.isDir ? DeleteTree(e.path) : DeleteFileForce(e.path);
    } catch (...) {
        // The connection stands; the check of the working copy's origin only failed: say so.
        ReportCaught(L"TSCSEngineSVN::ConnectEngine: the working copy's repository checked");
    }
}

bool TSCSEngineSVN::ListItems(const std::wstring& repPath, bool recursive, ISCSEngineEvents* events,
                              TSCSEngineItems& items) {
    std::vector<std::wstring> a{L"list", L"--xml"};
    if (recursive) a.push_back(L"-R");
    a.push_back(RepPathArg(repPath));
    return RunWorker(*this, TsvnListItem(events, MakeCmd(a), items));
}

// Walks up from localDir to the nearest folder that is a working copy and checks that one out
// recursively, which brings the missing folders below it. If "C:\w\a" is the nearest for
// "C:\w\a\b\c", all of "a" is fetched. True means that a checkout was started; its own result is
// not passed on.
bool TSCSEngineSVN::CheckoutNearest(const std::wstring& localDir, ISCSEngineEvents* events) {
    std::wstring p = ExcludeTrailingSlash(localDir);
    const std::wstring start = p;
    for (;;) {
        if (IsWorkingCopy(p)) {
            // The folder itself is already a working copy, so there is nothing to fetch from above
            // and the caller goes on with its normal command.
            if (p == start) return false;
            TSCSEngineItem folder;
            folder.path = ExcludeTrailingSlash(LocalToRepPath(IncludeTrailingDelim(p)));
            // Checkout calls back into this method only for a path that does not exist locally.
            // The folder found here does exist, so the two do not recurse without end.
            Checkout(folder, true, events);
            return true;
        }
        const std::wstring parent = ExtractFileDir(p);
        // At the top of a drive the parent is empty or the folder itself; without this test the
        // loop would not end.
        if (parent.empty() || parent == p) return false;
        const std::wstring parentD = IncludeTrailingDelim(parent);
        // Only folders of the workspace at or below the project path are searched.
        if (!StartsWithText(parentD, wsp_dir) || !IsSubPath(proj_path, ExcludeTrailingSlash(LocalToRepPath(parentD))))
            return false;
        p = parent;
    }
}

bool TSCSEngineSVN::Checkout(const TSCSEngineItem& item, bool recursive, ISCSEngineEvents* events) {
    std::wstring local = GetItemLocalPath(item.path, false);
    if (local.empty()) {
        if (events) events->OnError(L"Invalid item path \"" + item.path + L"\"", false);
        return false;
    }
    // A path not yet on disk may lie below folders that were never fetched, where an update has no
    // working copy to act in. Fetching from the nearest one above then replaces the command below.
    if (!PathExists(local)) {
        const std::wstring dir = item.is_file ? ExtractFileDir(local) : local;
        if (CheckoutNearest(dir, events)) return true;
    }
    if (item.is_file) return RunWorker(*this, TsvnThread(events, MakeCmd({L"update", local}), L"revision"));
    // A folder is checked out from its URL. With --force svn accepts files that already lie in the
    // target instead of stopping at them.
    std::vector<std::wstring> a{L"co", L"--force", RepPathArg(item.path), local};
    if (!recursive) a.push_back(L"--non-recursive");
    return RunWorker(*this, TsvnThread(events, MakeCmd(a), L"revision"));
}

bool TSCSEngineSVN::DownloadFirstFoundItem(TSCSEngineItems& items, ISCSEngineEvents* events) {
    if (items.GetCount() == 0) return false;
    std::vector<std::wstring> paths;
    for (int i = 0; i < items.GetCount(); ++i) paths.push_back(items.GetItem(i)->path);
    // The first item's name is used for the whole search, so the items are expected to be the same
    // file name in different folders.
    return RunWorker(*this, TsvnDownloadFirstFoundItem(events, *this, items.GetItem(0)->name, paths));
}

bool TSCSEngineSVN::Lock(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    std::vector<std::wstring> verb{L"lock"};
    for (auto& a : MessageArg(msg)) verb.push_back(a);
    BuildItemCommands(items, cmds, verb, 2);
    return !cmds.empty() && RunWorker(*this, TsvnThread(events, std::move(cmds), L"locked by"));
}

bool TSCSEngineSVN::Unlock(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    // With --force svn also breaks a lock that this working copy does not hold, another user's
    // included.
    BuildItemCommands(items, cmds, {L"unlock", L"--force"}, 2);
    return !cmds.empty() && RunWorker(*this, TsvnThread(events, std::move(cmds), L"unlocked"));
}

bool TSCSEngineSVN::LoadHistory(const std::wstring& repPath, ISCSEngineEvents* events, TSCSHistoryItems& history) {
    return RunWorker(*this, TsvnViewHistory(events, MakeCmd({L"log", L"-v", L"--xml", RepPathArg(repPath)}), history));
}

bool TSCSEngineSVN::GetPendingChanges(TSCSEngineItems& items, ISCSEngineEvents* events, TSCSStatusItems& statuses,
                                      bool) {
    std::vector<TScsCmd> cmds;
    // The -u option makes svn ask the server, which fills the out-of-date column ParseStatus looks
    // at. The last parameter has no name because the server is asked whatever the caller passes.
    BuildItemCommands(items, cmds, {L"status", L"-u"}, 1);
    if (cmds.empty()) return false;
    return RunWorker(*this, TsvnViewPendingChanges(events, std::move(cmds), statuses, wsp_dir));
}

bool TSCSEngineSVN::GetFileRevision(const std::wstring& repPath, const std::wstring& rev, const std::wstring& destFile,
                                    ISCSEngineEvents* events) {
    const std::wstring arg = RepPathArg(repPath);
    int code = 0;
    const std::wstring info = ExecSCSTool(MakeCmd({L"info", arg}), code, 60000, wsp_dir, 1);
    if (code != 0) {
        ScsUi().Error(L"Can not connect to path: " + arg);
        return false;
    }
    std::wstring kind;
    // Only the first "Node Kind:" line counts. The kind is checked because a folder would be
    // exported as a tree, while the steps below handle one file.
    for (const auto& line : SplitStr(info, L"\n"))
        if (line.find(L"Node Kind:") != std::wstring::npos) {
            kind = line;
            break;
        }
    if (kind.empty()) {
        ScsUi().Error(L"Can not find information about path: " + arg);
        return false;
    }
    if (kind.find(L"directory") != std::wstring::npos) {
        ScsUi().Error(L"Can not export directory, only files enabled for export");
        return false;
    }
    // svn writes the revision beside the destination first, so a killed run leaves the old file.
    const std::wstring aside =
        IncludeTrailingDelim(ExtractFileDir(destFile)) + L"." + ExtractItemName(destFile) + L".qvexport";
    // Clears what an interrupted earlier run may have left. For "C:\out\a.txt" the side file is
    // "C:\out\.a.txt.qvexport".
    DeleteFileForce(aside);
    // An empty revision and "-1" both stand for the newest one.
    const std::wstring r = rev.empty() || rev == L"-1" ? L"HEAD" : rev;
    const bool ok = RunWorker(
        *this, TsvnThread(events, MakeCmd({L"export", L"--force", L"-r" + r, arg, aside}), L"Export complete"));
    if (!ok) {
        DeleteFileForce(aside);
        return false;
    }
    std::string bytes;
    if (!LoadFileBytes(aside, bytes) || !WriteFileAside(destFile, bytes)) {
        DeleteFileForce(aside);
        if (events) events->OnError(L"Can't save file " + destFile, false);
        return false;
    }
    DeleteFileForce(aside);
    return true;
}

bool TSCSEngineSVN::Add(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    // Adding a folder does not pull in its content; files below it have to be in the list
    // themselves.
    BuildItemCommands(items, cmds, {L"add", L"--non-recursive"}, 0);
    return !cmds.empty() && RunWorker(*this, TsvnThread(events, std::move(cmds), L""));
}

// Splits the items by whether they exist on disk. Those present are deleted in the working copy
// and then committed; the others are deleted straight in the repository, where svn takes the
// message with the delete and needs no commit.
bool TSCSEngineSVN::Delete(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    TSCSEngineItems present, missing;
    // Goes from the end because Extract takes the item out, and the lower indexes stay valid. The
    // caller's list is empty afterwards, including items that have no local path.
    for (int i = items.Last(); i >= 0; --i) {
        auto it = items.Extract(i);
        const std::wstring local = GetItemLocalPath(it->path, false);
        if (local.empty()) continue;
        (PathExists(local) ? present : missing).Add(std::move(it));
    }
    std::vector<TScsCmd> cmds;
    BuildItemCommands(present, cmds, {L"delete", L"--force"}, 1);
    std::vector<std::wstring> commit{L"commit"};
    for (auto& a : MessageArg(msg)) commit.push_back(a);
    // Must follow the delete command, which on local paths only schedules the removal.
    BuildItemCommands(present, cmds, commit, 1);
    std::vector<std::wstring> byUrl{L"delete"};
    for (auto& a : MessageArg(msg)) byUrl.push_back(a);
    BuildItemCommands(missing, cmds, byUrl, 2);
    return !cmds.empty() && RunWorker(*this, TsvnThread(events, std::move(cmds), L""));
}

bool TSCSEngineSVN::Commit(TSCSEngineItems& items, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    std::vector<std::wstring> verb{L"commit"};
    for (auto& a : MessageArg(msg)) verb.push_back(a);
    BuildItemCommands(items, cmds, verb, 0);
    return !cmds.empty() && RunWorker(*this, TsvnThread(events, std::move(cmds), L"~not found"));
}

bool TSCSEngineSVN::CreateFolder(const std::wstring& repPath, const std::wstring& msg, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    // On a local path mkdir only creates and schedules the folder, so a commit has to follow as
    // the second command.
    cmds.push_back(MakeCmd({L"mkdir", L"--parents", GetItemLocalPath(repPath, false)}));
    std::vector<std::wstring> commit{L"commit"};
    for (auto& a : MessageArg(msg)) commit.push_back(a);
    commit.push_back(ToLocalSeps(repPath));
    cmds.push_back(MakeCmd(commit));
    return RunWorker(*this, TsvnThread(events, std::move(cmds), L""));
}

bool TSCSEngineSVN::Cleanup(const std::wstring& localPath, ISCSEngineEvents* events) {
    // Works on the local copy alone, so the plain command without login is enough.
    return RunWorker(*this, TsvnThread(events, PlainCmd({L"cleanup", localPath}), L""));
}

bool TSCSEngineSVN::Revert(TSCSEngineItems& items, ISCSEngineEvents* events) {
    std::vector<TScsCmd> cmds;
    BuildItemCommands(items, cmds, {L"revert"}, 1);
    return !cmds.empty() && RunWorker(*this, TsvnThread(events, std::move(cmds), L""));
}

bool TSCSEngineSVN::RunCommand(const std::vector<std::wstring>& arguments, ISCSEngineEvents* events) {
    return RunWorker(*this, TsvnThread(events, MakeCmd(arguments), L""));
}

bool TSCSEngineSVN::ExportFolder(const std::wstring& destDir, const std::wstring& repPath, ISCSEngineEvents* events) {
    // The credentials go with it: exporting from a server that asks for them must not fail.
    return RunWorker(
        *this,
        TsvnThread(events, MakeCmd({L"export", L"--force", repPath.empty() ? url : UrlSlash() + repPath, destDir}),
                   L""));
}

} // namespace qv
