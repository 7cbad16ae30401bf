/*
 * Loads JSON data files and turns their values into engine types, with errors that name the file,
 * object and key. Text is read whole under a size limit, then parsed under a depth limit; a failed
 * parse is run again by PathTracker to locate the problem. The JsonTo functions report failure
 * through a bool and a message that knows nothing of location. JsonReader wraps a value with its
 * location and throws that message as a DataError. ReadJsonDocument ties the steps together and
 * turns those exceptions back into a bool and a string.
 */
#include "engine/data/DataReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

using nlohmann::json;

// Parts that are empty are left out. With all of them set, the result reads like: a.json: item
// "sword": key "damage": missing.
std::string DataError::ToString() const {
    std::string out = file;
    if (!object.empty()) out += Str(": ", objectKind, " \"", object, "\"");
    if (!key.empty()) out += Str(": key \"", key, "\"");
    return out + ": " + message;
}

// On failure only error is written; out keeps its earlier content because the text is built in a
// local string first.
bool ReadDataFile(const std::string& path, std::string& out, std::string& error) {
    namespace fs = std::filesystem;
    // Passing an error_code selects the filesystem overloads that report failures here instead of
    // throwing.
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = path + ": file not found";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = path + ": not a file";
        return false;
    }
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = path + ": cannot be read";
        return false;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > MaxDataFileBytes) {
        error = Str(path, ": too large (", size, " bytes, at most ", MaxDataFileBytes, ")");
        return false;
    }
    // Binary mode keeps newline translation from changing the number of bytes read, which is
    // compared with the file size below.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrinks after its size was taken yields fewer bytes, and is refused rather than
    // returned with a tail of zeros.
    if (file.bad() || static_cast<uintmax_t>(file.gcount()) != size) {
        error = path + ": cannot be read";
        return false;
    }
    out = std::move(text);
    return true;
}

namespace {

// Key paths longer than this are cut in messages (a path down a tree past the depth limit runs to
// thousands of characters).
constexpr size_t ShortPathChars = 80;

} // namespace

std::string DataDepthMessage() { return Str("nests deeper than ", MaxDataDepth, " levels"); }

std::string ShortKeyPath(std::string_view path) {
    if (path.size() <= ShortPathChars) return std::string(path);
    // The cut falls on the first separator at or after the limit, so no key name is split. When
    // the last name runs past the limit with no separator after it, the path is returned whole.
    size_t cut = path.find_first_of(".[", ShortPathChars);
    if (cut == std::string_view::npos) return std::string(path);
    return Str(path.substr(0, cut), "...");
}

// Walks the tree with its own stack, since recursion could overflow on the very documents this is
// meant to refuse. keyPath is written only when the limit is exceeded.
bool WithinDataDepth(const json& value, std::string& keyPath, int maxDepth) {
    struct Level {
        json::const_iterator next, end;
        bool object = false;
        size_t index = 0;
        std::string key; // how this level is reached from its parent
    };
    if (!value.is_structured()) return true;
    std::vector<Level> stack;
    stack.push_back({value.cbegin(), value.cend(), value.is_object(), 0, {}});
    while (!stack.empty()) {
        // The stack size is the current depth, with the outermost container counting as 1. With
        // maxDepth 1, [1] passes while [[1]] fails with the path [0]. A negative limit acts as 0.
        if (stack.size() > size_t(std::max(maxDepth, 0))) {
            std::string path;
            // Starts at 1 because the outermost container has no key. Gathering stops once the
            // path is longer than a message will show.
            for (size_t i = 1; i < stack.size() && path.size() <= ShortPathChars; ++i) path += stack[i].key;
            keyPath = ShortKeyPath(path.starts_with('.') ? path.substr(1) : path);
            return false;
        }
        Level& top = stack.back();
        if (top.next == top.end) {
            stack.pop_back();
            continue;
        }
        // The parent moves on before its child is pushed, so that it resumes at the next item when
        // the child is done.
        const auto at = top.next++;
        const size_t index = top.index++;
        if (!at->is_structured()) continue;
        // Has to be built before the push, which may reallocate the stack and leave top dangling.
        std::string key = top.object ? "." + at.key() : Str("[", index, "]");
        stack.push_back({at->cbegin(), at->cend(), at->is_object(), 0, std::move(key)});
    }
    return true;
}

