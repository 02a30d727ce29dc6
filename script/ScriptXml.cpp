/*
 * Scripts and host code read and change an XML tree here through wrapper objects that hold little
 * more than a pugixml node handle. Navigation ends in ItemOf, which looks the node up in the
 * document's FItems map, so asking twice for one element yields the same pointer. Anything that
 * removes nodes must first drop their wrappers with Forget, and a load drops the whole map.
 * RegisterXmlClasses exposes this as script classes: its lambdas cast the call's instance, forward
 * to the C++ method and turn returned elements into handles tied to their document. Text is wide
 * on the outside and UTF-8 inside pugixml.
 */
#include "script/ScriptXml.h"

#include <sstream>

#include "foundation/MyFileIO.h"
#include "script/Script.h"
#include "script/ScriptObjects.h"
#include "script/ScriptStreams.h"

namespace qv {

using namespace fs;

namespace {
std::string U8(const std::wstring& w) { return ToUtf8(ToU(w)); }
// A null pointer is read as an empty string, so callers can pass on whatever pugixml returns.
std::wstring W8(const char* s) { return FromU(Utf8ToU(s ? s : "")); }
} // namespace

std::wstring TfsXMLItem::Name() const { return W8(FNode.name()); }
void TfsXMLItem::SetName(const std::wstring& n) { FNode.set_name(U8(n).c_str()); }
std::wstring TfsXMLItem::Text() const { return W8(FNode.child_value()); }
void TfsXMLItem::SetText(const std::wstring& t) { FNode.text().set(U8(t).c_str()); }

// Text and other non-element nodes are skipped. Item, Delete, IndexOf and Find number children in
// the same way, so an index from one is valid in the others until the children change.
int TfsXMLItem::Count() const {
    int n = 0;
    for (pugi::xml_node c = FNode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++n;
    return n;
}

TfsXMLItem* TfsXMLItem::Item(int index) {
    if (index < 0) return nullptr;
    int n = 0;
    // The type test comes first, so n++ advances on elements alone. With children text, b, c,
    // Item(1) skips the text, passes b at n = 0 and returns c at n = 1.
    for (pugi::xml_node c = FNode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && n++ == index) return FDoc->ItemOf(c);
    return nullptr;
}

TfsXMLItem* TfsXMLItem::Parent() {
    // The parent of the top element is the document node, which is not an element, so walking
    // upwards ends with nullptr there.
    pugi::xml_node p = FNode.parent();
    return p && p.type() == pugi::node_element ? FDoc->ItemOf(p) : nullptr;
}

TfsXMLItem* TfsXMLItem::Add(const std::wstring& name) { return FDoc->ItemOf(FNode.append_child(U8(name).c_str())); }

void TfsXMLItem::Delete(int index) {
    int n = 0;
    for (pugi::xml_node c = FNode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && n++ == index) {
            // Forget has to run while the node still exists: it walks the node's children and uses
            // its address as the map key. If the entry stayed behind, a later node placed at the
            // same address would be given the old wrapper.
            FDoc->Forget(c);
            FNode.remove_child(c);
            return;
        }
    throw EScriptError(L"List index out of bounds (" + std::to_wstring(index) + L")", L"EListError");
}

void TfsXMLItem::Clear() {
    for (pugi::xml_node c = FNode.first_child(); c;) {
        // The sibling is read before the removal, because c can no longer be followed afterwards.
        // Text children go as well as elements, while the attributes stay.
        pugi::xml_node next = c.next_sibling();
        FDoc->Forget(c);
        FNode.remove_child(c);
        c = next;
    }
}

bool TfsXMLItem::PropExists(const std::wstring& name) const { return bool(FNode.attribute(U8(name).c_str())); }
// A missing attribute comes back from pugixml as a null handle whose value is "", so missing and
// empty look alike here; PropExists tells them apart.
std::wstring TfsXMLItem::Prop(const std::wstring& name) const { return W8(FNode.attribute(U8(name).c_str()).value()); }
void TfsXMLItem::SetProp(const std::wstring& name, const std::wstring& value) {
    std::string n = U8(name);
    pugi::xml_attribute a = FNode.attribute(n.c_str());
    // An existing attribute is reused, so setting a property twice replaces the value and does not
    // add a second attribute of that name.
    if (!a) a = FNode.append_attribute(n.c_str());
    a.set_value(U8(value).c_str());
}
void TfsXMLItem::DeleteProp(const std::wstring& name) { FNode.remove_attribute(U8(name).c_str()); }

int TfsXMLItem::IndexOf(const TfsXMLItem* child) const {
    int n = 0;
    for (pugi::xml_node c = FNode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            // Wrappers are compared by the node they hold. A null child, or an element that sits
            // deeper or under another parent, matches nothing and gives -1.
            if (child && c == child->FNode) return n;
            ++n;
        }
    return -1;
}

int TfsXMLItem::Find(const std::wstring& name) const {
    std::string n = U8(name);
    int i = 0;
    for (pugi::xml_node c = FNode.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            // Element names are compared through SameIdent, whereas the attribute lookups in Prop
            // and PropExists need the exact spelling.
            if (SameIdent(Utf8ToU(c.name()), Utf8ToU(n))) return i;
            ++i;
        }
    return -1;
}

TfsXMLItem* TfsXMLItem::FindItem(const std::wstring& name) {
    int i = Find(name);
    return i < 0 ? nullptr : Item(i);
}

TfsXMLDocument::TfsXMLDocument() = default;

TfsXMLDocument::~TfsXMLDocument() {
    // Handles are withdrawn while the items are still alive; the map destroys the items after this
    // body has finished.
    for (auto& [node, item] : FItems) fsForgetObject(item.get());
    fsForgetObject(this);
}

TfsXMLItem* TfsXMLDocument::ItemOf(pugi::xml_node node) {
    if (!node) return nullptr;
    auto it = FItems.find(node.internal_object());
    if (it != FItems.end()) return it->second.get();
    auto item = std::make_unique<TfsXMLItem>(this, node);
    TfsXMLItem* raw = item.get();
    FItems[node.internal_object()] = std::move(item);
    return raw;
}

void TfsXMLDocument::Forget(pugi::xml_node node) {
    // Descendants go first, so no wrapper is left pointing into a subtree about to be removed.
    // Nodes that were never wrapped are not in the map and are passed over.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) Forget(c);
    auto it = FItems.find(node.internal_object());
    if (it != FItems.end()) {
        fsForgetObject(it->second.get());
        FItems.erase(it);
    }
}

TfsXMLItem* TfsXMLDocument::Root() {
    pugi::xml_node r = FDoc.document_element();
    // Asking for the root of an empty document changes it: saving afterwards writes an "item"
    // element.
    if (!r) r = FDoc.append_child("item");
    return ItemOf(r);
}

void TfsXMLDocument::LoadFromBytes(const std::string& bytes) {
    // The parse below replaces the old tree, so the wrappers go first. This happens even if the
    // parse then fails, and TfsXMLItem pointers obtained before a load must not be used after it.
    for (auto& [node, item] : FItems) fsForgetObject(item.get());
    FItems.clear();
    // The encoding is detected from the bytes themselves. The default parse options leave out
    // comments, processing instructions and whitespace-only text, so these do not survive a load
    // followed by a save.
    pugi::xml_parse_result res = FDoc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!res)
        throw EScriptError(L"XML error at offset " + std::to_wstring(res.offset) + L": " + W8(res.description()),
                           L"EXMLError");
}

void TfsXMLDocument::LoadFromString(const std::wstring& text) { LoadFromBytes(U8(text)); }

void TfsXMLDocument::LoadFromFile(const std::wstring& fileName) {
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) throw EScriptError(L"Cannot open file \"" + fileName + L"\"", L"EFOpenError");
    LoadFromBytes(bytes);
}

