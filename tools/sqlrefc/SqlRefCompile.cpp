// Build equipment: compiles the rule sources of every reference in a catalogue into ".bno"
// rule files beside a copy of the catalogue. A source that does not compile, or a text the rule
// file cannot hold, fails the build with the reason; nothing half-written is left behind.
//   sqlrefc <source folder> <output folder>

#include "aids/SqlRefRule.h"
#include "foundation/TextCodec.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sqlrefc <source folder> <output folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path src = argv[1], out = argv[2];
    pugi::xml_document doc;
    if (!doc.load_file((src / "quorvane.srl").c_str())) {
        std::fprintf(stderr, "sqlrefc: %s cannot be read\n", (src / "quorvane.srl").c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    const auto t0 = std::chrono::steady_clock::now();
    int count = 0;
    for (pugi::xml_node n : doc.document_element().children("sqlref")) {
        const std::string bnf = n.attribute("bnf").value();
        const fs::path target = out / (bnf + ".bno");
        const fs::path partial = out / (bnf + ".bno.part");
        try {
            auto rules = qv::TRules::CreateFromBNF(-1, L"", (src / bnf).wstring());
            if (!rules->root) throw qv::ESqlRefError("the source has no rule \"_root_\"");
            rules->SaveToFile(partial.wstring());
            fs::rename(partial, target);
            ++count;
        } catch (const std::exception& e) {
            fs::remove(partial, ec);
            std::fprintf(stderr, "sqlrefc: %s: %s\n", bnf.c_str(), e.what());
            return 1;
        }
    }
    // Copied beside and renamed over, as the rule files are: the Windows runtime's copy_file
    // refuses an existing target even when told to overwrite it, which failed every rebuild.
    const fs::path catPart = out / "quorvane.srl.part";
    fs::remove(catPart, ec);
    ec.clear();
    if (fs::copy_file(src / "quorvane.srl", catPart, ec)) fs::rename(catPart, out / "quorvane.srl", ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(catPart, ignored);
        std::fprintf(stderr, "sqlrefc: the catalogue cannot be copied: %s\n", ec.message().c_str());
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("sqlrefc: %d references compiled in %.1f ms\n", count, ms);
    return 0;
}