namespace {

// The library's own tree builder with the depth limit: as fast as a plain parse (a parser callback
// costs a sixth more). False from a container past the limit stops the parse.
class DepthLimitedDom {
public:
    // The second argument lets the builder throw on a parse error, which ParseDataJson catches.
    // Going past the depth limit is reported differently, by a false return without an exception.
    explicit DepthLimitedDom(json& out) : dom_(out, true) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(json::number_unsigned_t value) { return dom_.number_unsigned(value); }
    bool number_float(json::number_float_t value, const json::string_t& text) { return dom_.number_float(value, text); }
    bool string(json::string_t& value) { return dom_.string(value); }
    bool binary(json::binary_t& value) { return dom_.binary(value); }
    // The depth is raised and tested before the builder is called, so the container past the limit
    // is never created.
    bool start_object(std::size_t size) { return ++depth_ <= MaxDataDepth && dom_.start_object(size); }
    bool key(json::string_t& name) { return dom_.key(name); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t size) { return ++depth_ <= MaxDataDepth && dom_.start_array(size); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
        return dom_.parse_error(at, token, e); // throws
    }

private:
    // This type lives in the library's detail namespace, which is not public interface, so a
    // library upgrade may require changes here.
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int depth_ = 0;
};

// Follows the parser through the document to name the key path where it stopped. Only used once a
// parse has failed, so the document is read twice only when it is bad.
class PathTracker : public nlohmann::json_sax<json> {
public:
    // Joins the position in each open container. In {"items": [1, {"a": ...}]} the frames hold key
    // items, two items seen and key a, giving items[1].a.
    std::string path() const {
        std::string out;
        for (const Frame& f : frames_) {
            // The count already includes the current item, so its index is one less. An array with
            // no item seen yet reports 0 instead of wrapping below zero.
            if (f.array)
                out = JsonReader::Join(out, f.index == 0 ? 0 : f.index - 1);
            else if (!f.key.empty())
                out = JsonReader::Join(out, f.key);
        }
        return ShortKeyPath(out);
    }
    size_t position = 0;
    std::string message;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        // Counts the new container as an item of its parent, so this must come before its own
        // frame is pushed.
        Value();
        frames_.push_back({false, 0, {}});
        return WithinDepth();
    }
    bool key(string_t& name) override {
        // Replaces the previous key, leaving the frame on the member being read when the parse
        // stops.
        frames_.back().key = name;
        return true;
    }
    bool end_object() override {
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        Value();
        frames_.push_back({true, 0, {}});
        return WithinDepth();
    }
    bool end_array() override {
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& e) override {
        position = at;
        message = e.what();
        // A number the parser rejects was not counted yet: it is the next item of its array.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        // Returning false ends the parse, keeping the frames as they were at the error for path()
        // to read.
        return false;
    }

    // The document nests deeper than MaxDataDepth; path() names the first value past it.
    bool tooDeep = false;

private:
    struct Frame {
        bool array;
        size_t index; // items seen so far
        std::string key;
    };
    bool WithinDepth() {
        // Called after the push, so the outermost container counts as 1 just as in
        // DepthLimitedDom. The two counts must agree, or a document refused for depth would come
        // out of the second pass without a reason.
        if (frames_.size() <= size_t(MaxDataDepth)) return true;
        tooDeep = true;
        return false;
    }
    bool Value() {
        // Only arrays need counting; a member of an object is identified by the key stored in its
        // frame.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    std::vector<Frame> frames_;
};

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." -> the part a
// reader needs.
std::string LibraryMessage(std::string what) {
    if (auto tag = what.find("] "); what.starts_with("[json.exception") && tag != std::string::npos)
        what = what.substr(tag + 2);
    // Drops the library's own position, because ParseDataJson reports one computed by
    // LineAndColumn.
    if (what.starts_with("parse error at line "))
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
    if (what.starts_with("number overflow parsing ")) {
        std::string number = what.substr(std::string_view("number overflow parsing ").size());
        if (number.size() >= 2 && number.front() == '\'' && number.back() == '\'')
            number = number.substr(1, number.size() - 2);
        // ParseDataJson recognises this prefix to choose its error format, so the wording must
        // match there. "number overflow parsing '1e999'" becomes "number out of range: 1e999".
        what = "number out of range: " + number;
    }
    return what;
}

// The line and column of the last character that is not blank before `at`: the parser reports the
// place after the last character it read (often past a newline).
std::pair<size_t, size_t> LineAndColumn(std::string_view text, size_t at) {
    at = at > 0 ? std::min<size_t>(at - 1, text.empty() ? 0 : text.size() - 1) : 0;
    while (at > 0 && (text[at] == ' ' || text[at] == '\n' || text[at] == '\r' || text[at] == '\t')) --at;
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, at - lineStart + 1};
}

