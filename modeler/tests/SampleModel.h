// A shop-like model of any size for tests and the bench: tables with a key and a few columns,
// relations between them chosen by a fixed seed (some self-references), a view or two, and
// hidden objects that a few relations reach.
#pragma once
#include <random>
#include <string>

#include "modeler/dbModelObjs.h"

namespace qv {

// Fills an empty model in three passes whose order matters: shown objects take indices 0 to tables
// - 1, hidden ones follow, and relations then find both groups by index. Columns and relations
// draw from one generator, so adding or moving a draw changes everything after it for the same
// seed. When relations are asked for, tables must be at least 1.
inline void FillSampleModel(TLogicalModel& m, int tables, int relations, unsigned seed, int hiddenCount = 2,
                            bool views = true) {
    std::mt19937 rnd(seed);
    // n must be at least 1. The standard fixes the mt19937 sequence but not how the distribution
    // maps it, so another standard library may build another model from the same seed.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rnd)); };
    static const wchar_t* const stems[] = {L"Order",    L"Customer", L"Product", L"Invoice",  L"Supplier",
                                           L"Shipment", L"Payment",  L"Store",   L"Employee", L"Region"};
    for (int i = 0; i < tables; ++i) {
        TlmDBObject* o = m.NewItem();
        o->SetDatabase(L"Shop");
        o->SetSchema(i % 9 == 8 ? L"sales" : L"dbo");
        o->SetName(std::wstring(stems[i % 10]) + std::to_wstring(i));
        o->OType = views && i % 17 == 16 ? otView : otTable;
        const int cols = 3 + pick(8);
        for (int c = 0; c < cols; ++c) {
            TlmColumn* col = o->columns.NewItem();
            col->SetName(c == 0 ? L"ID" : std::wstring(c % 2 ? L"Name" : L"Ref") + std::to_wstring(c));
            col->dataType = c == 0 ? L"int" : c % 2 ? L"varchar(" + std::to_wstring(20 + 10 * c) + L")" : L"int";
            col->isnull = c > 1 && c % 3 == 0;
            col->key = c == 0 ? 'P' : 0;
        }
        TlmIndex* pk = o->keys.NewItem();
        pk->SetName(L"PK_" + o->Name());
        pk->key = 'P';
        pk->columns = {L"ID"};
    }
    for (int h = 0; h < hiddenCount; ++h) {
        TlmDBObject* o = m.NewItem();
        o->SetDatabase(L"Shop");
        o->SetSchema(L"arch");
        o->SetName(L"Archive" + std::to_wstring(h));
        o->hidden = true;
        TlmColumn* id = o->columns.NewItem();
        id->SetName(L"ID");
        id->dataType = L"int";
        id->key = 'P';
    }
    for (int r = 0; r < relations; ++r) {
        TlmDBObject* from = m.Items(pick(tables));
        // With 55 relations, number 5 goes to a hidden object and number 7 back to its own table;
        // the next would be 102 and 60.
        const bool toHidden = hiddenCount > 0 && r % 97 == 5;
        const bool self = !toHidden && r % 53 == 7;
        TlmDBObject* to = toHidden ? m.Items(tables + pick(hiddenCount)) : self ? from : m.Items(pick(tables));
        TlmLink* l = from->AddJoin(to);
        l->SetName(L"FK_" + from->Name() + L"_" + std::to_wstring(r));
        // A view at either end gives type 0 and draws no number; two tables draw 1 to 4.
        l->linkType = TlmLinkType(from->OType == otTable && to->OType == otTable ? 1 + pick(4) : 0);
        // Skips the key in column 0: three columns give index 1 or 2.
        const int src = 1 + pick(std::max(1, from->columns.Count() - 1));
        l->srcColumns = {from->columns[std::min(src, from->columns.Count() - 1)]->Name()};
        l->refColumns = {L"ID"};
    }
}

} // namespace qv
