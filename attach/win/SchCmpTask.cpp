#include "attach/win/SchCmpTask.h"

#include <windows.h>

#include "assist/cache/AssistUnit.h"
#include "attach/win/MultiConnManager.h"
#include "compare/schema/SchemaCompare.h"
#include "db/DbUnit.h"
#include "foundation/Global.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

namespace {

// The script in the system's code page, as the command line's files have always been.
bool SaveAnsi(const std::wstring& file, const std::wstring& text) {
    std::string bytes;
    if (!text.empty()) {
        const int n = ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        bytes.resize(std::size_t(n));
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    }
    return SaveFileWhole(file, bytes).empty();
}

} // namespace

int SchemaCompareFromCmdLine(const TSchCmpTaskArgs& a, const TCmdOutput& o) {
    TMultiConnManager* mc = MultiConnManager();
    TSchCmpCmdEnv env;
    env.findConnection = [mc](const std::wstring& name, bool& found) -> TAssistManager* {
        const int idx = mc ? mc->FindConnection(name) : -1;
        found = idx >= 0;
        if (!found) return nullptr;
        TAssistManager* am = mc->GetConn(idx);
        if (am && am->dbm && !am->dbm->connected) am->DbConnect(am->trm, false, true, false);
        return am && am->dbm && am->dbm->connected ? am : nullptr;
    };
    if (TPrefsRoot* root = mc ? mc->GetPrefsRoot() : nullptr; root && root->schemaCmp)
        for (int i = 0; i < root->schemaCmp->Count(); ++i)
            if (auto* r = dynamic_cast<TSchemaComparePref*>(root->schemaCmp->Kid(i))) env.ruleSets.push_back(r);
    env.out = o.out;
    env.err = o.err;
    env.startProgram = [](const std::wstring& program, const std::wstring& params) {
        return ShellExec(nullptr, program, params);
    };
    env.saveFile = SaveAnsi;
    env.editorProgram = GetAppDir() + L"Scrivlet64.exe";
    env.tempDir = GetTempDir();
    TSchemaCompare cmp;
    return cmp.ExecFromCmdLine(a.srcConn, a.srcName, a.srcRules, a.dstConn, a.dstName, a.dstRules, a.flags, a.ignTypes,
                               a.action, a.outFile, a.logFile, env);
}

} // namespace qv
