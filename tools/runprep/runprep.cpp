// Writes the options file of the demo run (scripts/run.sh): the factory options plus the
// target of the test host's editors, attached to a stored SQLite connection of the demo
// database that it connects on attach, and the tabbed editor's target with the same keys.
//   qv_runprep FACTORY.qvs OUT.qvs DB-FILE
#include <cstdio>
#include <string>

#include "attach/KeyRules.h"
#include "attach/TargetTypes.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"

using namespace qv;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: qv_runprep FACTORY.qvs OUT.qvs DB-FILE\n");
        return 2;
    }
    const std::wstring factory = DecodeUtf8(argv[1]), out = DecodeUtf8(argv[2]), db = DecodeUtf8(argv[3]);
    TPrefsRoot root(factory);
    if (!root.Load()) {
        std::fprintf(stderr, "qv_runprep: cannot read %s\n", argv[1]);
        return 1;
    }
    auto* conn = static_cast<TConnectPref*>(root.conns->AddKid());
    conn->FCaption = L"Quorvane Demo (SQLite)";
    conn->dbType = dbSqlite;
    conn->dcType = dcOdbc;
    conn->dbName = db;
    conn->dll = L"SQLite3"; // the ODBC driver (scripts/run.sh lists it)
    auto* t = static_cast<TTargetPref*>(root.targets->AddKid());
    t->FCaption = L"Quorvane Test Host";
    t->exeName = L"qv_testhost.exe";
    t->clsName = L"Edit,RICHEDIT50W,RichEdit20W,Scintilla";
    t->SetDbType(dbSqlite, false, nullptr);
    t->autoConn = conn;
    t->integr = tiFull;
    t->keys.key[0] = static_cast<int32_t>(HotKeyWordOf(hkCtrl, 0x20));    // Ctrl+Space
    t->keys.key[kExecSlot] = static_cast<int32_t>(HotKeyWordOf(0, 0x74)); // F5 runs the script
    t->initRefs.GetRefs(*t);
    // The product's tabbed editor: its own target, with the same keys; the editor is started
    // with "-c:" naming the demo connection.
    if (auto* e = static_cast<TTargetPref*>(root.targets->FindKid(L"Quorvane Code Editor"))) {
        e->SetDbType(dbSqlite, false, nullptr);
        e->keys.key[0] = t->keys.key[0];
        e->keys.key[kExecSlot] = t->keys.key[kExecSlot];
        e->initRefs.GetRefs(*e);
    }
    root.raw_file = out;
    if (!root.Save()) {
        std::fprintf(stderr, "qv_runprep: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
