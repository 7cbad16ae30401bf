#pragma once

#include <string>
#include <string_view>

#include "engine/object/Ref.h"

namespace nh {

// The kinds of argument a named operation can take (None: it takes no argument).
enum class ArgKind { None, Bool, Int, Float, String, Object };

std::string_view ArgKindName(ArgKind kind);

// One argument value for a named operation, as scene data, animation events and graph tasks pass it.
struct OpArg {
    ArgKind kind = ArgKind::None;
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    Ref<Object> objectValue; // a GameObject or a component; may be empty

    static OpArg None() { return {}; }
    static OpArg Bool(bool value) {
        OpArg a;
        a.kind = ArgKind::Bool;
        a.boolValue = value;
        return a;
    }
    static OpArg Int(int value) {
        OpArg a;
        a.kind = ArgKind::Int;
        a.intValue = value;
        return a;
    }
    static OpArg Float(float value) {
        OpArg a;
        a.kind = ArgKind::Float;
        a.floatValue = value;
        return a;
    }
    static OpArg String(std::string value) {
        OpArg a;
        a.kind = ArgKind::String;
        a.stringValue = std::move(value);
        return a;
    }
    static OpArg ObjectRef(Object* value) {
        OpArg a;
        a.kind = ArgKind::Object;
        a.objectValue = value;
        return a;
    }
};

} // namespace nh
