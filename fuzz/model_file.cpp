// The model file (".dbmodel"): any bytes load whole or are refused with a model-file error,
// and a refused file stays on disk byte for byte (and whole in its ".bad" copy); a model that
// loads saves to a file that loads to the same model and the same controls.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "foundation/LogUnit.h"
#include "fuzz/FuzzInput.h"
#include "modeler/tests/ModelFixture.h"

namespace qv {

namespace {

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The lines that open a control in the diagrams' texts.
size_t Controls(const std::string& file) {
    size_t n = 0;
    for (size_t at = file.find("<diagrams"); at != std::string::npos; at = file.find("object ", at + 1)) ++n;
    return n;
}

struct TDirGone {
    std::filesystem::path dir;
    ~TDirGone() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_fuzz_model_" + std::to_string(::getpid()));
    static TDirGone gone{dir};
    ErrHandling = ehIgnore; // a wrong root is told in a message box
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string in(reinterpret_cast<const char*>(data), size);
    const auto file = dir / "m.dbmodel", bad = dir / "m.dbmodel.bad";
    std::ofstream(file, std::ios::binary) << in;
    TTestModel t;
    try {
        t.model.Load(file.wstring());
    } catch (const EModelFileError&) {
        if (Bytes(file) != in) std::abort();                                // the user's file is left alone
        if (std::filesystem::exists(bad) && Bytes(bad) != in) std::abort(); // ... and its copy is whole
        return 0;
    }
    if (Bytes(file) != in) std::abort();
    if (t.model.FileName().empty()) return 0; // not a model file: nothing was taken
    const auto once = dir / "once.dbmodel", twice = dir / "twice.dbmodel";
    t.model.Save(once.wstring());
    TTestModel back;
    try {
        back.model.Load(once.wstring());
    } catch (const EModelFileError&) {
        std::abort(); // what Save wrote must load
    }
    if (back.model.logicalModel->Count() != t.model.logicalModel->Count()) std::abort();
    back.model.Save(twice.wstring());
    // The logical model comes back byte for byte, and each diagram with its every control (the
    // link points of a block are placed anew on load, so their numbers may move).
    const std::string a = Bytes(once), b = Bytes(twice);
    if (a.substr(0, a.find("<diagrams")) != b.substr(0, b.find("<diagrams"))) std::abort();
    if (Controls(a) != Controls(b)) std::abort();
    return 0;
}

} // namespace qv
