// The source-control workspace as other features reach it: the source-control module installs
// its project's side at its start (scs/win/ScsModule), so a refactoring writes the objects it
// changed back to the project's workspace without knowing the floor the project lives on.
#pragma once
#include <string>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

class TDbSession; // db/DbSession.h

// One object of a database as the catalogue names it (db empty where there is no database level).
struct TWorkspaceObject {
    std::wstring db, schema, name;
    TObjType type = otNone;
};

class IWorkspaceSync {
public:
    virtual ~IWorkspaceSync() = default;
    // Whether the process's source-control project works on the connection of that session.
    virtual bool ProjectOn(const TDbSession* session) = 0;
    // The project's trees refreshed, then each object the project knows written from the
    // database to its workspace file; how many it knew.
    virtual int UpdateObjects(const std::vector<TWorkspaceObject>& objects) = 0;
};

// The installed one; nullptr while none is (no source control in the process, a test).
IWorkspaceSync* WorkspaceSync();
// Installs one (nullptr removes it); the caller keeps it alive while it is installed.
void SetWorkspaceSync(IWorkspaceSync* sync);

} // namespace qv
