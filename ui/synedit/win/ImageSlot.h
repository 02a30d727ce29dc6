// One image list of the process's shared resources: its size is the module's, its pictures
// come from the folder that draws them (built after this layer), which registers its filler
// when it starts. The list is made once, at the first read, and destroyed with its slot.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <utility>

namespace qv {

class TImageSlot {
public:
    // Adds the folder's pictures to the list, in the order its users index them.
    using TFiller = void (*)(HIMAGELIST list);

    TImageSlot(int width, int height) noexcept : FWidth(width), FHeight(height) {}
    ~TImageSlot();
    TImageSlot(const TImageSlot&) = delete;
    TImageSlot& operator=(const TImageSlot&) = delete;

    // Registers who fills the list; `more` runs after the module's own step (see SetModuleStep).
    // Registering the same fillers again changes nothing; other fillers are refused (false), so
    // each list has one home.
    bool Register(TFiller fill, TFiller more = nullptr) noexcept;
    bool Registered() const noexcept { return FFill != nullptr; }
    // The list: made (width x height, 24-bit colour with a mask) and filled at the first call;
    // null before a filler is registered or when the list cannot be made. Never remade.
    HIMAGELIST Handle();
    bool Made() const noexcept { return FList != nullptr; }
    int Width() const noexcept { return FWidth; }
    int Height() const noexcept { return FHeight; }
    // What the resource module adds between the folder's fill and its `more`.
    void SetModuleStep(std::function<void(HIMAGELIST)> step) { FStep = std::move(step); }

private:
    int FWidth, FHeight;
    TFiller FFill = nullptr, FMore = nullptr;
    std::function<void(HIMAGELIST)> FStep;
    HIMAGELIST FList = nullptr;
    bool FTried = false;
};

// Appends image `index` of `from` to `to` with its mask, pixel for pixel; the new index, -1 when
// `from` has no such image.
int AppendImage(HIMAGELIST to, HIMAGELIST from, int index);

} // namespace qv
