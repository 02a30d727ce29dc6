// The engine's XML classes over pugixml: a document (TfsXMLDocument) and its elements
// (TfsXMLItem, made on first use per element and owned by the document, so that an element
// keeps one object and one handle). Scripts walk Root, Count, Items[i], Name, Text and
// Prop[name]; the host builds documents through Root/Add/SetProp as well.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include <pugixml.hpp>

#include "foundation/MyList.h"

namespace qv {

class TfsXMLDocument;

class TfsXMLItem : public TObject {
public:
    TfsXMLItem(TfsXMLDocument* doc, pugi::xml_node node) : FDoc(doc), FNode(node) {}
    pugi::xml_node Node() const { return FNode; }
    TfsXMLDocument* Document() const { return FDoc; }
    std::wstring Name() const;
    void SetName(const std::wstring& n);
    std::wstring Text() const;
    void SetText(const std::wstring& t);
    int Count() const;
    TfsXMLItem* Item(int index); // nullptr outside 0..Count-1
    TfsXMLItem* Parent();
    TfsXMLItem* Add(const std::wstring& name = L"item");
    void Delete(int index);
    void Clear();
    bool PropExists(const std::wstring& name) const;
    std::wstring Prop(const std::wstring& name) const; // "" when missing
    void SetProp(const std::wstring& name, const std::wstring& value);
    void DeleteProp(const std::wstring& name);
    int IndexOf(const TfsXMLItem* child) const;
    int Find(const std::wstring& name) const; // index of the first child element of that name, -1
    TfsXMLItem* FindItem(const std::wstring& name);

private:
    TfsXMLDocument* FDoc;
    pugi::xml_node FNode;
};

class TfsXMLDocument : public TObject {
public:
    TfsXMLDocument();
    ~TfsXMLDocument() override;
    pugi::xml_document& Doc() { return FDoc; }
    // The document element (made as "item" when the document is empty).
    TfsXMLItem* Root();
    TfsXMLItem* ItemOf(pugi::xml_node node);
    void Forget(pugi::xml_node node); // the element and its descendants leave the document
    bool AutoIndent = false;
    // Throws EScriptError "EXMLError" with the parser's message.
    void LoadFromString(const std::wstring& text);
    void LoadFromFile(const std::wstring& fileName);
    void LoadFromBytes(const std::string& bytes);
    std::wstring SaveToString() const;
    void SaveToFile(const std::wstring& fileName) const;
    std::string SaveToBytes() const; // UTF-8

private:
    pugi::xml_document FDoc;
    std::unordered_map<pugi::xml_node_struct*, std::unique_ptr<TfsXMLItem>> FItems;
};

} // namespace qv
