#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nh {

// A shader by name and the properties it declares. The built-in ones are what the back ends know
// how to draw; any other name stays usable as a record (materials keep their values) and draws as
// "Standard".
class Shader {
public:
    std::string name;
    std::vector<std::string> properties;
    bool builtIn = false;

    bool Declares(std::string_view property) const;

    // The built-in shader of that name, or a record made (and kept) for an unknown name; null and an
    // error log only for an empty name.
    static std::shared_ptr<const Shader> Find(std::string_view name);
};

} // namespace nh
