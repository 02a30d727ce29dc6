// The session of one connection: the database manager that holds it (its client, its lock, its
// context), and what higher floors keep per session (the execution worker), which ends before
// the connection does. Every tool that works on a target's connection takes the target's
// session: the command host gives it out (module/CmdHost.h), and the completion manager of the
// connection owns it beside its catalogue cache.
#pragma once
#include <memory>
#include <deque>
#include <utility>

#include "db/DbUnit.h"

namespace qv {

// Something a higher floor keeps for one session, found by a key of its owner's choosing.
class TSessionPart {
public:
    virtual ~TSessionPart() = default;
    // True while the part runs statements on the session's connection (completion waits then).
    virtual bool Busy() const { return false; }
};

class TDbSession {
public:
    TDbSession() = default;
    TDbSession(const TDbSession&) = delete;
    TDbSession& operator=(const TDbSession&) = delete;
    ~TDbSession(); // the parts before the connection

    // The connection's manager; nullptr before the first connect of the session.
    std::unique_ptr<TDBManager> dbm;
    bool Connected() const { return dbm && dbm->connected; }

    // The part kept under key: empty until its owner puts one in, ended with the session
    // (newest first, before the connection). Used on the session's window thread.
    std::unique_ptr<TSessionPart>& Part(const void* key);
    const TSessionPart* FindPart(const void* key) const;
    // Any part busy on the connection.
    bool Busy() const;

private:
    std::deque<std::pair<const void*, std::unique_ptr<TSessionPart>>> parts_; // a part stays where it is
};

} // namespace qv
