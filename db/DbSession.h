// The session of one connection: the database manager that holds it (its client, its lock, its
// context). Every tool that works on a target's connection takes the target's session: the
// command host gives it out (module/CmdHost.h), and the completion manager of the connection owns
// it beside its catalogue cache.
#pragma once
#include <memory>

#include "db/DbUnit.h"

namespace qv {

class TDbSession {
public:
    TDbSession() = default;
    TDbSession(const TDbSession&) = delete;
    TDbSession& operator=(const TDbSession&) = delete;

    // The connection's manager; nullptr before the first connect of the session.
    std::unique_ptr<TDBManager> dbm;
    bool Connected() const { return dbm && dbm->connected; }
};

} // namespace qv
