#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/store/StoreText.h"

namespace nh {

class GameObject;

// Private to the store's sources: what a value being read or written belongs to, and the text of
// the value being written.
struct StoreContext {
    std::string fileName;
    std::string key;
    // Built on the first reference read by one load and dropped after it, so references resolve
    // against the scenes loaded at that moment.
    bool indexBuilt = false;
    std::unordered_map<std::string, GameObject*> byStableId;

    // The value being written, as JSON text; one entry per list or dictionary begun and not ended.
    store_text::TextBuffer text;
    enum Level : uint8_t { InDict = 0, InList = 1, NotFirst = 2 };
    std::vector<uint8_t> levels;
    bool failed = false;
    std::string failure;

    void Reset(std::string_view currentKey) {
        key.assign(currentKey);
        indexBuilt = false;
        byStableId.clear();
    }
    void BeginWrite(std::string_view currentKey) {
        Reset(currentKey);
        text.clear();
        levels.clear();
        failed = false;
        failure.clear();
    }
};

} // namespace nh
