#include "attach/win/DataToolsTask.h"

#include <memory>

#include "api/CmdConnect.h"
#include "api/CmdLine.h"
#include "attach/win/SavedConnsOffer.h"
#include "datatools/DataToolsJobs.h"
#include "impexp/ImpExpJobs.h"
#include "db/DbConnect.h"
#include "db/DbUnit.h"
#include "foundation/Errors.h"
#include "foundation/prefs/ConnectPref.h"

namespace qv {

namespace {

int ConnectByName(const std::wstring& name, std::unique_ptr<TDBManager>& dbm, const TCmdOutput& o) {
    return qv::ConnectByName(ProcessSavedConns(), name, dbm, o);
}

} // namespace

int RunDataToolFromCmdLine(const TCmdText& cmd, const TCmdOutput& o) {
    const TDataJobOutput out{o.out, o.err};
    try {
        if (cmd.Task() == 1) {
            std::unique_ptr<TDBManager> dbm;
            if (const int r = ConnectByName(cmd.Param(L"conn"), dbm, o)) return r;
            return RunDataGenJob(cmd.MainValue(), *dbm, out);
        }
        if (cmd.Task() == 8 || cmd.Task() == 9) { // xmlimp, xmlexp: "project-file;data-file"
            std::wstring project, data;
            if (!SplitProjectAndData(cmd.MainValue(), project, data)) {
                o.err(L"The job names no project file and data file (\"project-file;data-file\").");
                return kJobProjectUnreadable;
            }
            std::unique_ptr<TDBManager> dbm;
            if (const int r = ConnectByName(cmd.Param(L"conn"), dbm, o)) return r;
            return cmd.Task() == 8 ? RunXmlImportJob(project, data, *dbm, out)
                                   : RunXmlExportJob(project, data, *dbm, out);
        }
        std::unique_ptr<TDBManager> src, dst;
        if (const int r = ConnectByName(cmd.Param(L"srcconn"), src, o)) return r;
        if (const int r = ConnectByName(cmd.Param(L"dstconn"), dst, o)) return r;
        return RunTransferJob(cmd.MainValue(), *src, *dst, out);
    } catch (const std::exception& e) {
        o.out(L"Exception: " + ExceptionText(e));
        return 10;
    }
}

} // namespace qv
