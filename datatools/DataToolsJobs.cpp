#include "datatools/DataToolsJobs.h"

#include "datatools/DgProject.h"
#include "db/DbUnit.h"
#include "foundation/Errors.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// The run's log sink: every line out, errors counted and sent to err as well.
struct TJobLog {
    const TDataJobOutput& o;
    int errors = 0;
    TdgProject::TRunArgs Args() {
        TdgProject::TRunArgs a;
        a.logProc = [this](const std::wstring& m, int type) {
            if (o.out) o.out(m);
            if ((type & 15) == 2) {
                ++errors;
                if (o.err) o.err(m);
            }
        };
        return a;
    }
};

} // namespace

int LoadJobProject(TdgProject& p, const std::wstring& file, const wchar_t* kind, const TDataJobOutput& o) {
    std::wstring error;
    try {
        if (p.LoadFromFile(file, kind, &error)) return 0;
    } catch (const std::exception& e) {
        error = ExceptionText(e);
    }
    if (o.err) o.err(error.empty() ? L"The project file \"" + file + L"\" cannot be read." : error);
    return kJobProjectUnreadable;
}

int RunDataGenJob(const std::wstring& projectFile, TDBManager& dbm, const TDataJobOutput& o) {
    auto p = std::make_unique<TdgProject>();
    if (const int r = LoadJobProject(*p, projectFile, L"Test Data Generator", o)) return r;
    try {
        p->Validate(dbm.dbType);
        p->CheckTablesExist(dbm, true);
    } catch (const std::exception& e) {
        const auto* v = dynamic_cast<const EdgValidate*>(&e);
        std::wstring msg = v ? v->message : ExceptionText(e);
        if (v && v->table)
            msg = L"Table " + v->table->objPath + (v->column ? L", column " + v->column->name : L"") + L": " + msg;
        if (o.err) o.err(msg);
        return kJobInvalid;
    }
    for (auto& t : p->Tables)
        if (t->invalid && o.err) o.err(L"Table " + t->objPath + L" does not exist.");
    TJobLog log{o};
    p->Generate(dbm, log.Args());
    const bool ok = log.errors == 0 && p->stats.failed == 0;
    for (auto& t : p->Tables)
        if (t->invalid) return kJobRunErrors;
    return ok ? 0 : kJobRunErrors;
}

int RunTransferJob(const std::wstring& projectFile, TDBManager& source, TDBManager& target, const TDataJobOutput& o) {
    auto p = std::make_unique<TdgProject>();
    if (const int r = LoadJobProject(*p, projectFile, L"Transfer Data", o)) return r;
    p->CheckTablesExist(target, false);
    TJobLog log{o};
    p->MoveData(source, target, log.Args());
    return log.errors == 0 && p->stats.failed == 0 ? 0 : kJobRunErrors;
}

} // namespace qv
