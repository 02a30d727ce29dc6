/*
 * Runs one SQL script on a list of saved connections and reports the outcome as a result code and,
 * if asked, by mail. ExecScriptTask loads the script, settles the output files and connects the
 * names one by one; ExecScriptOnConnection then runs the script, on the calling thread or on one
 * made by StartExecThread. TFileShowHost collects a run's messages and grids as text, which is
 * written in one block when the script ends. The runs share a TRun, so their threads are joined
 * before the result is worked out and the mail is sent.
 */
#include "api/ScriptTask.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "db/DbUnit.h"
#include "db/TableData.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/TableShow.h"
#include "foundation/CmdErrors.h"
#include "foundation/Errors.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// Just the single letter counts: "Yes" is taken as no.
bool IsYes(const std::wstring& v) { return v.size() == 1 && (v[0] == L'Y' || v[0] == L'y'); }

// The whole text has to be a number: "25x" stops after 2 of 3 characters and gives the fallback,
// as do an empty or an overflowing text, for which stoi throws.
int Number(const std::wstring& v, int fallback) {
    try {
        size_t used = 0;
        const int n = std::stoi(v, &used);
        return used == v.size() ? n : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

// The display of one connection's run without windows: every message and every result set
// becomes lines of text, each prefixed with the connection's quoted caption.
class TFileShowHost final : public ITableShowHost {
public:
    // The prefix has to be set before the script runs, because Add puts it in front of a line at
    // the moment the line arrives.
    std::wstring prefix, text;

    void Begin(TTableShow&, bool) override {}
    bool SyncShow(TTableShow&) override { return false; }
    int Reconnect(TTableShow&, TDBManager&) override { return 0; }
    void EnableTimer(TTableShow&) override {}
    bool ShowMessage(TTableShow&, const TTableShowMsg& m, bool) override {
        if (m.errMsg.empty()) return true; // "clear the pane" and blank rows: nothing for a file
        if (m.iconId != -1 && (unsigned(m.iconId) >> 16) != 0) return true; // progress is for a screen
        const int line = m.errLine < -99 ? -m.errLine - 100 : m.errLine;
        std::wstring kind = m.iconId == 0 ? L"Error" : m.iconId == 1 ? L"Warning" : L"";
        if (!kind.empty() && line >= 0) kind += L" (line " + std::to_wstring(line + 1) + L")";
        Add(kind.empty() ? m.errMsg : kind + L": " + m.errMsg);
        return true;
    }
    bool ShowTable(TTableShow&, TTableShowTbl& t) override {
        if (t.td) {
            // The grid is cut at its CR LFs so that every row gets the connection's prefix; a last
            // row without an ending runs to the end of the text.
            const std::wstring grid = t.td->GetAsTable(true, true);
            size_t b = 0;
            while (b < grid.size()) {
                size_t e = grid.find(L"\r\n", b);
                if (e == std::wstring::npos) e = grid.size();
                Add(grid.substr(b, e - b));
                b = e + 2;
            }
        }
        return true;
    }
    void ShowLast(TTableShow&) override {}
    void End(TTableShow&, int) override {}

private:
    void Add(const std::wstring& line) { text += prefix + line + L"\r\n"; }
};

// ExecScriptOnConnection casts the host back to TFileShowHost, so this factory has to go on making
// that type.
std::unique_ptr<ITableShowHost> MakeFileHost(TTableShow&) { return std::make_unique<TFileShowHost>(); }

// What the runs of one task share: the script (read only), the single file and its lock, the
// attachments and their lock.
struct TRun {
    std::wstring script;
    int outf = 0;
    std::wstring folder, singleFile;
    // Guards the single file and the attachments list alike, since parallel runs append to both.
    std::mutex fileLock;
    std::vector<std::wstring> attachments;
    // Atomic because the runs' threads set it without taking fileLock.
    std::atomic<bool> errors{false};
    TDateTime at = 0;
    // Points at the caller's environment, which outlives the runs because ExecScriptTask joins
    // them before it returns.
    const TScriptTaskEnv* env = nullptr;
};

// Called with fileLock held, so no other run of the task can write between the test for an empty
// file and the append.
bool AppendUtf8(const std::wstring& file, const std::wstring& text) {
    std::string bytes;
    std::ifstream probe(std::filesystem::path(file), std::ios::binary | std::ios::ate);
    if (!probe || probe.tellg() == 0) bytes = "\xEF\xBB\xBF"; // a new file starts with its byte-order mark
    probe.close();
    bytes += EncodeUtf8(text);
    return SysSeams().appendToFile(file, bytes);
}

// Runs the script on dbm (owned, disconnected and freed here); true when no statement failed.
bool ExecScriptOnConnection(TRun& run, std::unique_ptr<TDBManager> dbm, const std::wstring& caption) {
    // The file is this display's screen.
    auto ts = TTableShow::ShowBegin(nullptr, true, nullptr, true, {}, {}, &MakeFileHost);
    auto* host = static_cast<TFileShowHost*>(ts->Host());
    host->prefix = L"\"" + caption + L"\": ";
    TExecMsgArr msgs;
    ExecuteSqlText(run.script, 0, nullptr, {}, *dbm, msgs, ts.get(), nullptr, 0);
    ts->ShowEnd(true);
    const bool failed = ts->isErrors.load();
    // The lock is taken after the script has ended, so parallel scripts don't wait for each other,
    // and each connection's block stays in one piece in a shared file. A file that cannot be
    // written is reported, but does not count as a failed statement.
    if (run.outf > 0) {
        const std::wstring text =
            ScriptOutputHeader(caption, SysSeams().dateTimeText(SysSeams().nowLocal())) + host->text + L"\r\n";
        std::lock_guard<std::mutex> g(run.fileLock);
        if (run.outf == 1) {
            if (!AppendUtf8(run.singleFile, text))
                run.env->output.err(L"The output file \"" + run.singleFile + L"\" cannot be written.");
        } else {
            const std::wstring file = ScriptOutputName(run.folder, caption, run.at);
            if (AppendUtf8(file, text))
                run.attachments.push_back(file);
            else
                run.env->output.err(L"The output file \"" + file + L"\" cannot be written.");
        }
    }
    // The display goes before the connection it showed is closed; its text and error flag have
    // been read by now.
    ts.reset();
    dbm->Disconnect();
    if (failed) run.errors = true;
    return !failed;
}

// The connection's run on a thread of its own; a thread that cannot be made is said, and that
// connection does not run.
void StartExecThread(std::vector<std::thread>& threads, TRun& run, std::unique_ptr<TDBManager> dbm,
                     const std::wstring& name) {
    try {
        // The manager moves into the thread's function, hence the mutable lambda, and the name is
        // copied because the caller's loop goes on. TRun is held by reference, so the thread has
        // to be joined before the task's TRun goes away.
        threads.emplace_back([&run, name, m = std::move(dbm)]() mutable {
            GuardBoundary([&] { return L"ExecThread " + name; },
                          [&] {
                              if (run.env->threadStart) run.env->threadStart();
                              ExecScriptOnConnection(run, std::move(m), name);
                          });
        });
    } catch (const std::system_error& e) {
        run.env->output.err(L"ExecThread: " + ExceptionText(e));
        // Counts as an error although no statement ran, so the task cannot end with 0.
        run.errors = true;
    }
}

// The result mail, as "mailmode" asks; a mail that cannot be sent makes the result 22.
void SendTaskMail(const TCmdText& cmd, const std::wstring& scriptName, const TRun& run, int& result) {
    const int mailMode = Number(cmd.Param(L"mailmode"), 0);
    // With mode 1 a result of 24 is mailed and a result of 0 is not; mode 0, also taken for a
    // missing or unreadable number, mails both.
    if (cmd.Param(L"mailto").empty() || (mailMode != 0 && result == 0)) return;
    std::vector<std::wstring> files;
    // The single file is missing when no connection ran or its writing failed, so it is looked for
    // first; the list for mode 2 holds just files that were written.
    if (run.outf == 1 && !run.singleFile.empty() && std::filesystem::exists(std::filesystem::path(run.singleFile)))
        files.push_back(run.singleFile);
    else if (run.outf == 2)
        files = run.attachments;
    const TMailResult sent = SendMail(ScriptTaskServer(cmd), ScriptTaskMessage(cmd, scriptName, result, files));
    if (!sent.ok) {
        run.env->output.err(sent.error);
        // Replaces the earlier result, even a failure; the mail itself was composed with that
        // earlier one.
        result = 22;
    }
}

// The extension is sought in the file name alone, so dots in folder names don't matter:
// "jobs.d/a.b.sql" gives "a.b", and ".sql" stays whole.
std::wstring BaseName(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring n = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = n.rfind(L'.');
    return dot == std::wstring::npos || dot == 0 ? n : n.substr(0, dot);
}

#ifdef _WIN32
constexpr wchar_t kPathSep = L'\\';
#else
constexpr wchar_t kPathSep = L'/';
#endif

} // namespace

// A quote switches the quoted state and is itself dropped: A;"B;C";;D gives A, B;C and D. A quote
// left open runs to the end of the text.
std::vector<std::wstring> SplitConnNames(const std::wstring& conn) {
    std::vector<std::wstring> names;
    std::wstring cur;
    bool quoted = false;
    for (wchar_t c : conn) {
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L';' && !quoted) {
            if (!cur.empty()) names.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) names.push_back(cur);
    return names;
}

// No separator is inserted, so folder has to end with one; ExecScriptTask sees to that.
std::wstring ScriptOutputName(const std::wstring& folder, const std::wstring& base, TDateTime at) {
    return folder + ValidFileName(base) + FormatDateTimeText(at, L" dd-MMM-yyyy HH-mm-ss") + L".txt";
}

// The slashes at both ends make the frame a SQL block comment, with 80 characters in its first and
// last line.
std::wstring ScriptOutputHeader(const std::wstring& caption, const std::wstring& dateTimeText) {
    const std::wstring stars(79, L'*');
    return L"/" + stars + L"\r\n*\r\n* Server connection \"" + caption + L"\"\r\n* " + dateTimeText + L"\r\n*\r\n" +
           stars + L"/\r\n\r\n";
}

TMailMessage ScriptTaskMessage(const TCmdText& cmd, const std::wstring& scriptName, int result,
                               const std::vector<std::wstring>& attachments) {
    TMailMessage m;
    m.from = cmd.Param(L"mailfrom");
    m.to = cmd.Param(L"mailto");
    m.subject = L"Schedule Task " + scriptName;
    m.body = L"Schedule task \"" + scriptName + L"\"\r\nStatus: " +
             (result == 0 ? std::wstring(L"success") : GetCmdErrorText(result));
    m.attachments = attachments;
    return m;
}

TMailServer ScriptTaskServer(const TCmdText& cmd) {
    TMailServer s;
    s.host = cmd.Param(L"smtphost");
    s.port = Number(cmd.Param(L"smtpport"), 25);
    s.security = IsYes(cmd.Param(L"smtptls")) ? mtsTls : mtsAuto;
    s.auth = IsYes(cmd.Param(L"smtpauth"));
    // User and password stay empty unless "smtpauth" asks for a login; the stored password is read
    // through JobSecret.
    if (s.auth) {
        s.user = cmd.Param(L"smtpuser");
        s.password = JobSecret(cmd.Param(L"smtppsw"));
    }
    s.caFile = cmd.Param(L"smtpca");
    return s;
}

int ExecScriptTask(const TCmdText& cmd, const TScriptTaskEnv& env) {
    const TCmdOutput& o = env.output;
    const std::wstring scriptName = BaseName(cmd.MainValue());
    TRun run;
    run.env = &env;
    // Taken once, so all output files of a run carry the same time in their names, however long
    // the scripts take.
    run.at = env.now ? env.now() : SysSeams().nowLocal();
    int result = 0;
    // Checked before anything connects; the mail at the end still reports this result.
    if (!LoadFileText(cmd.MainValue(), run.script) || run.script.empty()) {
        result = 21;
    } else {
        // Out of range values go to the nearest mode: "5" acts as 2 and "-1" as 0.
        run.outf = std::clamp(Number(cmd.Param(L"outf"), 0), 0, 2);
        const std::wstring outdir = cmd.Param(L"outdir");
        run.folder = outdir.empty() ? env.appDir : outdir;
        if (!run.folder.empty() && run.folder.back() != L'\\' && run.folder.back() != L'/') run.folder += kPathSep;
        // A folder that cannot be created does not stop the run: the scripts still execute, and
        // each failed write is reported on its own.
        if (run.outf > 0 && !outdir.empty() && !SysSeams().forceDirs(run.folder))
            o.err(L"The output folder \"" + outdir + L"\" cannot be created.");
        if (run.outf == 1) run.singleFile = ScriptOutputName(run.folder, scriptName, run.at);
        const bool parallel = IsYes(cmd.Param(L"parex")), stopOnError = IsYes(cmd.Param(L"stopex"));
        const std::vector<std::wstring> names = SplitConnNames(cmd.Param(L"conn"));
        if (names.empty()) {
            result = 12;
        } else {
            bool missed = false, stopped = false;
            std::vector<std::thread> threads;
            for (const std::wstring& name : names) {
                std::unique_ptr<TDBManager> dbm;
                const int r = env.connect(name, dbm);
                // Only 12 is worded here, as the connector has already given its reason for 13.
                if (r == 12) o.err(L"Connection \"" + name + L"\" has not been found.");
                if (r != 0 || !dbm) {
                    // A connection that is missed does not keep the later ones from running, even
                    // with "stopex".
                    missed = true;
                    continue;
                }
                o.out(L"Connecting to \"" + name + L"\" ... OK");
                // Connecting stays on this thread even in a parallel run, so early scripts may
                // already be running while later names connect. "stopex" is looked at in the
                // serial branch alone.
                if (parallel) {
                    StartExecThread(threads, run, std::move(dbm), name);
                } else if (!ExecScriptOnConnection(run, std::move(dbm), name) && stopOnError) {
                    stopped = true;
                    break;
                }
            }
            // Each run's thread is waited for in turn: the calling thread sleeps, it does not poll.
            for (std::thread& t : threads) t.join();
            // A missed connection outranks failed statements: if A has an error and B is not
            // found, the result is 13, not 24.
            if (missed)
                result = 13;
            else if (run.errors || stopped)
                result = kCmdScriptErrors;
        }
        if (result == 0) o.out(L"SQL Script has been successfully executed.");
    }
    // Comes after the joins, so the attachments list is complete and is read without the lock.
    SendTaskMail(cmd, scriptName, run, result);
    return result;
}

} // namespace qv
