#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nh {

// The slice of a key-value file that input needs to keep an input player's maps: one string per key.
// The settings file adapts to it; writing to disk stays with the file's owner.
class KeyValueSink {
public:
    virtual ~KeyValueSink() = default;
    virtual void SetString(std::string_view key, std::string value) = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    // Where errors point: the file's name.
    virtual std::string Describe() const { return "key-value file"; }
};

} // namespace nh
