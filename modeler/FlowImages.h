// Data-flow picture blocks: every picture file in the installation's "dfimg" folder is a block
// kind of the category "Data Flow Images" (its palette glyph a "<name>-icon.*" file beside it,
// else the picture itself); a placed TqvFlowImageBlock draws its kind's picture scaled into the
// room above its caption. Pictures are read through the diagram layer's reader (DgrPictures.h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/PanCanvas.h"
#include "ui/diagram/DgrPictures.h"
#include "ui/diagram/DgrScene.h"

namespace qv {

constexpr const wchar_t* kFlowImagesCategory = L"Data Flow Images";

// Registers the folder's pictures as kinds (folder: GetAppDir() + "dfimg\" when empty). Kinds
// registered before are forgotten first.
void RegisterFlowImages(const std::wstring& folder = {});
void FreeFlowImages();
// The picture of a kind; nullptr when the list has none (or it is empty).
const TPixmap* FlowPicture(const std::wstring& kind);
// The kind names in the list's order (sorted ignoring case; duplicates kept).
std::vector<std::wstring> FlowImageNames();

class TqvFlowImageBlock : public TDiagramBlock {
    QV_CLASS(TqvFlowImageBlock, TDiagramBlock)
public:
    explicit TqvFlowImageBlock(TComponent* owner);
    void Paint(TDgrDrawer& d) override;
    // Where the picture goes in r for a caption whose text is textH high.
    static TDRect PictureRect(const TDRect& r, double textH, int pw, int ph);
};

} // namespace qv
