// What the Test Data Generator window decides, as values: its caption, the report after a
// project was opened, where a newly checked table goes in the run order, the count label, the
// schedule's job text, the row-count box and the request's object name. The window
// (datatools/win/DataGenForm) carries these out.
#pragma once
#include <string>
#include <vector>

#include "datatools/DgProject.h"

namespace qv {

// "Test Data Generator - <project name or New Project> (<connection>)".
std::wstring DataGenCaption(const std::wstring& projectFile, const std::wstring& connName);

// The message after opening a project whose tables are missing in the database or differ from
// it: missing ones as an error ("Project Error"), modified ones alone as a warning ("Project
// Warning"); empty text when none was listed.
struct TLoadReport {
    std::wstring text, caption;
    bool error = false;
};
TLoadReport ProjectLoadReport(const std::vector<std::wstring>& missing, const std::vector<std::wstring>& modified);

// The index a newly checked table takes: before the first table that refers to its
// "schema.table" (so referenced tables fill first and empty last), else the end.
int TableInsertIndex(const TdgProject& p, const std::wstring& path);
// The last two parts of a path, unquoted, joined with ".".
std::wstring SchemaTableOf(const std::wstring& path);

// "<n> object(s) selected".
std::wstring SelectedCountText(int n);
// The job a schedule runs: "dg=" + project file + CR LF + "conn=" + connection name.
std::wstring DataGenJobText(const std::wstring& projectFile, const std::wstring& connName);
// The task name of a schedule: the project file's name without folder and extension.
std::wstring ScheduleTaskName(const std::wstring& projectFile);
// The row count the box's text gives; the old one when it is no whole number.
int RowCountOf(const std::wstring& text, int old);
// The dotted name of a request's levels (database, schema, object), a database named "noDB"
// (ignoring case) and empty parts left out.
std::wstring RequestObjectName(const std::wstring& db, const std::wstring& schema, const std::wstring& object);
// Whether a checked tree node shows the invalid mark: a table of the project marked invalid has
// its key, or, for a container (schema, database), such a table's key begins with it and ".".
bool NodeShowsInvalid(const TdgProject& p, const std::wstring& nodeKey, bool container);

// The words of a new project's dictionary when the user has none: every step-th word of the
// sample library's "words" table (empty when the library has none).
std::wstring DefaultDictionary(int step = 25);

} // namespace qv
