#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Color.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/base/Vector4.h"

// The one way authored and settings files are read: one file read (size-checked), one JSON parse
// that turns every library error into a message naming the file and the key, one encoding per value
// type, and one error type. Every loader (scenes, templates, graphs, animators, input maps, texts,
// settings) reads through it, so a value written one way in a scene reads the same in a graph.
//
// Value encodings (docs/scene-format.md):
//   vectors     [x, y], [x, y, z], [x, y, z, w]
//   rotations   Euler degrees [x, y, z], or quaternion components {"x", "y", "z", "w"} (written so;
//               the four-number array [x, y, z, w] of older blackboard texts reads as components)
//   colours     [r, g, b], [r, g, b, a] (written so), "#RRGGBB" or "#RRGGBBAA"
//   enums       the registered enumerator name, or its number
namespace nh {

// One problem of a data file. ToString() reads
//   file: object "door1": key "Door.openAngle": expected a number, got a string
// with the object part left out for keys of the file's top level, and the key part for problems of
// the whole file. `objectKind` names what the object is in that kind of file ("object", "node").
struct DataError {
    std::string file;
    std::string object;
    std::string key;
    std::string message;
    std::string objectKind = "object";

    std::string ToString() const;
};

// Files larger than this are refused before they are read: no data file comes near it.
constexpr uintmax_t MaxDataFileBytes = uintmax_t(64) << 20;

// How deep any tree the game reads or writes may nest: objects and arrays inside one another in
// every JSON document and store value (the top value is level 1), and scene objects under one
// another across templates. Far beyond anything authored or saved, and well inside what the
// recursive walks over these trees (building, writing, copying) can take on the stack.
constexpr int MaxDataDepth = 1024;

// The one depth rule, for trees made in memory: true when nothing in `value` nests deeper than
// `maxDepth` (MaxDataDepth, less the levels a caller puts around it); otherwise false with `keyPath`
// naming the first value past it ("a.b[0]..."). Walks with a stack of its own, so any tree is safe.
bool WithinDataDepth(const nlohmann::json& value, std::string& keyPath, int maxDepth = MaxDataDepth);
// The message of a tree past the limit: "nests deeper than 1024 levels".
std::string DataDepthMessage();
// A key path cut after its first levels for messages: "objects[0].children[0].children[0]...".
std::string ShortKeyPath(std::string_view path);

// Reads a whole file. Errors name the file: "<path>: file not found", "not a file", "too large
// (N bytes, at most M)", "cannot be opened", "cannot be read".
bool ReadDataFile(const std::string& path, std::string& out, std::string& error);

// Parses JSON text. Every library error (syntax, invalid UTF-8, a number beyond a double) becomes one
// message naming the file and the place, and for a number the key path where it stands:
//   file: key "objects[0].position[1]": number out of range: 1e999 (line 3, column 17)
//   file: invalid JSON at line 1, column 28: syntax error ...
// A document nesting deeper than MaxDataDepth is refused the same way, naming where it goes too deep:
//   file: key "objects[0].children[0]...": nests deeper than 1024 levels
bool ParseDataJson(std::string_view text, std::string_view file, nlohmann::json& out, std::string& error);
// The same, the problem kept apart (the key path of an out-of-range number in `key`).
bool ParseDataJson(std::string_view text, std::string_view file, nlohmann::json& out, DataError& error);

// What a JSON value is, for messages: "a number", "a string", "an array".
std::string_view DescribeJson(const nlohmann::json& json);

// The shared value encodings. Each returns false with `error` saying what was expected
// ("expected a number, got a string", "out of range: 300 (0..255)").
bool JsonToBool(const nlohmann::json& j, bool& out, std::string& error);
bool JsonToInt(const nlohmann::json& j, int64_t min, int64_t max, int64_t& out, std::string& error);
// Finite numbers only: a number beyond the float range is out of range, not infinity.
bool JsonToFloat(const nlohmann::json& j, float& out, std::string& error);
bool JsonToDouble(const nlohmann::json& j, double& out, std::string& error);
bool JsonToString(const nlohmann::json& j, std::string& out, std::string& error);
bool JsonToVector2(const nlohmann::json& j, Vector2& out, std::string& error);
bool JsonToVector3(const nlohmann::json& j, Vector3& out, std::string& error);
bool JsonToVector4(const nlohmann::json& j, Vector4& out, std::string& error);
bool JsonToQuaternion(const nlohmann::json& j, Quaternion& out, std::string& error);
bool JsonToColor(const nlohmann::json& j, Color& out, std::string& error);
// An enumerator of the enum registered as `type` (TypeRegistry's names): its name, or its number
// within min..max.
bool JsonToEnum(const nlohmann::json& j, std::type_index type, int64_t min, int64_t max, int64_t& out,
                std::string& error);
// The same for an enum known by its registered name (graph variables name their enum type).
bool JsonToEnum(const nlohmann::json& j, std::string_view enumName, int64_t& out, std::string& error);

// The written forms: the shortest decimal that reads back as the same float, so 0.1f is 0.1.
nlohmann::json FloatToJson(float value);
nlohmann::json Vector2ToJson(const Vector2& v);
nlohmann::json Vector3ToJson(const Vector3& v);
nlohmann::json Vector4ToJson(const Vector4& v);
nlohmann::json QuaternionToJson(const Quaternion& q);
nlohmann::json ColorToJson(const Color& c);

// A cursor over one value of a document: it knows the file, the object it belongs to and its key
// path, and every read either returns the value or throws the DataError naming that place. Use it
// inside ReadJsonDocument / ReadJsonFile, which catch the error (and any library error) and turn it
// into the caller's error text.
class JsonReader {
public:
    JsonReader(const nlohmann::json& value, std::string file, std::string path = {}, std::string object = {},
               std::string objectKind = "object");

