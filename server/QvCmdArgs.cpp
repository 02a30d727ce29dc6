#include "server/QvCmdArgs.h"

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

bool IsSecretParamName(const std::wstring& name) {
    return EndsText(name, L"psw") || EndsText(name, L"pwd") || EndsText(name, L"password");
}

TQvCmdArgs ParseQvCmdArgs(const std::vector<std::wstring>& args) {
    TQvCmdArgs r;
    for (std::wstring a : args) {
        if (a.size() > 2 && a.front() == L'"' && a.back() == L'"') {
            a = a.substr(1, a.size() - 2);
            size_t b = 0, e = a.size();
            while (b < e && a[b] < 33) ++b;
            while (e > b && a[e - 1] < 33) --e;
            a = a.substr(b, e - b);
        }
        const size_t dot = a.rfind(L'.');
        if (r.jobFile.empty() && dot != std::wstring::npos && EqualText(a.substr(dot + 1), L"qvc")) {
            r.jobFile = a;
        } else if (a == L"/?" || EqualText(a, L"/help")) {
            r.help = true;
        } else if (EqualText(a, L"/srv")) {
            r.srv = true;
            return r;
        } else if (EqualText(a, L"nologo")) {
            r.banner = false;
        } else {
            // An argument holding line breaks becomes several lines of the command language:
            // each is a parameter of its own and is checked as one.
            for (size_t from = 0; from <= a.size();) {
                size_t to = a.find_first_of(L"\r\n", from);
                if (to == std::wstring::npos) to = a.size();
                std::wstring line = a.substr(from, to - from);
                from = to + 1;
                if (line.empty() && to < a.size()) continue;
                const size_t colon = line.find(L':');
                if (colon == std::wstring::npos)
                    line += L'=';
                else
                    line[colon] = L'=';
                const std::wstring name = TrimStr(line.substr(0, line.find(L'=')));
                if (IsSecretParamName(name)) {
                    if (r.secret.empty()) r.secret = name;
                    continue;
                }
                r.text += line + L"\r\n";
            }
        }
    }
    return r;
}

std::wstring JobTextProblem(const std::wstring& text) {
    if (text.find(L'\0') != std::wstring::npos) return L"holds NUL bytes: it is damaged";
    for (wchar_t c : text)
        if (c > L' ' && c != 0xFEFF) return {};
    return L"holds no command";
}

std::string JobFileBytes(const std::string& fileBytes) {
    if (!fileBytes.empty() && fileBytes[0] == '\x01') return UnscrambleStrA(fileBytes);
    return fileBytes;
}

std::vector<std::wstring> QvCmdBanner(const std::wstring& versionText) {
    return {L"Quorvane" + versionText, L"Copyright (c) Fenwarden Technologies, Inc. All rights reserved.",
            std::wstring(50, L'='), L""};
}

