/*
 * Splits a text into the longest runs of word bytes, gathers equal runs through a map and keeps
 * those that repeat. A separate rule decides from byte counts alone whether a key applies to the
 * whole group. Nothing is kept between calls.
 */
#include "ui/synedit/SyncEdit.h"

#include <map>

namespace qv {

bool IsSyncWordByte(unsigned char c) {
    return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c == '$' || c == '#' || c == '@';
}

std::vector<std::vector<TSyncSpan>> SyncEditGroups(std::string_view text, std::ptrdiff_t base) {
    // The keys are views into text, so words are not copied. The slot number keeps the order of
    // first use, which walking the sorted map would lose.
    std::map<std::string_view, std::size_t> index; // word -> its slot in order of first use
    std::vector<std::vector<TSyncSpan>> all;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsSyncWordByte(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && IsSyncWordByte(static_cast<unsigned char>(text[j]))) ++j;
        const std::string_view word = text.substr(i, j - i);
        auto [it, added] = index.try_emplace(word, all.size());
        if (added) all.emplace_back();
        // With base 100, "ab x ab" gives "ab" the spans {100, 2} and {105, 2}; "x" has one span
        // and is dropped below.
        all[it->second].push_back({base + std::ptrdiff_t(i), std::ptrdiff_t(j - i)});
        i = j;
    }
    std::vector<std::vector<TSyncSpan>> groups;
    for (auto& g : all)
        if (g.size() > 1) groups.push_back(std::move(g));
    return groups;
}

bool SyncKeyEditsGroup(TSyncKey key, std::ptrdiff_t offset, std::ptrdiff_t length, std::ptrdiff_t charBytes) {
    if (offset < 0 || offset > length) return false;
    switch (key) {
        case TSyncKey::Type:
            return true;
        case TSyncKey::Back:
            // A word of one two-byte character has length 2 and charBytes 2, so the second test
            // refuses to empty it.
            return offset >= charBytes && length > charBytes;
        case TSyncKey::Delete:
            return offset + charBytes <= length && length > charBytes;
    }
    return false;
}

} // namespace qv
