#pragma once

#include <string>
#include <unordered_map>

namespace nh {

class GameObject;

// Private to the store's sources: what a value being read or written belongs to.
struct StoreContext {
    std::string fileName;
    std::string key;
    // Built on the first reference read by one load and dropped after it, so references resolve
    // against the scenes loaded at that moment.
    bool indexBuilt = false;
    std::unordered_map<std::string, GameObject*> byStableId;

    void Reset(std::string_view currentKey) {
        key.assign(currentKey);
        indexBuilt = false;
        byStableId.clear();
    }
};

} // namespace nh