std::string TfsXMLDocument::SaveToBytes() const {
    std::ostringstream os;
    // Raw format puts no line breaks or indentation between elements. In both formats pugixml
    // writes an XML declaration at the top.
    FDoc.save(os, AutoIndent ? "  " : "", AutoIndent ? pugi::format_indent : pugi::format_raw, pugi::encoding_utf8);
    return os.str();
}

std::wstring TfsXMLDocument::SaveToString() const { return W8(SaveToBytes().c_str()); }

void TfsXMLDocument::SaveToFile(const std::wstring& fileName) const {
    if (!SaveFileBytes(fileName, SaveToBytes()))
        throw EScriptError(L"Cannot create file \"" + fileName + L"\"", L"EFCreateError");
}

namespace {

TfsXMLItem* Item(TfsCall& c) {
    // A null instance fails the cast too, so both a missing and a wrong object end as
    // EInvalidCast.
    auto* i = dynamic_cast<TfsXMLItem*>(c.instance);
    if (!i) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
    return i;
}
TfsXMLDocument* Doc(TfsCall& c) {
    auto* d = dynamic_cast<TfsXMLDocument*>(c.instance);
    if (!d) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
    return d;
}
// An element of a document is reached through the document: it dies with it.
TValue ItemValue(TfsCall& c, TfsXMLItem* i) {
    if (!i) return TValue::Object(0);
    // The document's handle is obtained first because the item's handle is created with it as
    // owner.
    TValue docH = fsObjectValue(i->Document());
    return fsObjectValue(i, nullptr, docH.u.h);
}

} // namespace

