// The scheduled jobs as the job manager lists them: one job file ("<task name>.qvc" in the
// user's schedule folder) read back with what its command line names, the columns of its row,
// and how a new schedule or a new name changes its lines. The task's own state (its trigger,
// enabled) comes from the scheduler (schedule/win/ScheduleMng.h).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "schedule/Schedule.h"

namespace qv {

// One command of the command language (CmdLineVerbs, foundation/Global.h) as the job list
// shows it, indexed by task number - 1. parKind: where the command's value goes when a job is read: 0 nowhere, 1 the project file,
// 2 the data file, 3 "project;data", 4 the connection.
struct TTaskType {
    const wchar_t* caption;
    int icon; // menu icon number, 0 none
    int parKind;
};
extern const TTaskType TaskTypes[16];

class TScheduleObj {
public:
    TSchedulePars pars;
    int taskType = 0; // task number of the job's command, 0 when the file names none
    std::vector<std::pair<std::wstring, std::wstring>> parList; // the job's lines in file order
    bool hasSchedule = false; // the scheduler has a task of the job's name (and it was read)
    std::wstring prjFile, dataFile, qvsFile;
    bool schEnabled = false;

    // Reads the job's lines from its file's bytes (UTF-8 after a byte-order mark, scrambled
    // when the first byte is 1, else the ANSI code page); the task name is the file's name.
    void ReadJob(const std::wstring& fileName, const std::string& bytes);
    // The first line named name (ignoring case), "" when none.
    std::wstring Value(const std::wstring& name) const;
    bool HasLine(const std::wstring& name) const;
    // The job's text: its lines, name=value (a bare name alone), joined by CR LF.
    std::wstring Text() const;
    // The row's columns: "Task", "Connection" and "Data File".
    std::wstring TaskCaption() const;
    std::wstring ConnectionColumn() const;
    std::wstring DataFileColumn() const;
    // "Edit" opens the job's tool for these commands only.
    bool CanEdit() const;
    // After a new schedule: the connection chosen goes into the job's lines ("ukn"/"fts": the
    // command's value, the bare command when it is for every connection; "dc": "outfile").
    void ApplyConnection();
    // A password line ("smtppsw") kept in the clear or scrambled is sealed (SealedJobSecret)
    // before the job is written again.
    void SealSecrets();
};

// A task name typed in the list, without the characters a file name cannot hold and trimmed;
// empty when nothing is left.
std::wstring CleanTaskName(const std::wstring& typed);

} // namespace qv
