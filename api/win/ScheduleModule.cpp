// The job manager's module: "Scheduled Tasks..." (cmdScheduledTasks) opens the list of the
// user's scheduled jobs (schedule/win/ScheduleMng.h); its "Edit" opens a formatting or script
// job's file in the editor of the target the list was opened from.
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/ConnectPref.h"
#include "module/Module.h"
#include "schedule/win/ScheduleMng.h"

namespace qv {

extern const TModule ScheduleModule;

namespace {

ISavedConns* Conns = nullptr;

std::vector<std::wstring> SavedCaptions() {
    std::vector<std::wstring> r;
    if (!Conns) return r;
    for (int i = 0; i < Conns->Count(); ++i)
        if (TConnectPref* p = Conns->Pref(i); p && !p->Caption().empty()) r.push_back(p->Caption());
    return r;
}

intptr_t RunScheduledTasks(const TCmdCall& c) {
    const uintptr_t target = c.host.Window();
    // The list belongs to an editor's target (its "Edit" opens files there).
    if (!target) return c.NotAvailable(c.row.owner);
    TScheduleMngHost host;
    host.connections = SavedCaptions;
    host.edit = [target](const TScheduleObj& job) {
        // "fmt" and "ex": the job's script in the editor. The other tools open from their own windows.
        if (job.taskType != 3 && job.taskType != 4) return false;
        TCmdHost* h = CmdHostOf(target);
        if (!h || job.dataFile.empty()) return false;
        std::ifstream in(std::filesystem::path(job.dataFile), std::ios::binary);
        if (!in) return false;
        TOpenDoc doc;
        doc.path = job.dataFile;
        return h->OpenDocument(doc);
    };
    return TfmScheduleMng::Execute(host) ? 1 : 0;
}

const TCmdRow kRows[] = {
    {cmdScheduledTasks, cmdScheduledTasks, L"scheduled tasks", 0, StateActive, nullptr, RunScheduledTasks},
};

void Start(const TModuleEnv& env) { Conns = env.savedConns; }

void Stop() {
    if (TfmScheduleMng* m = TfmScheduleMng::Current()) ::DestroyWindow(m->Handle());
    Conns = nullptr;
}

} // namespace

const TModule ScheduleModule{.name = L"scheduled jobs", .rows = kRows, .start = Start, .stop = Stop};

} // namespace qv