// Returns false in every case, so a converter can set its error and fail in a single return
// statement.
bool Expected(std::string& error, std::string_view what, const json& j) {
    error = Str("expected ", what, ", got ", DescribeJson(j));
    return false;
}

// Requires exactly count items. Each number is stored as soon as it converts, so on failure the
// elements before the bad one have already been overwritten.
bool ReadFloats(const json& j, float* out, size_t count, std::string_view what, std::string& error) {
    if (!j.is_array() || j.size() != count) return Expected(error, what, j);
    for (size_t i = 0; i < count; ++i) {
        std::string ignored;
        if (!JsonToFloat(j[i], out[i], ignored)) {
            // Relies on the opening words of JsonToFloat's message. A range error is passed on
            // because it shows the offending number; an item of the wrong type is reported as a
            // mismatch of the whole array.
            error = Str("expected ", what, ", got ", ignored.starts_with("out of range") ? ignored : "an array");
            return false;
        }
    }
    return true;
}

json WriteFloats(const float* values, size_t count) {
    json out = json::array();
    for (size_t i = 0; i < count; ++i) out.push_back(FloatToJson(values[i]));
    return out;
}

// A null names pointer means the enum has no registered names and only integers are accepted.
// Names must match exactly, including case, and give their registered value without a min and max
// check.
bool EnumFromNames(const json& j, const std::vector<std::pair<std::string, int64_t>>* names, std::string_view enumName,
                   int64_t min, int64_t max, int64_t& out, std::string& error) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (names)
            for (const auto& [enumerator, value] : *names)
                if (enumerator == name) {
                    out = value;
                    return true;
                }
        std::string known;
        if (names)
            for (const auto& entry : *names) known += (known.empty() ? "" : ", ") + entry.first;
        error = names ? Str("expected one of ", known, ", got \"", name, "\"")
                      : Str("expected an integer (", enumName, " has no names), got \"", name, "\"");
        return false;
    }
    // Stricter than JsonToInt, which would take a whole float: 2 is accepted here but 2.0 is not.
    if (!j.is_number_integer()) return Expected(error, "an enumerator name or an integer", j);
    return JsonToInt(j, min, max, out, error);
}

} // namespace

bool ParseDataJson(std::string_view text, std::string_view file, json& out, DataError& error) {
    // The parser keeps its own stack, but much that walks the tree afterwards recurses: a document
    // past the depth limit is refused before anything sees it.
    try {
        // Parsing into a local leaves the caller's out unchanged when the document is refused.
        json parsed;
        DepthLimitedDom dom(parsed);
        if (json::sax_parse(text.begin(), text.end(), &dom)) {
            out = std::move(parsed);
            return true;
        }
    } catch (const json::exception&) {
        // Read again to find where it stopped; every kind of library error ends up here.
    }
    PathTracker tracker;
    try {
        // The return value is not needed, since the first pass has already failed. What matters is
        // the state left in the tracker.
        json::sax_parse(text.begin(), text.end(), &tracker);
    } catch (const json::exception& e) {
        tracker.message = e.what();
    }
    error = DataError{std::string(file), {}, {}, {}};
    // Has to be tested first: stopping for depth does not go through parse_error, so position and
    // message are still empty.
    if (tracker.tooDeep) {
        error.key = tracker.path();
        error.message = DataDepthMessage();
        return false;
    }
    const auto [line, column] = LineAndColumn(text, tracker.position);
    const std::string what = LibraryMessage(tracker.message);
    // The text around an oversized number is well formed, so its key path is meaningful and is
    // reported along with the position.
    if (what.starts_with("number out of range")) {
        error.key = tracker.path();
        error.message = Str(what, " (line ", line, ", column ", column, ")");
    } else {
        // Line and column say where broken text is; the key path of a half-read document adds little.
        error.message = Str("invalid JSON at line ", line, ", column ", column, ": ", what);
    }
    return false;
}

