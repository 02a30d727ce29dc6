#include "module/OptionsDialog.h"

#include <atomic>

namespace qv {

namespace {
std::atomic<IOptionsDialog*> gDialog{nullptr};
} // namespace

IOptionsDialog* OptionsDialog() { return gDialog.load(); }

void SetOptionsDialog(IOptionsDialog* dialog) { gDialog.store(dialog); }

} // namespace qv
