// Localization files (docs/localization-format.md). The first byte chooses the kind: a dialog file,
// parsed from text, or the main data file, read from a scratch resources folder.
#include "core/language/LanguageLoader.h"
#include "engine/data/Resources.h"
#include "fuzz/FuzzSupport.h"

namespace Language = Tessoral::Tools::Language;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    if (size == 0) return 0;
    const std::string_view text = nh::fuzz::Text(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        (void)Language::LanguageLoader::ParseDialogFile(std::string(text), "fuzz.json");
        return 0;
    }
    nh::fuzz::WriteFile(nh::fuzz::Scratch() / Language::LanguageLoader::MainDataPath, text);
    nh::Resources::SetRoot(nh::fuzz::Scratch().string());
    Language::LanguageControllerMainData main;
    std::string error;
    (void)Language::LanguageLoader::LoadMainData(main, error);
    return 0;
}
