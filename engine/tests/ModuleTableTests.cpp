// The engine's module table as a whole: every module registers without a conflict, every command
// of the command table has an owner, the preparations are those the dispatcher always did, and a
// target with nothing behind it names what is not available once per command.
#include "engine/Modules.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "attach/CmdDispatch.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

bool In(unsigned id, std::initializer_list<unsigned> ids) {
    for (unsigned i : ids)
        if (i == id) return true;
    return false;
}
bool Between(unsigned id, unsigned lo, unsigned hi) { return id >= lo && id <= hi; }

// The preparations of each command as the dispatcher did them when they were number lists.
unsigned ListedPreps(unsigned id) {
    unsigned p = 0;
    if (In(id, {60897, 60922, 60955, 60997, 61049, 60946, 60948, 60985, 60994, 60995, 60999, 61037, 61079}))
        p |= prPointerArg;
    if (In(id, {60897, 60915, 60922, 60997})) p |= prNeedsText;
    if (id == 60894) p |= prResetIdle;
    if (In(id, {60897, 60903, 60921, 60922, 60997})) p |= prStopCheck;
    if (id == 60915 || Between(id, 60924, 60929) || id == 60963) p |= prEditText;
    if (id == 61043) p |= prStopSynThread;
    if (id == 60922) p |= prCloseResults;
    if (In(id, {60896, 60897, 60922, 60997})) p |= prHideList;
    if (Between(id, 60899, 60902) || In(id, {60906, 60907, 60916, 60935, 60936, 60956, 60957}) ||
        Between(id, 60909, 60912))
        p |= prMenuAfter;
    return p;
}

// A target with nothing behind it: no completion manager, no options, no services.
struct BareHost : TTargetHost {
    std::vector<std::wstring> log;
    bool IsEmptySelText() override { return false; }
    void Missing(uint32_t cmd, const std::wstring& what) override {
        log.push_back(std::to_wstring(cmd & 0xFFFF) + L":" + what);
    }
};

const TCmdRegistry& Table() {
    static const TCmdRegistry reg = [] {
        TCmdRegistry r;
        RegisterModules(EngineModules(), r);
        return r;
    }();
    return reg;
}

} // namespace

TEST(ModuleTable, EveryModuleRegistersWithoutConflict) {
    EXPECT_NO_THROW(Table());
    TCmdRegistry reg;
    RegisterModules(EngineModules(), reg);
    EXPECT_EQ(reg.Count(), Table().Count());
    for (const TModule* m : EngineModules())
        if (!m->pending && !m->rows.empty()) {
            SCOPED_TRACE(m->name);
            EXPECT_THROW(reg.Register(m->rows.data(), m->rows.size()), ECmdConflict);
        }
}

TEST(ModuleTable, EveryCommandOfTheTableHasARow) {
    std::vector<unsigned> ids;
    for (const TMenuCmdItem& r : MenuCmdItems)
        if (r.cmd >= cmdBase) ids.push_back(r.cmd & 0xFFFF);
    for (uint16_t c : HotKeyCommands)
        if (c) ids.push_back(c);
    for (int32_t c : DefaultToolbarCommands)
        if (c) ids.push_back(unsigned(c));
    for (unsigned id : ids) EXPECT_NE(Table().Find(id), nullptr) << id;
}

TEST(ModuleTable, PreparationsAreThoseTheDispatcherAlwaysDid) {
    for (unsigned id = cmdProductCaption; id <= cmdLast; ++id) {
        const TCmdRow* r = Table().Find(id);
        EXPECT_EQ(r ? r->preps : 0u, ListedPreps(id)) << id;
    }
}

// Run on a target with nothing behind it, each command either does nothing or logs once what
// is not available, under the names the log always used.
TEST(ModuleTable, WhatIsNotAvailableIsNamedOncePerCommand) {
    struct Range {
        unsigned first, last;
        const wchar_t* what; // nullptr: nothing logged
    };
    const wchar_t* cm = L"the completion manager";
    const Range ranges[] = {
        {60894, 60894, cm},
        {60896, 60896, L"code structure pane"},
        {60897, 60897, cm},
        {60898, 60898, L"target options dialog"},
        {60900, 60901, cm},
        {60903, 60903, cm},
        {60905, 60913, L"spelling"},
        {60915, 60915, L"formatting"},
        {60917, 60917, L"formatting with a chosen style"},
        {60919, 60919, cm},
        {60921, 60922, cm},
        {60923, 60923, L"bird's eye view"},
        {60925, 60929, L"comment commands"}, // 60924 is the head of their submenu: it runs nothing
        {60931, 60932, L"copy SQL"},
        {60946, 60946, cm},
        {60948, 60948, cm},
        {60949, 60949, L"multi-server execution"},
        {60951, 60951, L"code compare"},
        {60953, 60953, L"the pane layer"},
        {60955, 60955, cm},
        {60960, 60963, L"snippets"},
        {60964, 60969, L"bookmarks"},
        {60975, 60983, cm},
        {60985, 60985, cm},
        {60986, 60987, L"multi-server search"},
        {60989, 60989, cm},
        {60994, 60995, cm},
        {60996, 60996, L"SQL schedule"},
        {60997, 60997, cm},
        {60999, 60999, cm},
        {61000, 61000, L"scheduled tasks"},
        {61004, 61008, cm},
        {61015, 61029, cm},
        {61035, 61035, cm},
        {61036, 61036, L"SQL history pane"},
        {61037, 61037, cm},
        {61040, 61040, L"about page"},
        {61045, 61048, cm},
        {61049, 61049, L"session kill"},
        {61050, 61050, L"session monitor"},
        {61051, 61051, L"task manager pane"},
        {61052, 61052, L"tab manager pane"},
        {61055, 61055, L"task list pane"},
        {61056, 61060, L"task list"},
        {61064, 61064, L"context search pane"},
        {61065, 61065, L"script revisions"},
        {61066, 61066, L"recent documents"},
        {61067, 61067, L"context search pane"},
        {61068, 61068, L"code repository update"},
        {61069, 61069, L"the saved connections"},
        {61070, 61071, L"schema compare rules"},
        {61072, 61072, L"code visualizer"},
        {61073, 61073, L"database model"},
        {61080, 61080, L"database explorer"},
        {61083, 61083, cm},
        {61085, 61085, cm},
    };
    std::map<unsigned, std::vector<std::wstring>> expected;
    for (const Range& r : ranges)
        for (unsigned id = r.first; id <= r.last; ++id) expected[id] = {std::to_wstring(id) + L":" + r.what};
    expected[60920] = {L"60920:" + std::wstring(cm), L"60920:editor pane tabs"};
    expected[61079] = {L"60922:" + std::wstring(cm)}; // the statement is selected, then executed
    for (unsigned id = cmdProductCaption; id <= cmdLast; ++id) {
        BareHost h;
        TCmdDispatcher(Table(), h).DoCmd(id, 0);
        EXPECT_EQ(h.log, expected[id]) << id;
    }
}

} // namespace qv
