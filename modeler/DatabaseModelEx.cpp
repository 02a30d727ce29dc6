/*
 * Keeps three things in step: the logical model, the diagram controls that draw it, and the model
 * file that stores both. Changes go through DeleteObject and EditObject, which update the controls
 * along with the objects and set modified. Save turns the logical model and then each control's
 * text into XML; Load clears the controls and the model and fills them again in that same order.
 * The attribute helpers between them define the file's conventions: what may be missing, which
 * ranges hold, and how a fault becomes an EModelFileError. FFileName, FVersion and modified change
 * together once a save has succeeded.
 */
#include "modeler/DatabaseModelEx.h"

#include "foundation/prefs/DamagedFile.h"

#include <charconv>
#include <climits>
#include <sstream>

#include <pugixml.hpp>

#include "foundation/LogUnit.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "modeler/DBObjBlock.h"
#include "modeler/DiagramEx.h"
#include "ui/dfm/FormText.h"

namespace qv {

const wchar_t* const kNotAModelFile =
    L"The chosen XML file does not appear to be a valid Quorvane project file, please choose the correct file.";

namespace {
// A plain pointer that is never deleted here: whoever sets an editor keeps it alive, and sets
// nullptr before destroying it.
TObjectEditor* g_editor = nullptr;
} // namespace

void SetObjectEditor(TObjectEditor* editor) { g_editor = editor; }
TObjectEditor* ObjectEditor() { return g_editor; }

// The order fixes the positions that the file format relies on: physical is 0, logical 1,
// conceptual 2.
TDatabaseModelEx::TDatabaseModelEx(TDiagramHost* ADiagramHost) : FDiagramHost(ADiagramHost) {
    NewDiagram(dmdPhysical);
    NewDiagram(dmdLogical);
    NewDiagram(dmdConceptual);
}

TDatabaseModelEx::~TDatabaseModelEx() {
    // The controls go first: their blocks point into the logical model.
    diagrams.clear();
    logicalModel.reset();
}

// The host is tested before the base class makes the diagram, so a model without a host holds no
// diagram that lacks a control. The diagram and its control point at each other, and the control
// reaches the host only when both links are set.
TdmDiagram* TDatabaseModelEx::NewDiagram(TdmDiagramType diagramType) {
    if (!FDiagramHost) return nullptr;
    TdmDiagram* d = TDatabaseModel::NewDiagram(diagramType);
    auto* control = new TatDiagramEx(nullptr);
    control->SetDiagramObj(d);
    d->designer = control;
    FDiagramHost->PlaceDiagram(*control);
    return d;
}

// Any index outside the list gives nullptr, so with three diagrams both -1 and 3 are harmless to
// ask for.
TatDiagramEx* TDatabaseModelEx::Designer(int i) const {
    if (i < 0 || i >= int(diagrams.size())) return nullptr;
    return TatDiagramEx::GetDiagram(diagrams[std::size_t(i)].get());
}

// Takes one of two paths by the runtime type of obj. A diagram leaves the list, and conceptual
// controls that showed it lose their reference; a database object loses its blocks first and is
// then removed from the logical model.
void TDatabaseModelEx::DeleteObject(TObject* obj) {
    if (auto* d = dynamic_cast<TdmDiagram*>(obj)) {
        auto it = std::find_if(diagrams.begin(), diagrams.end(), [&](const auto& p) { return p.get() == d; });
        if (it != diagrams.end()) {
            // From here on obj serves only as an address to compare with, and is not dereferenced.
            diagrams.erase(it);
            for (const auto& other : diagrams) {
                if (other->diagramType != dmdConceptual) continue;
                TatDiagramEx* c = TatDiagramEx::GetDiagram(other.get());
                for (int i = 0; c && i < c->ControlCount(); ++i)
                    if (c->Controls(i)->Obj == obj) c->Controls(i)->Obj = nullptr;
            }
        }
    } else if (auto* o = dynamic_cast<TlmDBObject*>(obj)) {
        // Has to be worked out while o is still in the model, because its links are not to be read
        // after Remove.
        bool toHidden = false;
        for (const auto& l : o->links)
            if (IsRefToHidden(l.get())) toHidden = true;
        // Blocks point into the logical model, so they go before the object does. Conceptual
        // diagrams are passed over here.
        for (const auto& d : diagrams) {
            if (d->diagramType == dmdConceptual) continue;
            if (TatDiagramEx* c = TatDiagramEx::GetDiagram(d.get()))
                if (TDiagramControl* b = c->FindDControl(o)) c->DeleteControl(b);
        }
        logicalModel->Remove(o);
        // With a shown A linked to a hidden H, deleting A may leave H without a way to reach it.
        // The search costs a walk over the whole model, so it runs only when o had such a link.
        if (toHidden) DeleteUnusedHidden();
    }
    modified = true;
}

// Walks outwards from the shown objects and deletes the hidden ones it never meets. Say shown A
// links to hidden H1, H1 links to hidden H2, and nothing links to hidden H3: the walk takes A,
// moves H1 out of the candidates, then H2 by way of H1, and H3 is left to be deleted. Only
// outgoing links count, so a hidden object that merely links to a shown one is not kept by that.
void TDatabaseModelEx::DeleteUnusedHidden() {
    std::vector<TlmDBObject*> candidates;
    for (const auto& o : *logicalModel)
        if (o->hidden) candidates.push_back(o.get());
    if (candidates.empty()) return;
    // Every hidden object a chain of relations from a shown object reaches is kept.
    std::vector<const TlmDBObject*> walk;
    for (const auto& o : *logicalModel)
        if (!o->hidden) walk.push_back(o.get());
    while (!walk.empty() && !candidates.empty()) {
        const TlmDBObject* from = walk.back();
        walk.pop_back();
        for (const auto& l : from->links) {
            // A link to a shown object, or to a hidden one already reached, finds no candidate.
            // Each hidden object therefore enters the walk at most once, and cycles of links come
            // to an end.
            auto it =
                std::find_if(candidates.begin(), candidates.end(), [&](const TlmDBObject* c) { return l->IsRef(c); });
            if (it == candidates.end()) continue;
            walk.push_back(*it);
            candidates.erase(it);
        }
    }
    for (TlmDBObject* o : candidates) {
        for (const auto& d : diagrams) {
            if (d->diagramType == dmdConceptual) continue;
            if (TatDiagramEx* c = TatDiagramEx::GetDiagram(d.get()))
                if (TDiagramControl* b = c->FindDControl(o)) c->DeleteControl(b);
        }
        logicalModel->Remove(o);
    }
}

// A missing editor, a null obj or an edit that was not committed returns false before any diagram
// or the modified flag is touched.
bool TDatabaseModelEx::EditObject(TlmDBObject* obj, TObject* subObj) {
    if (!g_editor || !obj || !g_editor->EditObj(obj, this, subObj)) return false;
    for (const auto& d : diagrams)
        if (TatDiagramEx* c = TatDiagramEx::GetDiagram(d.get())) {
            // The edit may have changed the relations, so each diagram with a block for the object
            // drops that block's link points and builds its links anew. Diagrams without such a
            // block are left alone.
            if (auto* b = dynamic_cast<TqvDBObjBlock*>(c->FindDControl(obj))) {
                c->ClearLinkPoints(b);
                c->RecreateLinks();
            }
        }
    modified = true;
    return true;
}

// ---- the model file ------------------------------------------------------------------------

namespace {

std::string U8(const std::wstring& s) { return EncodeUtf8(s); }
std::wstring W(const char* s) { return DecodeUtf8(s); }

// Gives messages such as: <column> attribute "isnull" is missing. Since it never returns, Bool can
// end in a call to it without a return value.
[[noreturn]] void Fail(const pugi::xml_node& n, const char* attr, const std::string& why) {
    throw EModelFileError("<" + std::string(n.name()) + "> attribute \"" + attr + "\" " + why);
}

// For attributes that must be present. An empty value is accepted, and Save writes these
// attributes even when they are empty, so only a truly absent one is a fault.
std::wstring Text(const pugi::xml_node& n, const char* attr) {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) Fail(n, attr, "is missing");
    return W(a.value());
}

// The whole value has to be a number within lo to hi: "12" passes, while "12x", "" and "+" are
// refused as not an integer. A number too large for int gets that same message, not the one about
// the range.
int Int(const pugi::xml_node& n, const char* attr, int lo, int hi) {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) Fail(n, attr, "is missing");
    const std::string v = a.value();
    int out = 0;
    const char* b = v.data();
    const char* e = b + v.size();
    // std::from_chars accepts a minus sign but no plus, so "+5" is read from its second character.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    if (ec != std::errc() || p != e || b == e) Fail(n, attr, "is not an integer: \"" + v + "\"");
    if (out < lo || out > hi) Fail(n, attr, "is out of range: " + v);
    return out;
}

