// Relation lines made to match the model: lines re-bound to their relations, lines that no
// longer match or repeat another freed with link points no line uses, missing lines made; then
// all are routed.
#include <map>

#include "modeler/DiagramEx.h"
#include "modeler/LinkLine.h"

namespace qv {

void TatDiagramEx::RemoveLinkLine(TDiagramLine* line) {
    if (!line) return;
    struct TAnchor {
        TDiagramBlock* block;
        int index;
    };
    std::vector<TAnchor> anchors;
    for (const TLinePoint* lp : {line->SourceLinkPoint(), line->TargetLinkPoint()})
        if (lp->AnchorLink() && lp->Anchor()) anchors.push_back({lp->AnchorLink(), lp->AnchorIndex()});
    DeleteControl(line);
    // The higher index first, so the lower one still names its point.
    std::sort(anchors.begin(), anchors.end(), [](const TAnchor& a, const TAnchor& b) { return a.index > b.index; });
    for (const TAnchor& a : anchors)
        if (Holds(a.block)) RemoveLinkPoint(a.block, a.index);
}

TqvLinkLine* TatDiagramEx::CreateLinkLine(TqvDBObjBlock* src, TqvDBObjBlock* dst, TlmLink* link,
                                          TDiagramLineStyle style) {
    TLinkPoint* sp = src->LinkPoints()->AddPoint(50, 0, aoNone);
    sp->FVisible = false;
    sp->FLinkConstraint = lcSourceOnly;
    const int si = sp->Index();
    TLinkPoint* tp = dst->LinkPoints()->AddPoint(50, 0, aoNone);
    tp->FVisible = false;
    tp->FLinkConstraint = lcTargetOnly;
    const int ti = tp->Index();

    auto* line = new TqvLinkLine(this);
    line->SetName(NewControlName(TqvLinkLine::StaticClass()));
    line->SourceLinkPoint()->AnchorTo(src, si);
    line->SourceLinkPoint()->FFixed = true;
    line->TargetLinkPoint()->AnchorTo(dst, ti);
    if (const TqvDiagramTheme* th = ThemeObj()) {
        line->Pen()->FColor = th->LinkColor;
        line->Pen()->FWidth = th->LinkWidth;
    }
    line->SetLineStyle(src == dst ? lsCircularArc : style);
    if (link->linkType == lt_Any) line->TargetArrow()->FShape = asSolidArrow;
    if (link->linkType == lt_1to1_NonIdent || link->linkType == lt_1toN_NonIdent) line->Pen()->FStyle = psDash;
    line->SetLink(link);
    line->SetParentComponent(this);
    // Above the layers, below every other control.
    int at = 0;
    while (at < ControlCount() && dynamic_cast<TqvLayerBlock*>(Controls(at))) ++at;
    MoveControlTo(line, at);
    line->UpdatePath();
    return line;
}

void TatDiagramEx::RecreateLinks() {
    TSelfChange self(FSelfChange);
    const TdmDiagramType kind = DiagramType();
    TLinkLineStyle lls = FLinkLineStyle;
    if (lls == llsDefault && ThemeObj()) lls = ThemeObj()->DefLinkStyle;
    if (lls == llsDefault) lls = kind == dmdPhysical ? llsSideLine : llsLine;
    const TDiagramLineStyle newStyle = lls == llsSideLine ? lsSideLine : lsLine;

    // 1. Every relation line re-bound to its relation, kept only while it still joins the
    // relation's two objects.
    const std::vector<TDiagramLine*> lines = Lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        auto* l = AsLinkLine(*it);
        if (!l) continue;
        TqvDBObjBlock* src = l->SrcObj();
        const int idx = l->SrcLinkIndex();
        bool keep = false;
        if (src && src->DBObj() && idx >= 0 && idx < src->DBObj()->links.Count()) {
            TlmLink* link = src->DBObj()->links[idx];
            l->SetLink(link);
            const TqvDBObjBlock* dst = l->DstObj();
            keep = dst && dst->DBObj() && link->IsRef(dst->DBObj());
        }
        if (!keep) DeleteControl(l);
    }

    // 2. Per block: link points without a bound line go, second lines of a relation go, and
    // the relations left without a line get one.
    std::map<std::wstring, TqvDBObjBlock*> byName; // the first block in block order of each object
    auto key = [](const std::wstring& db, const std::wstring& sch, const std::wstring& name) {
        return UpperStr(db) + L'\x1' + UpperStr(sch) + L'\x1' + UpperStr(name);
    };
    for (TqvDBObjBlock* b : ObjBlocks())
        if (const TlmDBObject* o = b->DBObj()) byName.emplace(key(o->Database(), o->Schema(), o->Name()), b);
    for (TqvDBObjBlock* b : ObjBlocks()) {
        if (!Holds(b)) continue;
        TlmDBObject* obj = b->DBObj();
        if (!obj) {
            while (b->LinkPoints()->Count() > 0) RemoveLinkPoint(b, b->LinkPoints()->Count() - 1);
            continue;
        }
        std::vector<int> count(std::size_t(obj->links.Count()), 0);
        std::vector<TLinkPoint*> points;
        for (int i = 0; i < b->LinkPoints()->Count(); ++i) points.push_back(b->LinkPoints()->Point(i));
        auto present = [&](const TLinkPoint* lp) {
            for (int i = 0; i < b->LinkPoints()->Count(); ++i)
                if (b->LinkPoints()->Point(i) == lp) return true;
            return false;
        };
        for (auto pt = points.rbegin(); pt != points.rend(); ++pt) {
            TLinkPoint* lp = *pt;
            if (!present(lp)) continue; // taken by an earlier removal of this pass
            TqvLinkLine* line = FindLinkDControl(lp);
            if (!line) {
                RemoveLinkPoint(b, lp->Index());
                continue;
            }
            const int p = obj->links.IndexOf(line->Obj);
            if (p < 0) continue; // an incoming relation: its own block sees to it
            int& c = count[std::size_t(p)];
            if (c == 0)
                c = 1;
            else if (c == 1 && line->Link()->IsRef(obj))
                c = 2; // a self-reference has both ends here
            else
                RemoveLinkLine(line);
        }
        for (int p = 0; p < obj->links.Count(); ++p) {
            if (count[std::size_t(p)] != 0) continue;
            TlmLink* link = obj->links[p];
            auto t = byName.find(key(link->refDB, link->refSchema, link->refTable));
            if (t != byName.end()) CreateLinkLine(b, t->second, link, newStyle);
        }
    }

    // 3. A logical diagram shows no table that takes part in no relation.
    if (kind == dmdLogical) {
        const std::vector<TqvDBObjBlock*> blocks = ObjBlocks();
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
            TqvDBObjBlock* b = *it;
            if (b->LinkPoints()->Count() > 0) continue;
            const TlmDBObject* o = b->DBObj();
            if (!o || o->OType == otTable || o->hidden) DeleteControl(b);
        }
    }
    UpdateLinks();
}

} // namespace qv
