/*
 * Gives each flow-chart block its outline and makes the blocks known to the palette and to form
 * text. The shared base constructor sets size, text cell and link points, so the concrete classes
 * differ only in the path they build. The inherited painting calls GetBlockPath with the target
 * rectangle, and every outline takes its measures from that rectangle, so it scales with the
 * block. RegisterFlowBlocks has to run before a palette can list these kinds.
 */
#include "ui/diagram/DgrFlowBlocks.h"

#include "ui/diagram/DgrKinds.h"

namespace qv {

QV_IMPLEMENT_CLASS(TFlowBlock);
void TFlowBlock::DefineProps(TClassBuilder<TFlowBlock>&) {}

// The link points get the indexes 0 to 3 for top, bottom, left and right. Lines refer to them by
// index, so keep this order and add further points at the end.
TFlowBlock::TFlowBlock(TComponent* owner) : TDiagramBlock(owner) {
    FWidth = 120;
    FHeight = 60;
    DefaultCell();
    FLinkPoints->AddPoint(50, 0, aoUp);
    FLinkPoints->AddPoint(50, 100, aoDown);
    FLinkPoints->AddPoint(0, 50, aoLeft);
    FLinkPoints->AddPoint(100, 50, aoRight);
}

// The concrete blocks publish nothing beyond what they inherit, hence the empty DefineProps.
#define QV_FLOW_IMPL(Name)    \
    QV_IMPLEMENT_CLASS(Name); \
    void Name::DefineProps(TClassBuilder<Name>&) {}

QV_FLOW_IMPL(TFlowTerminalBlock)
void TFlowTerminalBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    const double e = std::min(r.Width(), r.Height());
    p.AddRoundRect(r, e, e);
}

QV_FLOW_IMPL(TFlowInputBlock)
void TFlowInputBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    // The slant is a sixth of the width: at 120 wide the top edge starts 20 in from the left and
    // the bottom edge ends 20 short of the right.
    const double s = r.Width() / 6;
    p.AddPolygon({{r.left + s, r.top}, {r.right, r.top}, {r.right - s, r.bottom}, {r.left, r.bottom}});
}

QV_FLOW_IMPL(TFlowDocumentBlock)
void TFlowDocumentBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    // The lower edge runs from right to left as one S-shaped curve. At a height of 60 the wave is
    // 7.5, and the curve stays inside r although its second control point lies 7.5 below it.
    const double w = r.Width(), h = r.Height(), wave = h / 8;
    p.MoveTo({r.left, r.top});
    p.LineTo({r.right, r.top});
    p.LineTo({r.right, r.bottom - wave});
    p.BezierTo({r.right - w / 4, r.bottom - 3 * wave}, {r.left + w / 4, r.bottom + wave}, {r.left, r.bottom - wave});
    p.Close();
}

QV_FLOW_IMPL(TFlowDecisionBlock)
void TFlowDecisionBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    const TDPoint c = r.Center();
    p.AddPolygon({{c.x, r.top}, {r.right, c.y}, {c.x, r.bottom}, {r.left, c.y}});
}

QV_FLOW_IMPL(TFlowDataBlock)
void TFlowDataBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    // The two ends are halves of equal ellipses. The right one sweeps by -180 and curves into the
    // block, the left one by 180 and bulges outwards. A 120 x 60 block gives e = 30, so each end
    // is 15 deep.
    const double e = std::min(r.Width() / 4, r.Height());
    p.MoveTo({r.left + e / 2, r.top});
    p.LineTo({r.right, r.top});
    p.ArcTo({r.right - e / 2, r.top, r.right + e / 2, r.bottom}, 270, -180);
    p.LineTo({r.left + e / 2, r.bottom});
    p.ArcTo({r.left, r.top, r.left + e, r.bottom}, 90, 180);
    p.Close();
}

QV_FLOW_IMPL(TFlowCommentBlock)
void TFlowCommentBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    // The cut at the top right corner is a quarter of the shorter side: 15 for 120 x 60.
    const double f = std::min(r.Width(), r.Height()) / 4;
    p.AddPolygon(
        {{r.left, r.top}, {r.right - f, r.top}, {r.right, r.top + f}, {r.right, r.bottom}, {r.left, r.bottom}});
}

QV_FLOW_IMPL(TFlowActionBlock)
void TFlowActionBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    const double e = std::min({12.0, r.Width() / 2, r.Height() / 2});
    p.AddRoundRect(r, e, e);
}

QV_FLOW_IMPL(TDatabaseBlock)
void TDatabaseBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    // e is the full height of the lid's ellipse, 20 for a 120 x 60 block. The sides therefore
    // start and stop e / 2 from the top and bottom.
    const double e = std::min(r.Height() / 3, r.Width() / 2);
    p.MoveTo({r.left, r.top + e / 2});
    p.ArcTo({r.left, r.top, r.right, r.top + e}, 180, 180);
    p.LineTo({r.right, r.bottom - e / 2});
    p.ArcTo({r.left, r.bottom - e, r.right, r.bottom}, 0, 180);
    p.Close();
    // The rim of the top lid.
    p.MoveTo({r.left, r.top + e / 2});
    // Same ellipse as the lid's back edge, swept the other way to give its lower, front half.
    p.ArcTo({r.left, r.top, r.right, r.top + e}, 180, -180);
}

QV_FLOW_IMPL(TFlowListBlock)
void TFlowListBlock::GetBlockPath(TDgrPath& p, const TDRect& r) const {
    p.AddRect(r);
    // The header band is 20 high, but never more than a third of the block: a height of 30 gives
    // 10.
    const double band = std::min(20.0, r.Height() / 3);
    p.MoveTo({r.left, r.top + band});
    p.LineTo({r.right, r.top + band});
}

void RegisterFlowBlocks() {
    // TDiagramKinds::Register appends without looking for duplicates, so a second run would list
    // each block twice.
    static bool done = false;
    if (done) return;
    done = true;
    struct TEntry {
        const wchar_t* id;
        const wchar_t* caption;
        const TClassInfo& cls;
    };
    const TEntry entries[] = {
        {L"flowterminal", L"Terminal", TFlowTerminalBlock::StaticClass()},
        {L"flowaction", L"Action", TFlowActionBlock::StaticClass()},
        {L"flowdecision", L"Decision", TFlowDecisionBlock::StaticClass()},
        {L"flowinput", L"Input", TFlowInputBlock::StaticClass()},
        {L"flowdocument", L"Document", TFlowDocumentBlock::StaticClass()},
        {L"flowdata", L"Data", TFlowDataBlock::StaticClass()},
        {L"flowcomment", L"Comment", TFlowCommentBlock::StaticClass()},
        {L"database", L"Database", TDatabaseBlock::StaticClass()},
        {L"flowlist", L"List", TFlowListBlock::StaticClass()},
    };
    for (const TEntry& e : entries) {
        TDControlKind k;
        k.id = e.id;
        k.caption = e.caption;
        k.category = kFlowchartCategory;
        // Takes the address of the class object the reference is bound to, not of the local table,
        // so it stays valid after this function returns.
        k.cls = &e.cls;
        TDiagramKinds::Register(std::move(k));
        TRegistry::Register(e.cls);
    }
}

} // namespace qv
