// Who answers each product command: every module registers the rows it owns (ids of the
// command table, the shared preparations as flags, its state rule and its handler), and the
// dispatcher and the state query only look them up. Portable and free of the target layer, so
// a feature folder registers its commands beside its own code (module/Module.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "module/CmdHost.h"

namespace qv {

// The preparations the dispatcher does before a command, in this order, and after it.
enum TCmdPrep : uint16_t {
    prPointerArg = 1 << 0,    // lParam, when not 0, is a pointer this process must have granted
    prNeedsText = 1 << 1,     // no text or selection: "Nothing to do" and the command is dropped
    prResetIdle = 1 << 2,     // the idle time starts again
    prStopCheck = 1 << 3,     // a running syntax check is stopped
    prEditText = 1 << 4,      // the text changes: idle time, syntax marks and bracket marks reset
    prStopSynThread = 1 << 5, // the background syntax thread is stopped, when there is one
    prCloseResults = 1 << 6,  // result tabs closed, when the target's options ask for it
    prHideList = 1 << 7,      // the completion list is hidden
    prMenuAfter = 1 << 8,     // after the command the host's product menu shows the new states
};

class ICmdRunner;
struct TCmdRow;

// One command being run: its value and parameter, the target, and the dispatcher for the
// commands it runs in turn.
struct TCmdCall {
    TCmdHost& host;
    ICmdRunner& runner;
    const TCmdRow& row;
    uint32_t cmd;
    intptr_t lPar;
    unsigned Id() const { return cmd & 0xFFFF; }
    unsigned Par() const { return cmd >> 16; }
    // The one answer for a command whose owner (or a part it needs) is not built: logged by
    // the host as "Command N not run: <what> is not available"; 0.
    intptr_t NotAvailable(const wchar_t* what) const;
};

class ICmdRunner {
public:
    virtual intptr_t DoCmd(uint32_t cmd, intptr_t lPar) = 0;
    virtual void DoCustomCommand(int index) = 0;

protected:
    ~ICmdRunner() = default;
};

using TCmdStateRule = int (*)(const TCmdStateInput& in, uint32_t cmd); // a cs* state
using TCmdCtxRule = bool (*)(uint8_t ctxObjType);                      // allowed for the object under the caret
using TCmdHandler = intptr_t (*)(const TCmdCall& call);

// Ids first..last share everything here. A row without a handler stands for an owner not built
// yet: its commands still have their states and preparations, and `owner` names what the log
// says is not available.
struct TCmdRow {
    uint16_t first, last;
    const wchar_t* owner;
    uint16_t preps;      // TCmdPrep flags
    TCmdStateRule state; // nullptr: always enabled
    TCmdCtxRule ctx;     // nullptr: the object under the caret does not matter
    TCmdHandler run;     // nullptr: not available
};

// Two owners claiming one id, or a row whose range is empty: a registration error.
struct ECmdConflict : std::logic_error {
    using std::logic_error::logic_error;
};

class TCmdRegistry {
public:
    // The rows are copied; their owner texts and functions are static. Throws ECmdConflict before
    // adding any row of the batch when one overlaps a registered row or another of the batch.
    // Registration happens before the first look-up (a row found stays valid until the next one).
    void Register(const TCmdRow* rows, size_t count);
    template <size_t N>
    void Register(const TCmdRow (&rows)[N]) {
        Register(rows, N);
    }
    // Placeholder rows of owners not built yet: each keeps only the ids no registered row owns
    // (a range is cut around them); never a conflict.
    void RegisterPending(const TCmdRow* rows, size_t count);
    // The row of a command id (the low word of a command value); nullptr: nobody registered it.
    [[nodiscard]] const TCmdRow* Find(unsigned id) const;
    // The state of a command value; checkCtx: with the restriction by the object under the caret.
    [[nodiscard]] int State(const TCmdStateInput& in, uint32_t cmd, bool checkCtx) const;
    [[nodiscard]] size_t Count() const { return rows.size(); }

private:
    std::vector<TCmdRow> rows; // sorted by first id, never overlapping
};

} // namespace qv
