/*
 * Drives the module table through its life: registering rows, starting and stopping, making states
 * per host, finding hosts by window, and matching a caller's connection to a saved one. Two owning
 * modules and a pending one take part; their callbacks and state constructors write to the shared
 * events log, whose exact order the tests compare. A test that reads the log clears it first,
 * because the log outlives each test.
 */
#include "foundation/prefs/ConnectPref.h"
#include "module/Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {

namespace {

std::vector<std::wstring> events;

intptr_t RunOne(const TCmdCall&) { return 1; }
const TCmdRow kRowsA[] = {{500, 501, L"a", 0, nullptr, nullptr, RunOne}};
const TCmdRow kRowsB[] = {{510, 510, L"b", 0, nullptr, nullptr, RunOne}};
// Spans both owners' rows: with 500-501 and 510 taken, 502-509 and 511-512 remain.
const TCmdRow kPending[] = {{500, 512, L"pending", 0, nullptr, nullptr, nullptr}};

// The state types below name ModuleB before it is defined; extern lets a const object be declared
// without its initializer.
extern const TModule ModuleA, ModuleB;

struct TCountState : TModuleState {
    std::wstring name;
    explicit TCountState(TCmdHost&, std::wstring n = L"a") : name(std::move(n)) { events.push_back(L"make " + name); }
    ~TCountState() override { events.push_back(L"end " + name); }
};
struct TStateB : TCountState {
    explicit TStateB(TCmdHost& h) : TCountState(h, L"b") {}
};
// A state that asks for another module's state while it is being made.
struct TStateAskingB : TCountState {
    // Asks the host for the second state while StateOf is still making the first, after the base
    // has logged "make a".
    TStateB& b;
    explicit TStateAskingB(TCmdHost& h) : TCountState(h, L"a"), b(StateOf<TStateB>(h, ModuleB)) {}
};

const TModule ModuleA{
    .name = L"a",
    .rows = kRowsA,
    .start = [](const TModuleEnv& env) { events.push_back(env.savedConns ? L"start a with connections" : L"start a"); },
    .stop = [] { events.push_back(L"stop a"); },
    .paneStates = [](TCmdHost&) { return 1; }};
// Its start throws before anything is logged, yet its stop callback and pane states still take
// part below. The 4 beside ModuleA's 1 makes both visible in the total of 5.
const TModule ModuleB{.name = L"b",
                      .rows = kRowsB,
                      .start = [](const TModuleEnv&) { throw std::runtime_error("b cannot start"); },
                      .stop = [] { events.push_back(L"stop b"); },
                      .paneStates = [](TCmdHost&) { return 4; }};
const TModule PendingModule{.name = L"pending", .rows = kPending, .pending = true};

struct THost : TCmdHost {
    // Ends the states in the derived destructor, which runs before the TCmdHost part is destroyed.
    ~THost() override { EndModuleStates(); }
};

struct TNoConns final : ISavedConns {
    int Count() override { return 0; }
    TConnectPref* Pref(int) override { return nullptr; }
    TDbSession* Session(int) override { return nullptr; }
    int Find(const std::wstring&) override { return -1; }
    int FindByContext(TDbType, const std::wstring&, const std::wstring&) override { return -1; }
};

// Two saved connections of one server; the context search names the second.
struct TTwoConns final : ISavedConns {
    TConnectPref a{nullptr}, b{nullptr};
    TTwoConns() {
        a.FCaption = L"Sales";
        b.FCaption = L"Sales (admin)";
        a.srvName = b.srvName = L"db.example";
        a.userName = L"clerk";
        b.userName = L"admin";
    }
    int Count() override { return 2; }
    TConnectPref* Pref(int i) override { return i == 0 ? &a : i == 1 ? &b : nullptr; }
    TDbSession* Session(int) override { return nullptr; }
    int Find(const std::wstring& caption) override {
        return caption == a.FCaption ? 0 : caption == b.FCaption ? 1 : -1;
    }
    // Names entry 1 whatever it is asked, so a result of 1 in the cases shows that the context
    // search was used.
    int FindByContext(TDbType, const std::wstring&, const std::wstring&) override { return 1; }
};

} // namespace

