// The command language's data-tool jobs, run without a window: "dg=" runs a test-data project
// on one connection, "td=" a transfer project from one connection to another. The caller finds
// the connections (the saved ones, by caption); every message of the run goes to out, errors
// to err as well. A job succeeds only when its run completed with no error and no failed row.
#pragma once
#include <functional>
#include <string>

namespace qv {

class TDBManager;

struct TDataJobOutput {
    std::function<void(const std::wstring&)> out, err;
};

// Result codes: 0 success; 20 the project file cannot be read or is of another tool; 21 the
// project does not validate for the connection; 22 the run ended with errors or failed rows
// (or was cancelled).
constexpr int kJobProjectUnreadable = 20, kJobInvalid = 21, kJobRunErrors = 22;
class TdgProject;
// Loads a job's project of the kind; 0, or kJobProjectUnreadable with the reason on o.err.
int LoadJobProject(TdgProject& p, const std::wstring& file, const wchar_t* kind, const TDataJobOutput& o);
int RunDataGenJob(const std::wstring& projectFile, TDBManager& dbm, const TDataJobOutput& o);
int RunTransferJob(const std::wstring& projectFile, TDBManager& source, TDBManager& target, const TDataJobOutput& o);

} // namespace qv
