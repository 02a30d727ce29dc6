// ddlstandin [db2look|ddlgen|custom] args...   (the mode may also be the program's file name)
//
// Environment: QV_STANDIN_FORBID  text that must not appear in any argument (the password);
//              QV_STANDIN_PSWD    the password expected on standard input (db2look, ddlgen) or
//                                 in QV_DDL_PASSWORD (custom);
//              QV_STANDIN_ERRONLY write only an error text to standard error and fail;
//              QV_RECORD_DIR      a folder where the command line is appended to cmdlines.txt
//                                 (the test run's secrets check reads it; "/..." is drive Z: on Windows).
// Exit codes: 0 DDL printed, 2 wrong arguments, 3 a password on the command line, 4 wrong password.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace qv {

namespace {

std::string Env(const char* n) {
    const char* v = std::getenv(n);
    return v ? v : "";
}

int Fail(int code, const std::string& text) {
    std::cerr << text << std::endl;
    return code;
}

// The value after a flag; empty when the flag is missing.
std::string Flag(const std::vector<std::string>& a, const std::string& f, bool* found = nullptr) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == f) {
            if (found) *found = true;
            return a[i + 1];
        }
    if (found) *found = false;
    return "";
}

bool Has(const std::vector<std::string>& a, const std::string& f) {
    for (const auto& s : a)
        if (s == f) return true;
    return false;
}

std::string StdinLine() {
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == '\x1a')) line.pop_back();
    return line;
}

void RecordCommandLine(int argc, char** argv) {
    std::string dir = Env("QV_RECORD_DIR");
    if (dir.empty()) return;
#ifdef _WIN32
    if (dir[0] == '/') dir = "Z:" + dir;
#endif
    std::string line;
    for (int i = 0; i < argc; ++i) line += (i ? " " : "") + std::string(argv[i]);
    if (std::FILE* f = std::fopen((dir + "/cmdlines.txt").c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

} // namespace

} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
    RecordCommandLine(argc, argv);
    std::vector<std::string> a(argv + 1, argv + argc);
    std::string self = argv[0];
    size_t slash = self.find_last_of("\\/");
    std::string mode = slash == std::string::npos ? self : self.substr(slash + 1);
    size_t dot = mode.find('.');
    if (dot != std::string::npos) mode.erase(dot);
    if (!a.empty() && (a[0] == "db2look" || a[0] == "ddlgen" || a[0] == "custom")) {
        mode = a[0];
        a.erase(a.begin());
    }
    const std::string forbid = Env("QV_STANDIN_FORBID");
    if (!forbid.empty())
        for (const auto& s : a)
            if (s.find(forbid) != std::string::npos) return Fail(3, "password on the command line");
    if (!Env("QV_STANDIN_ERRONLY").empty())
        return Fail(1, "  SQL1013N  The database alias name or database name could not be found.  ");
    const std::string pswd = Env("QV_STANDIN_PSWD");
    if (mode == "db2look") {
        bool t = false, v = false;
        std::string db = Flag(a, "-d"), user = Flag(a, "-i"), sch = Flag(a, "-z");
        std::string tbl = Flag(a, "-t", &t), view = Flag(a, "-v", &v);
        if (!Has(a, "-e") || db.empty() || user.empty() || sch.size() < 2 || (!t && !v))
            return Fail(2, "db2look: bad arguments");
        if (Has(a, "-w")) return Fail(2, "db2look: -w given");
        if (StdinLine() != pswd) return Fail(4, "db2look: wrong password");
        std::string obj = t ? tbl : view;
        std::cout << "-- This CLP file was created using DB2LOOK\n-- Database Name: " << db << "\nCONNECT TO " << db
                  << ";\n\n";
        if (t) {
            std::cout << "CREATE TABLE " << sch << "." << obj
                      << "  (\n  \"ID\" INTEGER NOT NULL )\n  IN \"USERSPACE1\" ;\n\n"
                      << "ALTER TABLE " << sch << "." << obj << " ADD PRIMARY KEY (\"ID\");\n\n"
                      << "CREATE INDEX " << sch << ".\"IX1\" ON " << sch << "." << obj << " (\"ID\" ASC);\n\n";
        } else {
            std::cout << "CREATE VIEW " << sch << "." << obj << " AS SELECT 1 AS ONE FROM SYSIBM.SYSDUMMY1;\n\n";
        }
        std::cout << "COMMIT WORK;\nCONNECT RESET;\nTERMINATE;\n";
        return 0;
    }
    if (mode == "ddlgen") {
        std::string user = Flag(a, "-U"), srv = Flag(a, "-S"), db = Flag(a, "-D"), typ = Flag(a, "-T"),
                    name = Flag(a, "-N");
        if (user.empty() || srv.find(':') == std::string::npos || db.empty() || typ != "U" || name.empty())
            return Fail(2, "ddlgen: bad arguments");
        if (Has(a, "-P")) return Fail(2, "ddlgen: -P given");
        if (StdinLine() != pswd) return Fail(4, "ddlgen: wrong password");
        std::cout << "-- DDLGen\nuse " << db << "\ngo\n\nprint '<<<<< CREATING Table - \"" << name
                  << "\" >>>>>'\ngo\n\n"
                  << "create table " << name << " (\n\tid int not null\n)\nlock allpages\ngo\n\nsp_help " << name
                  << "\ngo\n";
        return 0;
    }
    if (mode == "custom") {
        if (a.size() != 8) return Fail(2, "custom: eight arguments expected");
        if (!a[3].empty()) return Fail(3, "custom: the password's place is not empty");
        if (Env("QV_DDL_PASSWORD") != pswd) return Fail(4, "custom: wrong password in the environment");
        if (StdinLine() != pswd) return Fail(4, "custom: wrong password on standard input");
        std::cout << "CREATE " << a[7] << " " << a[5] << "." << a[6] << " -- " << a[0] << ":" << a[1] << " " << a[2]
                  << " " << a[4] << "\n";
        return 0;
    }
    return Fail(2, "unknown mode " + mode);
}
