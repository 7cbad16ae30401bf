#pragma once

#include <string>
#include <vector>

#include "engine/object/Component.h"

namespace nh::test {

// Shared journal of lifecycle calls, written as "<object>.<hook>".
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A component that writes every lifecycle hook it receives into the journal.
class CallRecorder : public Component {
public:
    bool recordFrames = true;

protected:
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void Update() override {
        if (recordFrames) Write("Update");
    }
    void FixedUpdate() override {
        if (recordFrames) Write("FixedUpdate");
    }
    void LateUpdate() override {
        if (recordFrames) Write("LateUpdate");
    }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

    void Write(const char* hook) { Journal().push_back(gameObject().name() + "." + hook); }
};

} // namespace nh::test