// Accepts true and false in any letter case, or a whole integer where anything but zero is true:
// "TRUE" and "-1" give true, "0" gives false, and "yes" or an empty value is a fault.
bool Bool(const pugi::xml_node& n, const char* attr) {
    pugi::xml_attribute a = n.attribute(attr);
    if (!a) Fail(n, attr, "is missing");
    const std::string v = a.value();
    std::string low;
    for (char ch : v) low += AsciiLower(ch);
    if (low == "true") return true;
    if (low == "false") return false;
    long long num = 0;
    const char* b = v.data();
    const char* e = b + v.size();
    auto [p, ec] = std::from_chars(b, e, num);
    if (ec == std::errc() && p == e && b != e) return num != 0;
    Fail(n, attr, "is not a boolean: \"" + v + "\"");
}

// Missing and empty both give 0, which AttrKey writes back as an empty value. Only the first
// character counts, so "PK" gives 'P', and one outside ASCII becomes '?' because the key is a
// single char.
char Key(const pugi::xml_node& n, const char* attr) {
    const std::wstring k = n.attribute(attr) ? W(n.attribute(attr).value()) : std::wstring();
    return k.empty() ? 0 : char(k[0] < 128 ? k[0] : '?');
}

// For attributes that a file may leave out. Unlike Text it does not tell a missing value from an
// empty one.
std::wstring Optional(const pugi::xml_node& n, const char* attr) {
    return n.attribute(attr) ? W(n.attribute(attr).value()) : std::wstring();
}