bool ParseDataJson(std::string_view text, std::string_view file, json& out, std::string& error) {
    DataError problem;
    if (ParseDataJson(text, file, out, problem)) return true;
    error = problem.ToString();
    return false;
}

std::string_view DescribeJson(const json& j) {
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    // Covers the library's remaining kinds, binary and discarded values.
    default: return "an unsupported value";
    }
}

bool JsonToBool(const json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) return Expected(error, "true or false", j);
    out = j.get<bool>();
    return true;
}

bool JsonToInt(const json& j, int64_t min, int64_t max, int64_t& out, std::string& error) {
    int64_t value = 0;
    // Unsigned values above the int64 maximum must be refused before the conversion below, which
    // would turn them into negative numbers.
    if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX)) {
        error = Str("out of range: ", j.get<uint64_t>(), " (", min, "..", max, ")");
        return false;
    }
    if (j.is_number_integer()) {
        // Also reached by unsigned values, which the library counts as integers.
        value = j.get<int64_t>();
    } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>()) {
        const double d = j.get<double>();
        // Converting a double outside the int64 range is undefined, so the size is tested before
        // the cast. Infinity passes the whole-number test above and is stopped here too.
        if (std::abs(d) >= 9.0e18) {
            error = Str("out of range: ", d, " (", min, "..", max, ")");
            return false;
        }
        value = static_cast<int64_t>(d);
    } else {
        // Fractions arrive here: 3.0 is read as 3, but 3.5 is refused as not an integer.
        return Expected(error, "an integer", j);
    }
    if (value < min || value > max) {
        error = Str("out of range: ", value, " (", min, "..", max, ")");
        return false;
    }
    out = value;
    return true;
}

