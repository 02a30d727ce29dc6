/*
 * Keeps one process-wide pointer, set and read atomically, without owning what it points to.
 */
#include "module/Workspace.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<IWorkspaceSync*> gSync{nullptr};
} // namespace

IWorkspaceSync* WorkspaceSync() { return gSync.load(); }

void SetWorkspaceSync(IWorkspaceSync* sync) { gSync.store(sync); }

} // namespace qv