// Pass a std::wstring here, not a wide literal: a bare pointer would prefer the bool overload and
// be written as "true".
void Attr(pugi::xml_node n, const char* name, const std::wstring& v) { n.append_attribute(name) = U8(v).c_str(); }
void Attr(pugi::xml_node n, const char* name, int v) { n.append_attribute(name) = v; }
void Attr(pugi::xml_node n, const char* name, bool v) { n.append_attribute(name) = v ? "true" : "false"; }
// The temporary string lives until the end of the statement, by which time the attribute has taken
// its own copy.
void AttrKey(pugi::xml_node n, const char* name, char k) {
    n.append_attribute(name) = k ? std::string(1, k).c_str() : "";
}

} // namespace

void TDatabaseModelEx::Save(const std::wstring& AFileName) {
    // Kept in a local until the file is written. A modified model at version 4 is written as 5; if
    // that fails FVersion stays 4 and the next try writes 5 again, and saving once more without
    // changes keeps 5.
    const int version = modified ? FVersion + 1 : FVersion;
    pugi::xml_document doc;
    // XML allows the declaration only at the very start, so it is appended before the root.
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("dbm");
    pugi::xml_node model = root.append_child("model");
    Attr(model, "version", version);
    for (const auto& o : *logicalModel) {
        pugi::xml_node x = model.append_child("obj");
        Attr(x, "name", o->Name());
        Attr(x, "schema", o->Schema());
        Attr(x, "database", o->Database());
        // Stored as a number, so the order of the enumerators is part of the file format; the same
        // goes for linktype below.
        Attr(x, "objtype", int(o->OType));
        Attr(x, "hidden", o->hidden);
        Attr(x, "comment", o->Comment());
        pugi::xml_node cols = x.append_child("columns");
        for (const auto& c : o->columns) {
            pugi::xml_node n = cols.append_child("column");
            Attr(n, "name", c->Name());
            Attr(n, "datatype", c->dataType);
            Attr(n, "isnull", c->isnull);
            AttrKey(n, "key", c->key);
            Attr(n, "default", c->default_);
            Attr(n, "comment", c->Comment());
        }
        pugi::xml_node links = x.append_child("links");
        for (const auto& l : o->links) {
            pugi::xml_node n = links.append_child("link");
            Attr(n, "name", l->Name());
            // A relation is stored by the names of its target and not by position, so objects can
            // be written and read in any order.
            Attr(n, "refobj", l->refTable);
            Attr(n, "refsch", l->refSchema);
            Attr(n, "refdb", l->refDB);
            Attr(n, "linktype", int(l->linkType));
            Attr(n, "ondelete", l->onDelete);
            Attr(n, "onupdate", l->onUpdate);
            Attr(n, "comment", l->Comment());
            // Columns are written as pairs, so the shorter list decides: three source and two
            // referenced columns give two refcol elements.
            for (std::size_t i = 0; i < std::min(l->srcColumns.size(), l->refColumns.size()); ++i) {
                pugi::xml_node rc = n.append_child("refcol");
                Attr(rc, "src", l->srcColumns[i]);
                Attr(rc, "ref", l->refColumns[i]);
            }
        }
        pugi::xml_node idx = x.append_child("indexes");
        for (const auto& k : o->keys) {
            pugi::xml_node n = idx.append_child("index");
            Attr(n, "name", k->Name());
            AttrKey(n, "key", k->key);
            Attr(n, "comment", k->Comment());
            for (const std::wstring& col : k->columns) Attr(n.append_child("col"), "name", col);
        }
    }
    pugi::xml_node dgrs = root.append_child("diagrams");
    // The position is the element's name, from "diagram0" on, and LoadWhole looks it up by the
    // same number. Reordering the diagrams would attach the texts to the wrong ones. A diagram
    // without a control still gets its element, with empty text.
    for (std::size_t i = 0; i < diagrams.size(); ++i) {
        pugi::xml_node n = dgrs.append_child(("diagram" + std::to_string(i)).c_str());
        const TatDiagramEx* c = TatDiagramEx::GetDiagram(diagrams[i].get());
        n.text().set(c ? U8(c->SaveToText()).c_str() : "");
    }
    // The document is built completely in memory before the target file is involved.
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    const std::string failed = SaveFileWhole(AFileName, out.str());
    if (!failed.empty()) throw EModelFileError("The model file cannot be written: " + failed);
    FVersion = version;
    FFileName = AFileName;
    modified = false;
}

