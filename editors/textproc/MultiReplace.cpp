/*
 * Turns rule groups into XML text and back, with thin wrappers that move that text from and to a
 * file. Reading fills the caller's object in place, group by group, so an exception leaves it
 * partly filled, while writing builds the whole text in memory first. Nested rules are handled by
 * a pair of recursive functions that carry the depth and apply the same limit, so a tree that can
 * be written is not too deep to be read again.
 */
#include "editors/textproc/MultiReplace.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <pugixml.hpp>

#include "foundation/MyFileIO.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsPlatform.h"

namespace qv {

namespace {

std::wstring Text(const pugi::xml_node& n, const char* name) { return DecodeUtf8(n.attribute(name).value()); }

// A missing or non-numeric integer reads as 0.
int Integer(const pugi::xml_node& n, const char* name) {
    const char* v = n.attribute(name).value();
    char* end = nullptr;
    const long x = std::strtol(v, &end, 10);
    // The whole value must be a number: "12" gives 12, while "12x" and an empty value give 0.
    return end == v || *end ? 0 : int(x);
}

int Required(const pugi::xml_node& n, const char* name) {
    // Only the attribute's presence is required; target="" passes and reads as 0.
    if (!n.attribute(name)) throw EMultiReplaceFile(std::string("A rule group has no \"") + name + "\" attribute");
    return Integer(n, name);
}

void ReadRules(const pugi::xml_node& parent, std::vector<TReplaceItem>& rules, int depth) {
    for (const pugi::xml_node& child : parent.children()) {
        // Comments and text between the rules are skipped, but an element of whatever name is
        // taken as a rule.
        if (child.type() != pugi::node_element) continue;
        // Depth is 0 for a group's own rules, so level 100 arrives here as depth 99 and is
        // accepted; the first child below it is refused.
        if (depth >= kMaxRuleDepth)
            throw EMultiReplaceFile("The rule file nests rules deeper than " + std::to_string(kMaxRuleDepth) +
                                    " levels");
        // The reference stays valid during the recursion because the deeper call grows r.subRules,
        // not this vector.
        TReplaceItem& r = rules.emplace_back();
        r.findText = Text(child, "findtext");
        r.replaceText = Text(child, "replacetext");
        r.passNumber = Integer(child, "passnumber");
        // Masked before narrowing to a byte: 65 (64 + 1) is kept as 1.
        r.flags = uint8_t(Integer(child, "flags") & kReplaceFlagsMask);
        ReadRules(child, r.subRules, depth + 1);
    }
}

void WriteRules(pugi::xml_node parent, const std::vector<TReplaceItem>& rules, int depth) {
    // An empty list passes at any depth, since this function also calls itself for rules without
    // sub-rules; a rule at level 100 ends here with depth 100 and nothing to write.
    if (!rules.empty() && depth >= kMaxRuleDepth)
        throw EMultiReplaceFile("The rules nest deeper than " + std::to_string(kMaxRuleDepth) + " levels");
    for (const TReplaceItem& r : rules) {
        pugi::xml_node e = parent.append_child("rule");
        // pugixml copies the value, so the temporary string may end with the statement.
        e.append_attribute("findtext") = EncodeUtf8(r.findText).c_str();
        e.append_attribute("replacetext") = EncodeUtf8(r.replaceText).c_str();
        e.append_attribute("passnumber") = r.passNumber;
        e.append_attribute("flags") = int(r.flags & kReplaceFlagsMask);
        WriteRules(e, r.subRules, depth + 1);
    }
}

bool SameNoCase(std::string_view a, std::string_view b) { return EqualAsciiText(a, b); }

} // namespace

void LoadMultiReplaceText(TMultiReplace& mr, const std::string& xml) {
    mr.groups.clear();
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!ok) throw EMultiReplaceFile(std::string("The rule file is not valid XML: ") + ok.description());
    const pugi::xml_node root = doc.document_element();
    if (!SameNoCase(root.name(), "advtextprocessor")) return;
    for (const pugi::xml_node& n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        // The group is added before its attributes are checked, which is why it remains in the
        // list when Required throws.
        TReplaceGroup& g = mr.groups.emplace_back();
        g.displayName = Text(n, "displayname");
        g.category = Text(n, "category");
        // Out-of-range targets move to the nearest end: 7 becomes 3 and -1 becomes 0.
        g.target = std::clamp(Required(n, "target"), 0, 3);
        g.shortcut = Required(n, "shortcut");
        g.notes = Text(n, "notes");
        if (n.attribute("groupindex")) g.groupIndex = Integer(n, "groupindex");
        ReadRules(n, g.rules, 0);
    }
}

void LoadMultiReplaceFile(TMultiReplace& mr, const std::wstring& fileName) {
    // Cleared here as well, so that a file that cannot be read also leaves no groups.
    mr.groups.clear();
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) throw EMultiReplaceFile("Cannot read the rule file " + EncodeUtf8(fileName));
    LoadMultiReplaceText(mr, bytes);
}

std::string MultiReplaceText(const TMultiReplace& mr) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("advtextprocessor");
    for (const TReplaceGroup& g : mr.groups) {
        pugi::xml_node e = root.append_child("group");
        e.append_attribute("displayname") = EncodeUtf8(g.displayName).c_str();
        e.append_attribute("category") = EncodeUtf8(g.category).c_str();
        e.append_attribute("target") = g.target;
        e.append_attribute("shortcut") = g.shortcut;
        e.append_attribute("notes") = EncodeUtf8(g.notes).c_str();
        e.append_attribute("groupindex") = g.groupIndex;
        WriteRules(e, g.rules, 0);
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

void SaveMultiReplaceFile(const TMultiReplace& mr, const std::wstring& fileName) {
    // The text is complete before the file is touched; a depth error from WriteRules therefore
    // leaves the old file as it was.
    const std::string problem = SaveFileWhole(fileName, MultiReplaceText(mr));
    if (!problem.empty())
        throw EMultiReplaceFile("Cannot write the rule file " + EncodeUtf8(fileName) + ": " + problem);
}

std::vector<std::wstring> MultiReplaceCategories(const TMultiReplace& mr) {
    std::vector<std::wstring> out;
    // Compared exactly, so "Sql" and "SQL" are two categories; groups without one add nothing.
    for (const TReplaceGroup& g : mr.groups)
        if (!g.category.empty() && std::find(out.begin(), out.end(), g.category) == out.end())
            out.push_back(g.category);
    return out;
}

} // namespace qv
