/*
 * Holds the kinds in one shared list, in the order they were registered, and searches it from the
 * front without regard to case.
 */
#include "ui/diagram/DgrKinds.h"

#include "foundation/MySysUtils.h"

namespace qv {

namespace {
std::vector<TDControlKind>& Kinds() {
    // Built on first use, so registering works even during static initialization.
    static std::vector<TDControlKind> kinds;
    return kinds;
}
} // namespace

void TDiagramKinds::Register(TDControlKind kind) { Kinds().push_back(std::move(kind)); }

const TDControlKind* TDiagramKinds::Find(const std::wstring& id) {
    for (const TDControlKind& k : Kinds())
        if (EqualText(k.id, id)) return &k;
    return nullptr;
}

// The pointers lead into the shared list; a later Register or Unregister can invalidate them.
std::vector<const TDControlKind*> TDiagramKinds::InCategory(const std::wstring& category) {
    std::vector<const TDControlKind*> out;
    for (const TDControlKind& k : Kinds())
        if (EqualText(k.category, category)) out.push_back(&k);
    return out;
}

const std::vector<TDControlKind>& TDiagramKinds::All() { return Kinds(); }

void TDiagramKinds::Unregister(const std::wstring& category) {
    std::erase_if(Kinds(), [&](const TDControlKind& k) { return EqualText(k.category, category); });
}

} // namespace qv