// Only an EModelFileError leads to a kept copy. A wrong root returns normally from LoadWhole, so
// it ends here without an exception.
void TDatabaseModelEx::Load(const std::wstring& AFileName) {
    try {
        LoadWhole(AFileName);
    } catch (const EModelFileError& e) {
        // A file read in part is kept aside: a later Save As onto its name loses nothing.
        const std::wstring copy = KeepDamagedCopy(AFileName);
        // Without a copy there is nothing to add, and the first message goes on unchanged.
        if (copy.empty()) throw;
        throw EModelFileError(std::string(e.what()) + ". The file is left as it is; a copy was kept as " + U8(copy) +
                              ".");
    }
}

void TDatabaseModelEx::LoadWhole(const std::wstring& AFileName) {
    // Cleared before anything can fail, so every early way out leaves the model unbound.
    FFileName.clear();
    // The controls are emptied before the model, because their blocks point into its objects.
    for (const auto& d : diagrams)
        if (TatDiagramEx* c = TatDiagramEx::GetDiagram(d.get())) c->Clear();
    logicalModel->Clear();
    std::string bytes;
    if (!LoadFileBytes(AFileName, bytes))
        throw EModelFileError("The model file " + U8(AFileName) + " cannot be opened");
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(bytes.data(), bytes.size());
    if (!ok)
        throw EModelFileError("The model file " + U8(AFileName) + " is not well-formed XML: " + ok.description() +
                              " at offset " + std::to_string(ok.offset));
    const pugi::xml_node root = doc.document_element();
    // The caller sees no exception in this case; the empty FileName tells that nothing was loaded.
    if (!root || std::string(root.name()) != "dbm") {
        ShowError(kNotAModelFile, true);
        return;
    }
    const pugi::xml_node model = root.child("model");
    // A root without a model element counts as an empty model at version 1. It is bound to the
    // file, and its diagrams are not read.
    if (!model) {
        FVersion = 1;
        FFileName = AFileName;
        return;
    }
    // A missing version reads as 1, but one that is present has to be an integer.
    FVersion = model.attribute("version") ? Int(model, "version", INT_MIN, INT_MAX) : 1;
    for (pugi::xml_node x = model.child("obj"); x; x = x.next_sibling("obj")) {
        // The object joins the model before its attributes are read, so a fault further on leaves
        // it there partly filled.
        TlmDBObject* o = logicalModel->NewItem();
        o->SetName(Text(x, "name"));
        o->SetSchema(Text(x, "schema"));
        o->SetDatabase(Text(x, "database"));
        // The range is checked before the cast, so a number that stands for no type stops the load
        // instead of becoming an invalid enumerator.
        o->OType = TObjType(Int(x, "objtype", 0, odtLast));
        // When the attribute is absent, the object keeps the value it was created with.
        if (x.attribute("hidden")) o->hidden = Bool(x, "hidden");
        o->SetComment(Text(x, "comment"));
        if (pugi::xml_node cols = x.child("columns"))
            for (pugi::xml_node n = cols.child("column"); n; n = n.next_sibling("column")) {
                TlmColumn* c = o->columns.NewItem();
                c->SetName(Text(n, "name"));
                c->dataType = Text(n, "datatype");
                c->isnull = Bool(n, "isnull");
                c->key = Key(n, "key");
                c->default_ = Optional(n, "default");
                c->SetComment(Text(n, "comment"));
            }
        if (pugi::xml_node links = x.child("links"))
            for (pugi::xml_node n = links.child("link"); n; n = n.next_sibling("link")) {
                TlmLink* l = o->links.NewItem();
                l->SetName(Text(n, "name"));
                l->refTable = Text(n, "refobj");
                l->refSchema = Text(n, "refsch");
                l->refDB = Text(n, "refdb");
                l->linkType = TlmLinkType(Int(n, "linktype", 0, 4));
                l->onDelete = Optional(n, "ondelete");
                l->onUpdate = Optional(n, "onupdate");
                l->SetComment(Text(n, "comment"));
                // Each refcol adds one entry to both lists, so the same index in the two always
                // names one pair.
                for (pugi::xml_node rc = n.child("refcol"); rc; rc = rc.next_sibling("refcol")) {
                    l->srcColumns.push_back(Text(rc, "src"));
                    l->refColumns.push_back(Text(rc, "ref"));
                }
            }
        if (pugi::xml_node idx = x.child("indexes"))
            for (pugi::xml_node n = idx.child("index"); n; n = n.next_sibling("index")) {
                TlmIndex* k = o->keys.NewItem();
                k->SetName(Text(n, "name"));
                k->key = Key(n, "key");
                k->SetComment(Text(n, "comment"));
                for (pugi::xml_node col = n.child("col"); col; col = col.next_sibling("col"))
                    k->columns.push_back(Text(col, "name"));
            }
    }
    LoadWarnings.clear();
    if (const pugi::xml_node dgrs = root.child("diagrams")) {
        // Goes by the diagrams the model has, not by the elements in the file: a "diagram3" beyond
        // three diagrams is ignored, and a diagram without an element stays empty.
        for (std::size_t i = 0; i < diagrams.size(); ++i) {
            const pugi::xml_node n = dgrs.child(("diagram" + std::to_string(i)).c_str());
            TatDiagramEx* c = TatDiagramEx::GetDiagram(diagrams[i].get());
            if (!n || !c) continue;
            try {
                // Faults come in two degrees. Text that cannot be parsed throws and ends the whole
                // load, while LoadProblems lists what the control skipped; those become warnings
                // and the load goes on.
                c->LoadFromText(W(n.text().get()));
            } catch (const EFormTextError& e) {
                throw EModelFileError("Diagram " + std::to_string(i) +
                                      " of the model file cannot be read: " + U8(e.Message()));
            }
            for (const std::wstring& p : c->LoadProblems)
                LoadWarnings.push_back(L"Diagram " + std::to_wstring(i) + L": " + p);
        }
        modified = false;
    }
    // Reached only when nothing above threw, which is what makes a bound name mean a whole load.
    FFileName = AFileName;
}

} // namespace qv
