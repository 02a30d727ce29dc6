#include "foundation/prefs/PrefTypes.h"

#include "foundation/prefs/MyPrefFile.h"
#include "foundation/prefs/PrefText.h"
#include "foundation/prefs/PrefsLog.h"

namespace qv {

std::vector<TSqlRefEntry> SqlRefList;

int ReadEnum(const TMyPrefList& l, const char* key, int count, int def) {
    int v = l.GetInt(key, def);
    if (v >= 0 && v < count) return v;
    PrefsReport(pmLogWarning, L"Options file: \"" + PrefAnsiDecode(key) + L"\" value " + std::to_wstring(v) +
                                  L" is out of range; the default is used.");
    return def;
}

void TFontProps::Load(const TMyPrefList& l, const std::string& prefix, const TFontProps& def) {
    name = l.GetHexStr(prefix + ".name", def.name);
    size = l.GetInt(prefix + ".size", def.size);
    color = l.GetInt(prefix + ".color", def.color);
    style = static_cast<uint8_t>(l.GetInt(prefix + ".style", def.style));
}

void TFontProps::Save(TMyPrefList& l, const std::string& prefix) const {
    l.SetHexStr(prefix + ".name", name, false);
    l.SetInt(prefix + ".size", size);
    l.SetInt(prefix + ".color", color);
    l.SetInt(prefix + ".style", style);
}

const THotKeyDef HotKeyDefs[kHotKeyCount] = {
    {"assist", "hotAssist", 0},
    {"refer", "hotRefer", 0},
    {"struct", "hotStruct", 0},
    {"bird", "hotBird", 0},
    {"dbExplorer", "hotExplorer", 60500},
    {"ddlView", "hotDDL", 0},
    {"tblView", "hotTable", 0},
    {"tblExport", "hotExport", 40703},
    {"exec", "hotExec", 0},
    {"execOn", "hotExecOn", 0},
    {"synCheck", "hotSynCheck", 0},
    {"spell", "hotSpell", 0},
    {"format", "hotFormat", 0},
    {"formatCust", "hotFormatCust", 70100},
    {"fileDiff", "hotDiff", 0},
    {"hotBrack", "hotBrackets", 0},
    {"brackSel", "hotBracketsSel", 0},
    {"comment", "hotComment", 0},
    {"comment2", "hotComment2", 40703},
    {"uncomment", "hotUncomment", 0},
    {"bmAdd", "hotBmAdd", 40603},
    {"bmJump", "hotBmJump", 40603},
    {"showDep", "hotShowDep", 50000},
    {"selStmt", "hotSelStmt", 50100},
    {"exeSelStmt", "hotExeSelStmt", 60400},
    {"searchWeb", "hotSearchWeb", 50200},
    {"execHist", "hotExecHist", 60200},
    {"searchCode", "hotSearchCode", 60200},
    {"recentDoc", "hotRecentDoc", 60600},
    {"execPlan", "hotExecPlan", 90200},
    {"tabMng", "hotTabMng", 90200},
    {"taskMng", "hotTaskMng", 90200},
    {"sessMon", "hotSessMon", 90200},
    {"codeVis", "hotCodeVis", 90200},
    {"refreshCache", "hotRefreshCache", 80000},
    {"closeAll", "hotCloseAll", 0},
    {"target", "hotTarget", 0},
};

void TKeysPref::Load(const TMyPrefList& l) {
    for (int i = 0; i < kHotKeyCount; ++i) key[static_cast<size_t>(i)] = l.GetHexInt(HotKeyDefs[i].key, 0);
}

void TKeysPref::Save(TMyPrefList& l) const {
    for (int i = 0; i < kHotKeyCount; ++i) l.SetHexInt(HotKeyDefs[i].key, key[static_cast<size_t>(i)], 2);
}

void TKeysPref::Merge(const TKeysPref& old, int version) {
    for (int i = 0; i < kHotKeyCount; ++i)
        if (HotKeyDefs[i].firstVersion <= version) key[static_cast<size_t>(i)] = old.key[static_cast<size_t>(i)];
}

bool FindSqlRefIndex(int32_t id, int& index) {
    for (size_t i = 0; i < SqlRefList.size(); ++i)
        if (SqlRefList[i].id == id) {
            index = static_cast<int>(i);
            return true;
        }
    index = -1;
    return false;
}

int32_t FindSqlRefId(int dbType, uint32_t version, int azureFlag) {
    const TSqlRefEntry* cand = nullptr;
    for (size_t k = SqlRefList.size(); k-- > 0;) {
        const TSqlRefEntry& e = SqlRefList[k];
        if (e.dbType != dbType) continue;
        if (dbType == dbSqlServer && PrefContainsText(e.name, L"Azure") != (azureFlag == 1)) continue;
        if (version == 0) return e.id;
        if (e.version == version) return e.id;
        if (!cand) {
            cand = &e;
            continue;
        }
        uint32_t g = e.version, h = cand->version;
        if ((version < h && g < h) || (g < version && (h > version || h < g))) cand = &e;
    }
    return cand ? cand->id : 0;
}

} // namespace qv
