#include "module/CmdRegistry.h"

#include <algorithm>
#include <string>

#include "foundation/LogUnit.h"

namespace qv {

intptr_t TCmdCall::NotAvailable(const wchar_t* what) const {
    host.Missing(cmd, what ? what : L"");
    return 0;
}

namespace {

std::string Narrow(const wchar_t* s) {
    std::string r;
    for (; s && *s; ++s) r += *s < 128 ? char(*s) : '?';
    return r;
}

std::string RowText(const TCmdRow& r) {
    return std::to_string(r.first) + (r.last != r.first ? "-" + std::to_string(r.last) : "") + " (" + Narrow(r.owner) +
           ")";
}

} // namespace

void TCmdRegistry::Register(const TCmdRow* batch, size_t count) {
    std::vector<TCmdRow> all = rows;
    for (size_t i = 0; i < count; ++i) {
        if (batch[i].last < batch[i].first) throw ECmdConflict("command row " + RowText(batch[i]) + " is empty");
        all.push_back(batch[i]);
    }
    std::sort(all.begin(), all.end(), [](const TCmdRow& a, const TCmdRow& b) { return a.first < b.first; });
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].first <= all[i - 1].last)
            throw ECmdConflict("command " + RowText(all[i]) + " is already registered by " + RowText(all[i - 1]));
    rows = std::move(all);
}

void TCmdRegistry::RegisterPending(const TCmdRow* batch, size_t count) {
    std::vector<TCmdRow> parts;
    for (size_t i = 0; i < count; ++i) {
        TCmdRow part = batch[i];
        unsigned id = part.first;
        while (id <= batch[i].last) {
            const TCmdRow* owned = Find(id);
            if (owned) { // taken: go past the owner's range
                id = unsigned(owned->last) + 1;
                continue;
            }
            unsigned end = id; // the free ids from here
            while (end < batch[i].last && !Find(end + 1)) ++end;
            part.first = uint16_t(id);
            part.last = uint16_t(end);
            parts.push_back(part);
            id = end + 1;
        }
    }
    Register(parts.data(), parts.size());
}

const TCmdRow* TCmdRegistry::Find(unsigned id) const {
    auto it = std::upper_bound(rows.begin(), rows.end(), id, [](unsigned v, const TCmdRow& r) { return v < r.first; });
    if (it == rows.begin()) return nullptr;
    const TCmdRow& r = *(it - 1);
    return id <= r.last ? &r : nullptr;
}

int TCmdRegistry::State(const TCmdStateInput& in, uint32_t cmd, bool checkCtx) const {
    const TCmdRow* r = Find(cmd & 0xFFFF);
    int st = r && r->state ? r->state(in, cmd) : csEnabled;
    if (checkCtx && in.ctxObjType != 0 && st == csEnabled && r && r->ctx)
        st = r->ctx(in.ctxObjType) ? csEnabled : csDisabled;
    return st;
}

} // namespace qv
