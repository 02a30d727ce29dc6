// The GDI objects and device contexts this test program's own code holds: the program's import
// slots of the GDI creators (fonts, pens, brushes, bitmaps, regions, memory DCs, window DCs)
// and of their deleters are diverted while a tally lives, so every handle made through them is
// known until it is deleted or released. Works where GetGuiResources does not count (Wine).
#pragma once
#include <windows.h>

#include <cstddef>
#include <map>
#include <string>

namespace qv {

class TGdiTally {
public:
    TGdiTally();
    ~TGdiTally();
    TGdiTally(const TGdiTally&) = delete;
    TGdiTally& operator=(const TGdiTally&) = delete;

    // False when a slot could not be diverted (the tally would miss objects).
    bool Installed() const noexcept { return FInstalled; }
    // Handles made while the tally lives and not given back yet, with the creator's name.
    std::map<void*, std::string> Live() const;
    std::size_t LiveCount() const { return Live().size(); }

private:
    bool FInstalled = false;
};

} // namespace qv
