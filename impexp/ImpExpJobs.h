// The command language's XML and JSON jobs, run without a window: "xmlimp=" imports a data file
// into the tables of an import project, "xmlexp=" exports the tables of an export project into
// a file, each on one connection. Every message of the run goes to out, errors to err as well.
#pragma once
#include <string>

#include "datatools/DataToolsJobs.h"

namespace qv {

// The main value "project-file;data-file" split at its last ";" (a file name may hold one only
// in the project part); false when either part is empty.
bool SplitProjectAndData(const std::wstring& value, std::wstring& project, std::wstring& data);

// Result codes as the data-tool jobs (datatools/DataToolsJobs.h), and 23 for a data file that
// cannot be read or parsed (nothing imported).
constexpr int kJobDataUnreadable = 23;
int RunXmlImportJob(const std::wstring& projectFile, const std::wstring& dataFile, TDBManager& dbm,
                    const TDataJobOutput& o);
int RunXmlExportJob(const std::wstring& projectFile, const std::wstring& outFile, TDBManager& dbm,
                    const TDataJobOutput& o);

} // namespace qv
