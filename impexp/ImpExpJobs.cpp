/*
 * Runs an import or an export from a project file and reduces the outcome to one result code. Both
 * jobs stop with LoadJobProject's code if it is not 0, then count error messages in a log
 * callback, and return 0 only if that count and the run's own result are both good.
 */
#include "impexp/ImpExpJobs.h"

#include <memory>

#include "datatools/DgProject.h"
#include "db/DbUnit.h"
#include "foundation/Errors.h"
#include "impexp/XmlExport.h"
#include "impexp/XmlImport.h"

namespace qv {

// "a;b.prj;d.xml" gives "a;b.prj" and "d.xml". Without a semicolon the outputs stay untouched.
bool SplitProjectAndData(const std::wstring& value, std::wstring& project, std::wstring& data) {
    const size_t semi = value.rfind(L';');
    if (semi == std::wstring::npos) return false;
    project = value.substr(0, semi);
    data = value.substr(semi + 1);
    return !project.empty() && !data.empty();
}

int RunXmlImportJob(const std::wstring& projectFile, const std::wstring& dataFile, TDBManager& dbm,
                    const TDataJobOutput& o) {
    auto p = std::make_unique<TdgProject>();
    if (const int r = LoadJobProject(*p, projectFile, L"XML Import", o)) return r;
    int errors = 0;
    const TDgLogProc log = [&](const std::wstring& m, int type) {
        if (o.out) o.out(m);
        // The low four bits hold the kind of message, so 18 counts as an error just like 2.
        if ((type & 15) == 2) {
            ++errors;
            if (o.err) o.err(m);
        }
    };
    try {
        p->CheckTablesExist(dbm, true);
        ImportDataNodesFromFile(&dbm, *p, dataFile, nullptr, false, log);
    } catch (const std::exception& e) {
        // A failure in either step ends the job before Import runs.
        if (o.err) o.err(ExceptionText(e));
        return kJobDataUnreadable;
    }
    TdgProject::TRunArgs a;
    // The callback counts by reference, so errors from reading the data also fail the job.
    a.logProc = log;
    p->Import(dbm, a);
    return errors == 0 && p->stats.failed == 0 ? 0 : kJobRunErrors;
}

int RunXmlExportJob(const std::wstring& projectFile, const std::wstring& outFile, TDBManager& dbm,
                    const TDataJobOutput& o) {
    auto p = std::make_unique<TdgProject>();
    if (const int r = LoadJobProject(*p, projectFile, L"XML Export", o)) return r;
    int errors = 0;
    TXmlExportArgs a;
    a.logProc = [&](const std::wstring& m, int type) {
        if (o.out) o.out(m);
        if ((type & 15) == 2) {
            ++errors;
            if (o.err) o.err(m);
        }
    };
    const TXmlExportResult r = ExportDataToXML(dbm, *p, outFile, a);
    return r == xeDone && errors == 0 ? 0 : kJobRunErrors;
}

} // namespace qv
