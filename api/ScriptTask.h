// The command language's "ex" verb: one SQL script file run on one or more saved connections,
// one after the other or each on a thread of its own, each connection's messages and result
// sets written to text files (UTF-8), and the outcome mailed through the mail sender.
//
// Parameters (names ignore case): "conn" (";"-separated captions, each optionally in double
// quotes so that it may hold ";"), "outf" (0 no file, 1 one file for the run, 2 one per
// connection), "outdir" (created with its parents; empty: the installation folder), "parex"
// and "stopex" ("Y" in any case), "mailmode" (0 always, else only when the result is not 0),
// "mailto", "mailfrom", "smtphost", "smtpport" (25), "smtpauth" ("Y"), "smtpuser", "smtppsw"
// (as SealedJobSecret wrote it, schedule/Schedule.h), "smtptls" ("Y": TLS from the first byte, SMTPS; else STARTTLS
// when the server offers it, and always before a login; port 465 is SMTPS), "smtpca" (a PEM file of trusted authorities; empty: the
// system's). The login goes only over TLS (foundation/mail/MailSend.h).
//
// Results: 0 every connection ran its script cleanly; 21 the script is empty or unreadable
// (nothing connects); 12 "conn" names nobody; 13 a listed connection was not found or did not
// connect; kCmdScriptErrors a statement failed (also when "stopex" ended the run early); 22 the
// result mail could not be sent. The waiting thread sleeps until the runs end (no polling).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/CmdLine.h"
#include "foundation/SysSeams.h" // TDateTime
#include "foundation/mail/MailSend.h"
#include "schedule/Schedule.h"

namespace qv {

class TDBManager;

// A statement of the script failed on at least one connection.
constexpr int kCmdScriptErrors = 24;

struct TScriptTaskEnv {
    // The saved connection captioned name connected into dbm: 0, 12 not saved, 13 not connected
    // (the connector says why on the error output). Called on the calling thread only.
    std::function<int(const std::wstring& name, std::unique_ptr<TDBManager>& dbm)> connect;
    TCmdOutput output;
    std::wstring appDir; // the output folder when "outdir" is empty (ends with a separator)
    // Local time of the run's file names and headers; empty: now.
    std::function<TDateTime()> now;
    // Runs first on each thread of a parallel run (the engine lowers its priority); may be empty.
    std::function<void()> threadStart;
};

int ExecScriptTask(const TCmdText& cmd, const TScriptTaskEnv& env);

// "conn" split at ";": each name as it stands (blanks belong to it), a double-quoted name with
// its quotes removed and its ";" kept; empty names are dropped.
std::vector<std::wstring> SplitConnNames(const std::wstring& conn);
// folder + ValidFileName(base) + " dd-MMM-yyyy HH-mm-ss.txt".
std::wstring ScriptOutputName(const std::wstring& folder, const std::wstring& base, TDateTime at);
// The framed header written before a connection's output (its lines, CR LF each).
std::wstring ScriptOutputHeader(const std::wstring& caption, const std::wstring& dateTimeText);
// The result mail: subject "Schedule Task <name>", body with the status ("success" or the code's text).
TMailMessage ScriptTaskMessage(const TCmdText& cmd, const std::wstring& scriptName, int result,
                               const std::vector<std::wstring>& attachments);
TMailServer ScriptTaskServer(const TCmdText& cmd);

} // namespace qv
