#include "attach/win/TargetGrid.h"

#include <map>
#include <memory>

#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetExec.h"
#include "attach/win/TargetExport.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "exec/results/GridTarget.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {
namespace {

class TTargetGrid : public IGridTarget {
public:
    explicit TTargetGrid(TTargetManager& t) : t_(t) {}
    bool HasAssist() override { return t_.AssistMng() != nullptr; }
    std::wstring ServerName() override {
        TAssistManager* am = t_.AssistMng();
        return am && am->dbm ? am->dbm->dbConn.srvName : std::wstring();
    }
    int DbType() override { return t_.GetdbType(); }
    bool DbConnect() override {
        TAssistManager* am = t_.AssistMng();
        return am && t_.assistTrm && am->DbConnect(t_.assistTrm.get(), false, true, false);
    }
    bool ChangeDb(const std::wstring& db) override {
        TAssistManager* am = t_.AssistMng();
        return am && am->changeDb(db, false, true);
    }
    void RestoreDb() override {
        if (TAssistManager* am = t_.AssistMng()) am->pgRestoreDb(false);
    }
    bool StartDataPreview(const TGridPreviewArgs& a) override {
        TAssistManager* am = t_.AssistMng();
        return am && TargetDataPreview(t_, *am, a.stmText, a.tabCapt, a.tabName, a.preview, a.curLine, a.iconTyp,
                                       a.refreshPan);
    }
    // Save As Script: the table's data scripted through the target's export (its dialog,
    // Messages pane and process-list entry).
    bool CanRunCommand(std::uint16_t cmd) override { return cmd == cmdScriptData && t_.AssistMng() && t_.pref; }
    void RunCommand(std::uint16_t cmd, const std::wstring& arg) override {
        TAssistManager* am = t_.AssistMng();
        if (CanRunCommand(cmd) && t_.assistTrm && am->DbConnect(t_.assistTrm.get(), false, true, false))
            TargetStartExport(t_, *am, cmd, arg);
    }
    std::wstring GridFontName() override { return Options() ? Options()->tblFont.name : std::wstring(); }
    int GridFontSize() override { return Options() ? Options()->tblFont.size : 0; }
    TColor MatchColor() override {
        TAssistManager* am = t_.AssistMng();
        return am && am->pref && am->pref->fltHlt ? TColor(am->pref->fltHlt) : clRed;
    }
    std::wstring ExportFmt() override { return t_.pref ? t_.pref->exportFmt : std::wstring(); }
    std::uintptr_t EditorWnd() override { return reinterpret_cast<std::uintptr_t>(t_.wnd); }
    // The key marks of the table's columns in the catalogue cache: every column marked P forms
    // the primary key, every column marked U the unique key.
    bool TableKeys(const std::wstring& table, std::vector<TGridTableKey>& keys) override {
        TAssistManager* am = t_.AssistMng();
        if (!am || !am->cache) return false;
        TAssistData ad;
        if (!am->InitAssistData(ad)) return false;
        if (!am->FindObject(table, ad, 0, 2) || !ad.pobj[3]) return false;
        const int arr = am->CacheGetData(ad);
        if (arr < 2 || arr >= int(am->cache->obj.size())) return false;
        TGridTableKey primary{L'P', {}}, unique{L'U', {}};
        for (TCacheObject& col : am->cache->obj[size_t(arr)]) {
            if (!col.raw) continue;
            const char k = col.raw->col_key;
            TGridKeyCol kc{col.name(), col.raw->col_isnull == 'Y'};
            if (k == 'P' || k == 'p') primary.cols.push_back(kc);
            if (k == 'U' || k == 'u') unique.cols.push_back(kc);
        }
        if (!primary.cols.empty()) keys.push_back(primary);
        if (!unique.cols.empty()) keys.push_back(unique);
        return true;
    }

private:
    TOptionsPref* Options() { return t_.list && t_.list->prefs ? t_.list->prefs->options.get() : nullptr; }
    TTargetManager& t_;
};

std::map<TTargetManager*, std::unique_ptr<TTargetGrid>>& Grids() {
    static std::map<TTargetManager*, std::unique_ptr<TTargetGrid>> m;
    return m;
}

} // namespace

IGridTarget* TargetGrid(TTargetManager& t) {
    auto& g = Grids()[&t];
    if (!g) g = std::make_unique<TTargetGrid>(t);
    return g.get();
}

void InstallTargetGrid() {
    if (!GridTargetResolver())
        GridTargetResolver() = [](void* trm) -> IGridTarget* {
            return trm ? TargetGrid(*static_cast<TTargetManager*>(trm)) : nullptr;
        };
}

} // namespace qv