    const nlohmann::json& value() const { return *value_; }
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& object() const { return object_; }

    // The same place, now named as belonging to `object` (its key path restarts there).
    JsonReader In(std::string object) const;

    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;

    // Members of an object (the value must be one).
    bool Has(std::string_view key) const;
    // A required member: "missing" when absent.
    JsonReader operator[](std::string_view key) const;
    std::optional<JsonReader> Find(std::string_view key) const;
    // Any key outside `allowed` is an error ("unknown key").
    void OnlyKeys(std::initializer_list<std::string_view> allowed) const;
    void ForEachMember(const std::function<void(const std::string& key, const JsonReader& value)>& visit) const;

    // Items of an array (the value must be one).
    size_t Size() const;
    JsonReader operator[](size_t index) const;
    void ForEach(const std::function<void(size_t index, const JsonReader& item)>& visit) const;

    void ExpectObject() const;
    void ExpectArray() const;

    bool Bool() const;
    int64_t Int(int64_t min, int64_t max) const;
    int Int() const;
    float Float() const;
    float Float(float min, float max) const;
    double Double() const;
    std::string String() const;
    std::string NonEmptyString() const;
    Vector2 ToVector2() const;
    Vector3 ToVector3() const;
    Quaternion ToQuaternion() const;
    Color ToColor() const;
    // One of `names` (matched exactly, or ignoring case when asked); returns its index.
    size_t Choice(std::initializer_list<std::string_view> names, bool ignoreCase = false) const;
    // An enum with registered names (or its number).
    template <class E>
    E Enum() const {
        int64_t value = 0;
        std::string error;
        if (!JsonToEnum(*value_, typeid(E), INT32_MIN, INT32_MAX, value, error)) Fail(error);
        return static_cast<E>(value);
    }

    // Optional members: the fallback when absent, an error when present but wrong.
    bool Bool(std::string_view key, bool fallback) const;
    int Int(std::string_view key, int fallback, int min, int max) const;
    float Float(std::string_view key, float fallback) const;
    float Float(std::string_view key, float fallback, float min, float max) const;
    std::string String(std::string_view key, std::string fallback) const;

    // Throws the error at this place. The `At` form names a key below this value.
    [[noreturn]] void Fail(std::string message) const;
    [[noreturn]] void FailAt(std::string_view key, std::string message) const;
    DataError ErrorHere(std::string message) const;

    // Key paths: "layers[0].states[2].speed".
    static std::string Join(std::string_view path, std::string_view key);
    static std::string Join(std::string_view path, size_t index);

private:
    const nlohmann::json* value_;
    std::string file_;
    std::string path_;
    std::string object_;
    std::string objectKind_;
};

// Parses `text` and runs `read` over its top value; a DataError thrown by a JsonReader, or any
// library error, ends the read and becomes `error` (naming the file). True when `read` finished.
bool ReadJsonDocument(std::string_view text, std::string_view file, const std::function<void(const JsonReader&)>& read,
                      std::string& error);
// The same for a file on disk (read with ReadDataFile).
bool ReadJsonFile(const std::string& path, const std::function<void(const JsonReader&)>& read, std::string& error);
// The shared top of every versioned document: an object whose "version" is `version`.
void CheckDocumentVersion(const JsonReader& document, int version = 1);

} // namespace nh