// The caller's stored connection is the saved one of its name with the same settings, never
// another of the same server while the tool lists the caller's own; one without stored settings,
// or one the tool does not list, is found by its context.
TEST(Module, TheCallersConnectionIsTheSavedOneOfItsNameAndSettings) {
    TTwoConns conns;
    TConnectPref same{nullptr}, otherPassword{nullptr}, unnamed{nullptr};
    for (TConnectPref* p : {&same, &otherPassword, &unnamed}) {
        p->FCaption = conns.a.FCaption;
        p->srvName = conns.a.srvName;
        p->userName = conns.a.userName;
    }
    otherPassword.userPswd = L"changed";
    unnamed.FCaption = L"Elsewhere";
    // While the caller's own are listed, a changed password gives -1 although the caption matches
    // entry 0; when they are not, the same settings fall through to the context search and give 1.
    const struct {
        const char* what;
        const TConnectPref* own;
        bool listed;
        int want;
    } cases[] = {{"same name and settings", &same, true, 0},
                 {"same name and settings, not listed", &same, false, 0},
                 {"same name, another password", &otherPassword, true, -1},
                 {"same name, another password, not listed", &otherPassword, false, 1},
                 {"a name not saved", &unnamed, true, -1},
                 {"no stored settings", nullptr, true, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CallerEntry(conns, c.own, c.listed, dbPostgre, L"db.example", L"sales"), c.want) << c.what;
}

TEST(Module, AStateIsMadeOnFirstUseOncePerTargetAndEndsWithItNewestFirst) {
    events.clear();
    {
        THost one, two;
        TCountState& a = StateOf<TCountState>(one, ModuleA);
        EXPECT_EQ(&StateOf<TCountState>(one, ModuleA), &a);
        // Looking does not make a state, so two has none at this point.
        EXPECT_EQ(FindStateOf<TCountState>(two, ModuleA), nullptr);
        StateOf<TStateB>(one, ModuleB);
        StateOf<TCountState>(two, ModuleA);
        EXPECT_EQ(events, (std::vector<std::wstring>{L"make a", L"make b", L"make a"}));
        events.clear();
    }
    // Locals are destroyed in reverse order, so two ends its one state first; then one ends b,
    // made last, before a.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"end a", L"end b", L"end a"})); // two, then one
}

TEST(Module, AStateMayMakeAnotherModulesStateWhileItIsMade) {
    events.clear();
    THost h;
    TStateAskingB& a = StateOf<TStateAskingB>(h, ModuleA);
    EXPECT_EQ(&a.b, FindStateOf<TStateB>(h, ModuleB));
    EXPECT_EQ(FindStateOf<TStateAskingB>(h, ModuleA), &a);
}

TEST(Module, PendingModulesRegisterLastWhateverTheirPlaceInTheTable) {
    // The pending module stands first here, yet 500 goes to its owner, while 505 and 512 stay with
    // the pending row.
    const TModule* const table[] = {&PendingModule, &ModuleA, &ModuleB};
    TCmdRegistry reg;
    RegisterModules(table, reg);
    EXPECT_STREQ(reg.Find(500)->owner, L"a");
    EXPECT_STREQ(reg.Find(505)->owner, L"pending");
    EXPECT_STREQ(reg.Find(510)->owner, L"b");
    EXPECT_STREQ(reg.Find(512)->owner, L"pending");
    // The second pass brings rows 500-501 again, which is a conflict.
    const TModule* const twice[] = {&ModuleA, &ModuleA};
    TCmdRegistry other;
    EXPECT_THROW(RegisterModules(twice, other), ECmdConflict);
}

// Starts run in table order after every row is registered and get the process's services, a
// failing start does not keep the next from starting, and stops run in reverse order.
TEST(Module, StartAndStopRunInTableOrderAndReverse) {
    const TModule* const table[] = {&ModuleA, &ModuleB, &PendingModule};
    events.clear();
    TNoConns conns;
    StartModules(table, {.savedConns = &conns});
    // The start of b threw, so it left no entry, and the exception does not reach the caller.
    EXPECT_EQ(events, (std::vector<std::wstring>{L"start a with connections"}));
    // Rows are registered before the starts run, so b's command is there despite the failure.
    EXPECT_STREQ(ProcessCommands().Find(510)->owner, L"b");
    THost h;
    EXPECT_EQ(ModulePaneStates(h), 5);
    events.clear();
    StopModules(table);
    EXPECT_EQ(events, (std::vector<std::wstring>{L"stop b", L"stop a"}));
    EXPECT_EQ(ModulePaneStates(h), 0);
}

TEST(Module, AHostIsFoundByItsWindowWhilePublished) {
    THost a, b;
    PublishCmdHost(0x100, &a);
    PublishCmdHost(0x200, &b);
    PublishCmdHost(0, &b); // no window: never found
    EXPECT_EQ(CmdHostOf(0x100), &a);
    EXPECT_EQ(CmdHostOf(0x200), &b);
    EXPECT_EQ(CmdHostOf(0), nullptr);
    // Withdrawal goes by host, not by window, and leaves the other host's entry in place.
    WithdrawCmdHost(&a);
    EXPECT_EQ(CmdHostOf(0x100), nullptr);
    EXPECT_EQ(CmdHostOf(0x200), &b);
    WithdrawCmdHost(&b);
    EXPECT_EQ(CmdHostOf(0x200), nullptr);
}

} // namespace qv
