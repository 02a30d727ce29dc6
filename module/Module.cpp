#include "module/Module.h"

#include "foundation/Errors.h"

namespace qv {

namespace {

TModuleTable& Started() {
    static TModuleTable table;
    return table;
}

} // namespace

TCmdRegistry& ProcessCommands() {
    static TCmdRegistry* reg = new TCmdRegistry; // never ends: a late window message may still look up
    return *reg;
}

void RegisterModules(TModuleTable table, TCmdRegistry& reg) {
    for (const TModule* m : table)
        if (!m->pending) reg.Register(m->rows.data(), m->rows.size());
    for (const TModule* m : table)
        if (m->pending) reg.RegisterPending(m->rows.data(), m->rows.size());
}

void StartModules(TModuleTable table, const TModuleEnv& env) {
    RegisterModules(table, ProcessCommands());
    Started() = table;
    SetPreviewTargetMaker(env.previewTarget);
    for (const TModule* m : table)
        if (m->start)
            GuardBoundary([m] { return L"start of the " + std::wstring(m->name) + L" module"; },
                          [&] { m->start(env); });
}

void StopModules(TModuleTable table) {
    for (size_t i = table.size(); i-- > 0;)
        if (const TModule* m = table[i]; m->stop)
            GuardBoundary([m] { return L"stop of the " + std::wstring(m->name) + L" module"; }, m->stop);
    Started() = {};
    SetPreviewTargetMaker(nullptr);
}

namespace {
TPreviewTargetMaker& PreviewMaker() {
    static TPreviewTargetMaker m = nullptr;
    return m;
}
} // namespace

void SetPreviewTargetMaker(TPreviewTargetMaker maker) { PreviewMaker() = maker; }

std::unique_ptr<IPreviewTarget> MakeFormPreviewTarget(std::uintptr_t editorWnd) {
    return PreviewMaker() ? PreviewMaker()(editorWnd) : nullptr;
}

int ModulePaneStates(TCmdHost& host) {
    int bits = 0;
    for (const TModule* m : Started())
        if (m->paneStates) bits |= m->paneStates(host);
    return bits;
}

} // namespace qv