void RegisterXmlClasses(TfsScript& g) {
    fsBindNative(typeid(TfsXMLDocument), L"TfsXMLDocument");
    fsBindNative(typeid(TfsXMLItem), L"TfsXMLItem");
    TfsClassVariable* item = g.AddClass(L"TfsXMLItem", L"TObject");
    item->AddProperty(
        L"Name", L"string", [](TfsCall& c) -> TValue { return TValue::Str(Item(c)->Name()); },
        [](TfsCall& c) -> TValue {
            Item(c)->SetName(c.StrArg(0));
            return TValue();
        });
    item->AddProperty(
        L"Text", L"string", [](TfsCall& c) -> TValue { return TValue::Str(Item(c)->Text()); },
        [](TfsCall& c) -> TValue {
            Item(c)->SetText(c.StrArg(0));
            return TValue();
        });
    item->AddProperty(L"Count", L"Integer", [](TfsCall& c) -> TValue { return TValue::Int(Item(c)->Count()); });
    item->AddProperty(L"Parent", L"TfsXMLItem", [](TfsCall& c) -> TValue { return ItemValue(c, Item(c)->Parent()); });
    item->AddDefaultProperty(
        L"Items", L"Integer", L"TfsXMLItem",
        [](TfsCall& c) -> TValue {
            TfsXMLItem* i = Item(c);
            int64_t k = c.IntArg(0);
            TfsXMLItem* child = i->Item(int(k));
            // Item reports a bad index with nullptr; scripts get an exception instead. With one
            // child, root[1] raises EListError.
            if (!child) throw EScriptError(L"List index out of bounds (" + std::to_wstring(k) + L")", L"EListError");
            return ItemValue(c, child);
        },
        true);
    item->AddIndexProperty(L"Prop", L"string", L"string", [](TfsCall& c) -> TValue {
        // Reads and writes of Prop[...] arrive at this one handler, and the call's name tells them
        // apart. On a write, argument 0 is the attribute name and argument 1 the new value.
        if (c.name == L"PROP.SET") {
            Item(c)->SetProp(c.StrArg(0), c.StrArg(1));
            return TValue();
        }
        return TValue::Str(Item(c)->Prop(c.StrArg(0)));
    });
    // Scripts cannot pass a name, so the default "item" applies; they can rename the new element
    // through Name.
    item->AddMethod(L"function Add: TfsXMLItem", [](TfsCall& c) -> TValue { return ItemValue(c, Item(c)->Add()); });
    item->AddMethod(L"procedure Clear", [](TfsCall& c) -> TValue {
        Item(c)->Clear();
        return TValue();
    });
    item->AddMethod(L"procedure Delete(Index: Integer)", [](TfsCall& c) -> TValue {
        Item(c)->Delete(int(c.IntArg(0)));
        return TValue();
    });
    item->AddMethod(L"function Find(const Name: string): Integer",
                    [](TfsCall& c) -> TValue { return TValue::Int(Item(c)->Find(c.StrArg(0))); });
    item->AddMethod(L"function FindItem(const Name: string): TfsXMLItem",
                    [](TfsCall& c) -> TValue { return ItemValue(c, Item(c)->FindItem(c.StrArg(0))); });
    item->AddMethod(L"function IndexOf(Item: TfsXMLItem): Integer", [](TfsCall& c) -> TValue {
        // An object of another class becomes a null child, which IndexOf answers with -1.
        auto* child = dynamic_cast<TfsXMLItem*>(fsObject(c.Arg(0)));
        return TValue::Int(Item(c)->IndexOf(child));
    });
    item->AddMethod(L"function PropExists(const Name: string): Boolean",
                    [](TfsCall& c) -> TValue { return TValue::Bool(Item(c)->PropExists(c.StrArg(0))); });
    item->AddMethod(L"procedure DeleteProp(const Name: string)", [](TfsCall& c) -> TValue {
        Item(c)->DeleteProp(c.StrArg(0));
        return TValue();
    });

    TfsClassVariable* doc = g.AddClass(L"TfsXMLDocument", L"TObject");
    doc->AddConstructor(L"constructor Create",
                        [](TfsCall& c) -> TValue { return fsObjectValue(new TfsXMLDocument, c.classVar); });
    doc->AddProperty(L"Root", L"TfsXMLItem", [](TfsCall& c) -> TValue { return ItemValue(c, Doc(c)->Root()); });
    doc->AddMethod(L"procedure LoadFromFile(const FileName: string)", [](TfsCall& c) -> TValue {
        Doc(c)->LoadFromFile(c.StrArg(0));
        return TValue();
    });
    doc->AddMethod(L"procedure SaveToFile(const FileName: string)", [](TfsCall& c) -> TValue {
        Doc(c)->SaveToFile(c.StrArg(0));
        return TValue();
    });
    doc->AddMethod(L"procedure LoadFromStream(Stream: TStream)", [](TfsCall& c) -> TValue {
        auto* s = dynamic_cast<TStream*>(fsObject(c.Arg(0)));
        if (!s) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
        std::vector<uint8_t> b = s->Bytes();
        // The bytes reach the parser as they are, so encoding detection works on the stream's own
        // content. LoadFromString, in contrast, converts its text to UTF-8 first.
        Doc(c)->LoadFromBytes(std::string(b.begin(), b.end()));
        return TValue();
    });
    doc->AddMethod(L"procedure SaveToStream(Stream: TStream)", [](TfsCall& c) -> TValue {
        auto* s = dynamic_cast<TStream*>(fsObject(c.Arg(0)));
        if (!s) throw EScriptError(L"Invalid class typecast", L"EInvalidCast");
        std::string b = Doc(c)->SaveToBytes();
        s->Write(b.data(), int64_t(b.size()));
        return TValue();
    });
    doc->AddMethod(L"procedure LoadFromString(const Text: string)", [](TfsCall& c) -> TValue {
        Doc(c)->LoadFromString(c.StrArg(0));
        return TValue();
    });
    doc->AddMethod(L"function SaveToString: string",
                   [](TfsCall& c) -> TValue { return TValue::Str(Doc(c)->SaveToString()); });
}

} // namespace qv
