#include "ui/win/SplitterEx.h"

#include <typeinfo>
#include <vector>

#include "ui/PanSplit.h"

namespace qv {

void TSplitterEx::DefineProps(TClassBuilder<TSplitterEx>&) {}
QV_IMPLEMENT_CLASS(TSplitterEx);

void TSplitterEx::Paint(HDC dc, const RECT& client) {
    TSplitter::Paint(dc, client);
    for (const TPoint& p : GripDots(client.right, client.bottom, Vertical())) {
        ::SetPixel(dc, p.x, p.y, ::GetSysColor(COLOR_BTNSHADOW));
        ::SetPixel(dc, p.x + 1, p.y, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::SetPixel(dc, p.x, p.y + 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::SetPixel(dc, p.x + 1, p.y + 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

int UseSplitterEx(TComponent* form) {
    if (!form) return 0;
    std::vector<TSplitter*> plain;
    for (int i = 0; i < form->ComponentCount(); ++i)
        // The C++ class, not the reflected one: a descendant without a class record of its own
        // reports its parent's.
        if (TComponent* c = form->Components(i); typeid(*c) == typeid(TSplitter))
            plain.push_back(static_cast<TSplitter*>(c));
    for (TSplitter* old : plain) {
        auto* ex = new TSplitterEx(form);
        const std::wstring name = old->Name();
        old->SetName(L"");
        ex->SetVisible(old->Visible());
        ex->SetColor(old->Color());
        ex->SetHint(old->Hint());
        ex->SetTag(old->Tag());
        ex->FMinSize = old->FMinSize;
        ex->OnMoved = old->OnMoved;
        ex->SetAlign(old->Align());
        ex->SetAnchors(old->Anchors());
        ex->SetBounds(old->Left(), old->Top(), old->Width(), old->Height());
        ex->SetParent(old->Parent());
        // The new one holds the old one's bounds before the old one goes: the aligned controls
        // keep their order.
        delete old;
        ex->SetName(name);
        if (ex->Parent()) ex->Parent()->Realign();
    }
    return int(plain.size());
}

} // namespace qv
