/*
 * Edits the layer collision matrix and reads the physics settings from JSON. LoadFile fetches the
 * text and Parse fills a fresh settings object, which replaces the caller's only after the whole
 * document was read.
 */
#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"

namespace nh {

// Writes both rows so that the matrix stays symmetric: layers 1 and 3 change bit 3 of row 1 and
// bit 1 of row 3. Numbers outside 0 to 31 wrap, so 33 acts as layer 1.
void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    if (collide) {
        collisionMatrix[size_t(a)] |= 1u << b;
        collisionMatrix[size_t(b)] |= 1u << a;
    } else {
        collisionMatrix[size_t(a)] &= ~(1u << b);
        collisionMatrix[size_t(b)] &= ~(1u << a);
    }
}

bool PhysicsSettings::LoadFile(const std::string& path, PhysicsSettings& out, std::string& error) {
    std::string text;
    if (!ReadDataFile(path, text, error)) return false;
    return Parse(text, path, out, error);
}

bool PhysicsSettings::Parse(const std::string& text, const std::string& fileName, PhysicsSettings& out,
                            std::string& error) {
    // Starts from the defaults, so a key the document leaves out keeps its default value.
    PhysicsSettings s;
    const bool read = ReadJsonDocument(
        text, fileName,
        [&](const JsonReader& doc) {
            doc.ExpectObject();
            if (auto gravity = doc.Find("gravity")) s.gravity = gravity->ToVector3();
            s.solverIterations = doc.Int("solverIterations", s.solverIterations, 1, 255);
            if (auto layers = doc.Find("layers")) {
                if (layers->Size() > 32) layers->Fail("expected at most 32 names");
                layers->ForEach([&](size_t, const JsonReader& name) { s.layerNames.push_back(name.String()); });
            }
            // Turns a number or a name into a layer. Names are looked up in the list read just
            // above, so "layers" must be handled before "ignoreCollisions", whatever their order
            // in the document. With repeated names the first one wins.
            auto layerOf = [&](const JsonReader& v) {
                if (v.IsNumber()) return static_cast<int>(v.Int(0, 31));
                const std::string name = v.String();
                for (size_t i = 0; i < s.layerNames.size(); ++i)
                    if (s.layerNames[i] == name && !name.empty()) return int(i);
                v.Fail(Str("unknown layer \"", name, "\""));
            };
            if (auto pairs = doc.Find("ignoreCollisions"))
                pairs->ForEach([&](size_t, const JsonReader& pair) {
                    if (!pair.IsArray() || pair.Size() != 2)
                        pair.Fail(Str("expected a pair of layers, got ", pair.value().dump()));
                    const int a = layerOf(pair[0]);
                    const int b = layerOf(pair[1]);
                    s.SetLayersCollide(a, b, false);
                });
        },
        error);
    if (!read) return false;
    out = std::move(s);
    return true;
}

} // namespace nh
