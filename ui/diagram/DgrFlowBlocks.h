// The flow-chart blocks of the diagram layer, each an outline of its own with a centred text:
// terminal, input, document, decision, data, comment, action, database and list. Registered as
// kinds of the category "Flowchart".
#pragma once
#include "ui/diagram/DgrScene.h"

namespace qv {

constexpr const wchar_t* kFlowchartCategory = L"Flowchart";

class TFlowBlock : public TDiagramBlock {
    QV_CLASS(TFlowBlock, TDiagramBlock)
public:
    explicit TFlowBlock(TComponent* owner);
};

#define QV_FLOW_BLOCK(Name)                                                \
    class Name : public TFlowBlock {                                       \
        QV_CLASS(Name, TFlowBlock)                                         \
    public:                                                                \
        explicit Name(TComponent* owner) : TFlowBlock(owner) {}            \
        void GetBlockPath(TDgrPath& path, const TDRect& r) const override; \
    }

QV_FLOW_BLOCK(TFlowTerminalBlock);
QV_FLOW_BLOCK(TFlowInputBlock);
QV_FLOW_BLOCK(TFlowDocumentBlock);
QV_FLOW_BLOCK(TFlowDecisionBlock);
QV_FLOW_BLOCK(TFlowDataBlock);
QV_FLOW_BLOCK(TFlowCommentBlock);
QV_FLOW_BLOCK(TFlowActionBlock);
QV_FLOW_BLOCK(TDatabaseBlock);
QV_FLOW_BLOCK(TFlowListBlock);
#undef QV_FLOW_BLOCK

// Registers the classes for form text and the kinds for the palette (once).
void RegisterFlowBlocks();

} // namespace qv