bool JsonToFloat(const json& j, float& out, std::string& error) {
    if (!j.is_number()) return Expected(error, "a number", j);
    const double d = j.get<double>();
    // Tested as a double, before narrowing: 1e39 is a valid double but too large for a float. Mere
    // loss of precision is accepted.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) {
        error = Str("out of range: ", d, " (beyond a float)");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool JsonToDouble(const json& j, double& out, std::string& error) {
    if (!j.is_number()) return Expected(error, "a number", j);
    const double d = j.get<double>();
    if (!std::isfinite(d)) {
        error = "out of range";
        return false;
    }
    out = d;
    return true;
}

bool JsonToString(const json& j, std::string& out, std::string& error) {
    if (!j.is_string()) return Expected(error, "a string", j);
    out = j.get<std::string>();
    return true;
}

bool JsonToVector2(const json& j, Vector2& out, std::string& error) {
    return ReadFloats(j, &out.x, 2, "[x, y]", error);
}
bool JsonToVector3(const json& j, Vector3& out, std::string& error) {
    return ReadFloats(j, &out.x, 3, "[x, y, z]", error);
}
bool JsonToVector4(const json& j, Vector4& out, std::string& error) {
    return ReadFloats(j, &out.x, 4, "[x, y, z, w]", error);
}

// Accepts three Euler angles, four components in an array, or an object with x, y, z and w.
// Components are stored as given, without normalising, and out is written only on success.
bool JsonToQuaternion(const json& j, Quaternion& out, std::string& error) {
    static constexpr std::string_view What = "Euler angles [x, y, z] or {\"x\", \"y\", \"z\", \"w\"}";
    if (j.is_array()) {
        float parts[4];
        if (j.size() == 4) {
            if (!ReadFloats(j, parts, 4, What, error)) return false;
            out = {parts[0], parts[1], parts[2], parts[3]};
            return true;
        }
        // Any array that does not have four items comes here, so ReadFloats also produces the
        // error for wrong lengths.
        if (!ReadFloats(j, parts, 3, What, error)) return false;
        out = Quaternion::Euler(parts[0], parts[1], parts[2]);
        return true;
    }
    // Exactly four members, together with the check for each name below, rules out extra keys.
    if (!j.is_object() || j.size() != 4) return Expected(error, What, j);
    float parts[4];
    const char* keys[4] = {"x", "y", "z", "w"};
    for (int i = 0; i < 4; ++i) {
        std::string ignored;
        if (!j.contains(keys[i]) || !JsonToFloat(j[keys[i]], parts[i], ignored)) return Expected(error, What, j);
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool JsonToColor(const json& j, Color& out, std::string& error) {
    static constexpr std::string_view What = "[r, g, b], [r, g, b, a] or \"#RRGGBB\"";
    if (j.is_string()) {
        if (Color::TryParseHex(j.get<std::string>(), out)) return true;
        error = Str("expected ", What, ", got \"", j.get<std::string>(), "\"");
        return false;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return Expected(error, What, j);
    // The fourth value is the alpha used when the array has only three numbers.
    float parts[4] = {0, 0, 0, 1};
    if (!ReadFloats(j, parts, j.size(), What, error)) return false;
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

bool JsonToEnum(const json& j, std::type_index type, int64_t min, int64_t max, int64_t& out, std::string& error) {
    return EnumFromNames(j, TypeRegistry::EnumNames(type), TypeRegistry::NameOf(type), min, max, out, error);
}

bool JsonToEnum(const json& j, std::string_view enumName, int64_t& out, std::string& error) {
    const auto type = TypeRegistry::FindEnum(enumName);
    // An unknown enum name gives a null list, so integers still work but names are refused. The
    // range is that of a 32-bit int, as no narrower one is known here.
    return EnumFromNames(j, type ? TypeRegistry::EnumNames(*type) : nullptr, enumName, INT32_MIN, INT32_MAX, out,
                         error);
}

json FloatToJson(float value) {
    // JSON has no notation for NaN or infinity, so they are written as 0.
    if (!std::isfinite(value)) return 0.0;
    char buffer[32];
    // Produces the shortest text that reads back as the same float. Parsing it as a double makes
    // 0.1f come out as 0.1, where plain widening would give 0.10000000149011612. One byte is held
    // back for the terminator.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}
json Vector2ToJson(const Vector2& v) { return WriteFloats(&v.x, 2); }
json Vector3ToJson(const Vector3& v) { return WriteFloats(&v.x, 3); }
json Vector4ToJson(const Vector4& v) { return WriteFloats(&v.x, 4); }
json QuaternionToJson(const Quaternion& q) {
    // Components rather than Euler angles: exact, and free of the angle folding near +-90 pitch.
    return json{{"x", FloatToJson(q.x)}, {"y", FloatToJson(q.y)}, {"z", FloatToJson(q.z)}, {"w", FloatToJson(q.w)}};
}
// Writes alpha every time, so the result has four numbers even if the color was read from three.
json ColorToJson(const Color& c) { return WriteFloats(&c.r, 4); }

// Keeps a pointer to the value, not a copy, so the document must outlive the reader and every
// reader derived from it. The location strings are owned.
JsonReader::JsonReader(const json& value, std::string file, std::string path, std::string object,
                       std::string objectKind)
    : value_(&value), file_(std::move(file)), path_(std::move(path)), object_(std::move(object)),
      objectKind_(std::move(objectKind)) {}

bool JsonReader::IsNull() const { return value_->is_null(); }
bool JsonReader::IsObject() const { return value_->is_object(); }
bool JsonReader::IsArray() const { return value_->is_array(); }
bool JsonReader::IsString() const { return value_->is_string(); }
bool JsonReader::IsNumber() const { return value_->is_number(); }

JsonReader JsonReader::In(std::string object) const {
    // The path starts again from empty, so later errors give keys relative to the named object
    // rather than to the whole file.
    return JsonReader(*value_, file_, {}, std::move(object), objectKind_);
}

std::string JsonReader::Join(std::string_view path, std::string_view key) {
    // The outermost value has an empty path, and skipping the dot there gives "a" and then "a.b"
    // instead of ".a.b".
    if (path.empty()) return std::string(key);
    return Str(path, ".", key);
}
std::string JsonReader::Join(std::string_view path, size_t index) { return Str(path, "[", index, "]"); }

DataError JsonReader::ErrorHere(std::string message) const {
    return DataError{file_, object_, path_, std::move(message), objectKind_};
}
void JsonReader::Fail(std::string message) const { throw ErrorHere(std::move(message)); }
// Names a member below this value without needing a reader for it, which lets missing keys be
// reported as well as unknown ones.
void JsonReader::FailAt(std::string_view key, std::string message) const {
    throw DataError{file_, object_, Join(path_, key), std::move(message), objectKind_};
}

void JsonReader::ExpectObject() const {
    if (!value_->is_object()) Fail(Str("expected an object, got ", DescribeJson(*value_)));
}
void JsonReader::ExpectArray() const {
    if (!value_->is_array()) Fail(Str("expected an array, got ", DescribeJson(*value_)));
}

bool JsonReader::Has(std::string_view key) const {
    ExpectObject();
    return value_->find(key) != value_->end();
}

// Empty only when the key is absent. A key present with the value null still gives a reader, and a
// value that is not an object throws.
std::optional<JsonReader> JsonReader::Find(std::string_view key) const {
    ExpectObject();
    auto it = value_->find(key);
    if (it == value_->end()) return std::nullopt;
    return JsonReader(*it, file_, Join(path_, key), object_, objectKind_);
}

JsonReader JsonReader::operator[](std::string_view key) const {
    if (auto found = Find(key)) return *found;
    // FailAt throws, so nothing is returned on this path.
    FailAt(key, "missing");
}

// Turns a misspelled optional key into an error, where the getters with a fallback would quietly
// use their default. The first unknown key found ends the check.
void JsonReader::OnlyKeys(std::initializer_list<std::string_view> allowed) const {
    ExpectObject();
    for (const auto& [key, value] : value_->items()) {
        bool known = false;
        for (std::string_view name : allowed) known |= key == name;
        if (!known) FailAt(key, "unknown key");
    }
}

// Members are visited in sorted key order, which is how the library's default object type stores
// them, not in the order of the file.
void JsonReader::ForEachMember(const std::function<void(const std::string&, const JsonReader&)>& visit) const {
    ExpectObject();
    for (auto it = value_->begin(); it != value_->end(); ++it)
        visit(it.key(), JsonReader(*it, file_, Join(path_, it.key()), object_, objectKind_));
}

size_t JsonReader::Size() const {
    ExpectArray();
    return value_->size();
}

JsonReader JsonReader::operator[](size_t index) const {
    ExpectArray();
    // The error carries the array's own path: asking for index 2 of a two-item array reports
    // "expected at least 3 items".
    if (index >= value_->size()) Fail(Str("expected at least ", index + 1, " items"));
    return JsonReader((*value_)[index], file_, Join(path_, index), object_, objectKind_);
}

void JsonReader::ForEach(const std::function<void(size_t, const JsonReader&)>& visit) const {
    // Size also checks that this is an array, so a wrong type fails even though no item would be
    // visited.
    const size_t n = Size();
    for (size_t i = 0; i < n; ++i) visit(i, (*this)[i]);
}

namespace {
template <class T, class F>
T ReadOrFail(const JsonReader& reader, F read) {
    T value{};
    std::string error;
    // Links the two error styles: the converter supplies the reason, and Fail adds the file,
    // object and key before throwing.
    if (!read(reader.value(), value, error)) reader.Fail(error);
    return value;
}
} // namespace

bool JsonReader::Bool() const { return ReadOrFail<bool>(*this, JsonToBool); }
int64_t JsonReader::Int(int64_t min, int64_t max) const {
    int64_t value = 0;
    std::string error;
    if (!JsonToInt(*value_, min, max, value, error)) Fail(error);
    return value;
}
// The requested range is that of a 32-bit int, so the cast cannot lose anything.
int JsonReader::Int() const { return static_cast<int>(Int(INT32_MIN, INT32_MAX)); }
float JsonReader::Float() const { return ReadOrFail<float>(*this, JsonToFloat); }
float JsonReader::Float(float min, float max) const {
    const float value = Float();
    // Both bounds are allowed values. The condition is written as a negated pass so that a NaN on
    // either side fails too.
    if (!(value >= min && value <= max)) Fail(Str("out of range: ", value, " (", min, "..", max, ")"));
    return value;
}
double JsonReader::Double() const { return ReadOrFail<double>(*this, JsonToDouble); }
std::string JsonReader::String() const { return ReadOrFail<std::string>(*this, JsonToString); }
std::string JsonReader::NonEmptyString() const {
    std::string text = String();
    if (text.empty()) Fail("expected a non-empty string");
    return text;
}
Vector2 JsonReader::ToVector2() const { return ReadOrFail<Vector2>(*this, JsonToVector2); }
Vector3 JsonReader::ToVector3() const { return ReadOrFail<Vector3>(*this, JsonToVector3); }
Quaternion JsonReader::ToQuaternion() const { return ReadOrFail<Quaternion>(*this, JsonToQuaternion); }
Color JsonReader::ToColor() const { return ReadOrFail<Color>(*this, JsonToColor); }

// Returns the position of the match in names, so the order of that list is part of the contract
// with the caller. A text that matches none throws with the full list.
size_t JsonReader::Choice(std::initializer_list<std::string_view> names, bool ignoreCase) const {
    const std::string text = String();
    auto same = [ignoreCase](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (ignoreCase) {
                // Folds ASCII letters only, which keeps the comparison independent of the locale.
                if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
                if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
            }
            if (x != y) return false;
        }
        return true;
    };
    size_t index = 0;
    std::string known;
    for (std::string_view name : names) {
        if (same(text, name)) return index;
        known += Str(index == 0 ? "" : ", ", name);
        ++index;
    }
    Fail(Str("expected one of ", known, ", got \"", text, "\""));
}

bool JsonReader::Bool(std::string_view key, bool fallback) const {
    auto found = Find(key);
    // The fallback stands in for an absent key only; a null or a value of the wrong type still
    // throws. The other getters with a fallback follow the same rule.
    return found ? found->Bool() : fallback;
}
int JsonReader::Int(std::string_view key, int fallback, int min, int max) const {
    auto found = Find(key);
    // The limits apply to the value from the file, not to the fallback, so a caller may pass a
    // fallback outside them to mark an absent key.
    return found ? static_cast<int>(found->Int(min, max)) : fallback;
}
float JsonReader::Float(std::string_view key, float fallback) const {
    auto found = Find(key);
    return found ? found->Float() : fallback;
}
float JsonReader::Float(std::string_view key, float fallback, float min, float max) const {
    auto found = Find(key);
    return found ? found->Float(min, max) : fallback;
}
std::string JsonReader::String(std::string_view key, std::string fallback) const {
    auto found = Find(key);
    return found ? found->String() : std::move(fallback);
}

bool ReadJsonDocument(std::string_view text, std::string_view file, const std::function<void(const JsonReader&)>& read,
                      std::string& error) {
    // Lives only for the duration of this call, so the callback must copy what it needs and not
    // keep a reader.
    json document;
    if (!ParseDataJson(text, file, document, error)) return false;
    try {
        // Anything the callback has already stored stays in place if it throws later. Exceptions
        // other than the two kinds caught below pass through to the caller.
        read(JsonReader(document, std::string(file)));
        return true;
    } catch (const DataError& e) {
        error = e.ToString();
    } catch (const json::exception& e) {
        // Covers direct use of the library's values inside the callback; such errors carry no key
        // path, so only the file is named.
        error = Str(file, ": ", LibraryMessage(e.what()));
    }
    return false;
}

bool ReadJsonFile(const std::string& path, const std::function<void(const JsonReader&)>& read, std::string& error) {
    std::string text;
    if (!ReadDataFile(path, text, error)) return false;
    return ReadJsonDocument(text, path, read, error);
}

void CheckDocumentVersion(const JsonReader& document, int version) {
    // Checked before the lookup so that the message says the top of the document is wrong, instead
    // of giving the general error for a non-object.
    if (!document.IsObject()) document.Fail(Str("expected an object at the top, got ", DescribeJson(document.value())));
    // A document without this key fails here as missing.
    const JsonReader given = document["version"];
    // The type is tested before the value is fetched, so text such as "2" and floats such as 2.0
    // are refused. The message prints whatever was found in its JSON form.
    if (!given.value().is_number_integer() || given.value().get<int64_t>() != version)
        given.Fail(Str("unsupported version ", given.value().dump(), " (expected ", version, ")"));
}

} // namespace nh
