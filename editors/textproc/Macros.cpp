/*
 * Turns macros into XML and back, and edits a list of named ones in memory. LoadMacroFile passes a
 * file's bytes to ParseMacros and SaveMacroFile writes the text from MacrosText; failures on this
 * path are thrown as EMacroFile. The list functions work on the caller's vector and answer with a
 * message or false, and a refused call leaves the vector unchanged.
 */
#include "editors/textproc/Macros.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <pugixml.hpp>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsPlatform.h"

namespace qv {

std::vector<TMacro> ParseMacros(const std::string& xml) {
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!ok) throw EMacroFile(std::string("The macro file is not valid XML: ") + ok.description());
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "macros") throw EMacroFile("The macro file has no <macros> root");
    std::vector<TMacro> out;
    for (const pugi::xml_node m : root.children("macro")) {
        TMacro& macro = out.emplace_back();
        macro.name = DecodeUtf8(m.attribute("name").value());
        for (const pugi::xml_node s : m.children("step")) {
            // A step without a message number, or with one that IsMacroMessage rejects, is dropped
            // while the rest still loads, so a macro can end up with no steps.
            if (!s.attribute("msg")) continue;
            TMacroStep step;
            step.msg = s.attribute("msg").as_uint();
            if (!IsMacroMessage(step.msg)) continue;
            step.wParam = s.attribute("wparam").as_ullong();
            // Keeps an empty text apart from a missing one: text="" sets hasText, and MacrosText
            // then writes the attribute again.
            if (const pugi::xml_attribute t = s.attribute("text")) {
                step.text = t.value();
                step.hasText = true;
            }
            macro.steps.push_back(std::move(step));
        }
    }
    return out;
}

std::string MacrosText(const std::vector<TMacro>& macros) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("macros");
    for (const TMacro& m : macros) {
        if (m.name.empty()) continue;
        pugi::xml_node e = root.append_child("macro");
        e.append_attribute("name") = EncodeUtf8(m.name).c_str();
        for (const TMacroStep& s : m.steps) {
            pugi::xml_node st = e.append_child("step");
            st.append_attribute("msg") = s.msg;
            st.append_attribute("wparam") = s.wParam;
            if (s.hasText) st.append_attribute("text") = s.text.c_str();
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

std::vector<TMacro> LoadMacroFile(const std::wstring& fileName) {
    std::error_code ec;
    // A missing file is an empty list, not an error; one that exists but cannot be read throws.
    if (!std::filesystem::exists(std::filesystem::path(fileName), ec)) return {};
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) throw EMacroFile("Cannot read the macro file " + EncodeUtf8(fileName));
    return ParseMacros(bytes);
}

void SaveMacroFile(const std::vector<TMacro>& macros, const std::wstring& fileName) {
    const std::string problem = SaveFileWhole(fileName, MacrosText(macros));
    if (!problem.empty()) throw EMacroFile("Cannot write the macro file " + EncodeUtf8(fileName) + ": " + problem);
}

// Compares the trimmed name with every macro except the one at self, so a macro can be renamed to
// its own name.
std::wstring MacroNameError(const std::vector<TMacro>& macros, const std::wstring& name, std::size_t self) {
    const std::wstring n = TrimStr(name);
    if (n.empty()) return L"A macro needs a name.";
    for (std::size_t i = 0; i < macros.size(); ++i)
        if (i != self && EqualText(macros[i].name, n))
            return L"There is already a macro named \"" + macros[i].name + L"\".";
    return {};
}

std::wstring AddNamedMacro(std::vector<TMacro>& macros, const TMacro& last, const std::wstring& name) {
    if (last.steps.empty()) return L"No macro has been recorded yet.";
    // No index equals std::size_t(-1), so every existing name is compared.
    std::wstring error = MacroNameError(macros, name, std::size_t(-1));
    if (!error.empty()) return error;
    TMacro& m = macros.emplace_back(last);
    m.name = TrimStr(name);
    return {};
}

std::wstring RenameMacro(std::vector<TMacro>& macros, std::size_t index, const std::wstring& name) {
    if (index >= macros.size()) return L"No macro is selected.";
    std::wstring error = MacroNameError(macros, name, index);
    if (!error.empty()) return error;
    macros[index].name = TrimStr(name);
    return {};
}

bool MoveMacro(std::vector<TMacro>& macros, std::size_t index, int delta) {
    // Signed, so index 0 with delta -1 gives -1 and is refused instead of wrapping round to a huge
    // index.
    const std::ptrdiff_t to = std::ptrdiff_t(index) + delta;
    if (index >= macros.size() || to < 0 || to >= std::ptrdiff_t(macros.size())) return false;
    // Exchanges two entries and shifts none: with three macros, index 0 and delta 2 swap the first
    // and the last.
    std::swap(macros[index], macros[std::size_t(to)]);
    return true;
}

} // namespace qv