std::vector<std::wstring> QvCmdUsage() {
    // An entry ending in '\n' is followed by an empty line.
    static const wchar_t* const lines[] = {
        L"Command Line Format:",
        L"qvcmd <command> <parameters>\n",
        L"Commands:",
        L"dg:\"test-data-generator-project\" - executes test data generator project file",
        L"ut:\"unit-test-project\" - executes unit test project file",
        L"lg:\"load-generator-project\" - executes database load generator project file",
        L"fmt:\"sql-file\" - formats SQL file using formatting style specified in \"fpref\" option.",
        L"ex:\"sql-file\" - executes SQL script.",
        L"scs:\"SCS-project-name\" - performs source control operation.",
        L"xmlimp:\"project-file;data-file\" - imports data from data-file using settings from project-file.",
        L"xmlexp:\"project-file;data-file\" - exports data to data-file using settings from project-file.",
        L"fts:\"DB connection\" - update FTS code repository, DB connection is optional.",
        L"dc - compare data.",
        L"sc - compare schema.",
        L"td:\"project-file\" - transfer data from source to destination connection using settings from "
        L"project-file.\n",
        L"Parameters:",
        L"qvs:\"qvs-file\" - QV options file, optional. This parameter is required for all commands. If not "
        L"specified, the default Quorvane.qvs file is used.",
        L"conn:\"connection_name1;connection_name2;...\" - name of preconfigured database connection saved in SQL "
        L"connection options. This parameter is required for dg, ut commands.",
        L"am:\"sql-assistance-name\" - code assistance preferences",
        L"fpref:\"format style name\" - name of preconfigured custom or default formatting style. This parameter "
        L"is required for fmt command.",
        L"nologo - do not print about information\n",
        L"Parameters for SQL Execute:",
        L"stopex:Y/N - stop execution on error",
        L"parex:Y/N - parallel execution",
        L"outf:0/1/2 - output files: None/Single File/Separate Files",
        L"outdir:\"directory\" - output directory",
        L"mailmode:0/1 - email results: Always/On Failure",
        L"mailto:\"e-mail\" - email recipient",
        L"mailfrom:\"e-mail\" - email sender",
        L"smtphost:\"host\" - SMTP host name",
        L"smtpport:\"port\" - SMTP port number",
        L"smtpauth:Y/N - requires authentication",
        L"smtpuser:\"name\" - user name",
        L"smtppsw=password - user password, only as a line of a .qvc job file (never as an argument)\n",
        L"Parameters for Source Control:",
        L"dw:\"item-list\" - update workspace from database",
        L"dr:\"item-list\" - update repository from database",
        L"wr:\"item-list\" - commit workspace files to repository",
        L"wd:\"item-list\" - commit workspace files to database",
        L"rd:\"item-list\" - update database from repository",
        L"rw:\"item-list\" - update workspace from repository",
        L"   where \"item-list\" - semicolon separated list of database items.",
        L"   Allowed database items: database, database/type, database/type/object.\n",
        L"Parameters for Data Compare:",
        L"srcconn:\"connection-name\" - source connection",
        L"dstconn:\"connection-name\" - destination connection",
        L"srcname:\"object-path\" - source database, schema or object path",
        L"dstname:\"object-path\" - destination database, schema or object path",
        L"outfile:\"file-name\" - compare results file",
        L"dcflags:\"flag-chars\" - data compare options",
        L"  s - Ignore system-generated columns",
        L"  b - Ignore BLOB, IMAGE and similar large data columns",
        L"  c - Use case-sensitive object and column name matching",
        L"  t - Ignore trailing spaces",
        L"  n - Treat empty string values as NULLs\n",
        L"Parameters for Schema Compare:",
        L"srcconn:\"connection-name\" - source connection",
        L"dstconn:\"connection-name\" - destination connection",
        L"srcname:\"object-path\" - source database, schema or object path",
        L"dstname:\"object-path\" - destination database, schema or object path",
        L"srcrules:\"rules-name\" - source schema compare rules name",
        L"dstrules:\"rules-name\" - destination schema compare rules name",
        L"outfile:\"file-name\" - schema synchronization SQL file",
        L"logfile:\"file-name\" - log file",
        L"scflags:\"flag-chars\" - schema compare options",
        L"  s - Ignore system objects",
        L"  f - Ignore names(constraints, indexes)",
        L"  c - Ignore character case",
        L"  w - Ignore white spaces (DDL)",
        L"  x - Ignore comments (DDL)",
        L"  l - Ignore newline format (DDL)",
        L"  d - Ignore delimiters (DDL)",
        L"  n - Auto-fix target db and schema names",
        L"  r - Do not rename indexes and constraints",
        L"igntypes:\"type-name-list\" - ignored types and attributes",
        L"  type-name-list format: type-name1(attribute1,attribute2,...),type-name2...",
        L"action:\"action\" - action with synchronization script",
        L"  open - Open synchronization script in SQL Editor",
        L"  exec - Execute synchronization script",
        L"  otherwise synchronization script will be output to console\n",
        L"Parameters for Transfer Data:",
        L"srcconn:\"connection-name\" - source connection",
        L"dstconn:\"connection-name\" - destination connection",
    };
    std::vector<std::wstring> out;
    for (const wchar_t* l : lines) {
        std::wstring s = l;
        const bool blank = !s.empty() && s.back() == L'\n';
        if (blank) s.pop_back();
        out.push_back(s);
        if (blank) out.emplace_back();
    }
    return out;
}

} // namespace qv
