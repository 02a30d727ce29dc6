#include "attach/win/PreviewTarget.h"

#include <windows.h>

#include "attach/SyntaxMarks.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbKinds.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"

namespace qv {

namespace {

class TPreviewTarget final : public IPreviewTarget {
public:
    TPreviewTarget(TTargetList* list, TTargetManager* trm) : list_(list), trm_(trm) {}
    ~TPreviewTarget() override {
        // The list owns its targets: one that went with its window is not freed again.
        if (list_ && trm_ && list_->Remove(trm_)) delete trm_;
    }
    void SetMessages(const std::vector<TPreviewMsg>& msgs) override {
        TTargetManager* t = Live();
        if (!t) return;
        TExecMsgArr& arr = t->SynArr();
        arr.clear();
        for (const TPreviewMsg& m : msgs) {
            TExecMessage e;
            e.errLine = m.line;
            e.errPos = m.col;
            e.errLen = m.len;
            e.errType = m.type;
            e.errMsg = m.text;
            e.errHili = {0, kMarkNotPainted, 0, kMarkNotPainted};
            arr.push_back(std::move(e));
        }
        t->ResetSynArr(false, !arr.empty());
        if (arr.empty()) t->ShowSynBar(false);
    }
    int MessageCount() const override {
        TTargetManager* t = Live();
        return t ? int(t->SynArr().size()) : 0;
    }
    bool BarShown() const override {
        TTargetManager* t = Live();
        return t && t->SynBar() && t->SynBar()->Visible();
    }
    void NewText() override {
        TTargetManager* t = Live();
        if (!t) return;
        t->DoCmd(cmdClearBookmarks, 0);
        t->synOff = true;
    }
    int MessageAt(int x, int y) const override {
        TTargetManager* t = Live();
        if (!t) return -1;
        const TExecMsgArr& arr = t->SynArr();
        if (TSyntaxBar* bar = t->SynBar(); bar && bar->Visible()) {
            POINT p{x, y};
            ::ScreenToClient(bar->wnd, &p);
            RECT rc;
            ::GetClientRect(bar->wnd, &rc);
            if (p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom) {
                const int k = bar->model.MarkAt(arr, {int(p.x), int(p.y)}, rc.right, rc.bottom);
                return k >= 0 ? bar->model.marks[size_t(k)] : -1;
            }
        }
        // A mark the editor drew, its rectangle's edges included.
        POINT p{x, y};
        ::ScreenToClient(t->wnd, &p);
        for (size_t i = 0; i < arr.size(); ++i) {
            const auto& r = arr[i].errHili;
            if (r.top != kMarkNotPainted && p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
                return int(i);
        }
        return -1;
    }

private:
    TTargetManager* Live() const { return list_ && trm_ && list_->Contains(trm_) ? trm_ : nullptr; }
    TTargetList* list_;
    TTargetManager* trm_;
};

} // namespace

std::unique_ptr<IPreviewTarget> MakePreviewTarget(std::uintptr_t editorWnd) {
    HWND wnd = HWND(editorWnd);
    if (!wnd || !::IsWindow(wnd)) return nullptr;
    try {
        TMultiConnManager* mc = MultiConnManager();
        TTargetManager* trm = mc ? mc->CreatTrg(wnd) : nullptr;
        if (!trm) return nullptr;
        trm->noCtxMenu = true;
        trm->refAssist = true;
        trm->ignoreUvPa = true;
        trm->synOff = true;
        return std::make_unique<TPreviewTarget>(mc->FTrgList, trm);
    } catch (const std::exception& e) {
        LogWrite(L"The preview's target: " + ExceptionText(e));
        return nullptr;
    }
}

} // namespace qv
