#pragma once

#include <filesystem>
#include <string>

#include "engine/data/Resources.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"
#include "tests/support/CallRecorder.h"

namespace nh::test {

// An interface a component implements, for references that name it.
class TestGlow {
public:
    virtual ~TestGlow() = default;
    virtual float Glow() const = 0;
};

// A registered component that writes its lifecycle into the journal and holds references.
class TestLamp : public CallRecorder, public TestGlow {
public:
    float intensity = 0;
    Ref<Transform> hinge;
    Ref<GameObject> partner;
    Ref<TestLamp> peerLamp;
    Ref<TestGlow> glowFrom; // any component that glows
    float Glow() const override { return intensity; }
    SceneEvent onLit;
    TestLamp() { recordFrames = false; }
};

// A throw-away assets folder that is the resource root while it lives.
class AssetFolder {
public:
    AssetFolder();
    ~AssetFolder();
    void Write(const std::string& relativePath, const std::string& text) const;
    const std::string& root() const { return root_; }

private:
    std::string root_;
    std::string previousRoot_;
};

} // namespace nh::test
