/*
 * Stores each block and connection in an allocation of its own, so pointers handed out earlier
 * stay valid while the lists grow.
 */
#include "ui/diagram/DgrLayoutArea.h"

namespace qv {

TLayoutBlock* TLayoutArea::AddBlock(int left, int top, int width, int height, TObject* obj) {
    FBlocks.push_back(std::make_unique<TLayoutBlock>(TLayoutBlock{left, top, width, height, obj}));
    return FBlocks.back().get();
}

TLayoutConnection* TLayoutArea::AddConnection(TLayoutBlock* from, TLayoutBlock* to, TObject* obj) {
    FConnections.push_back(std::make_unique<TLayoutConnection>(TLayoutConnection{from, to, obj}));
    return FConnections.back().get();
}

} // namespace qv
