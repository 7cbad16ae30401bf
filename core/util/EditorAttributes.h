#pragma once

#include <string>

// Data for the scene editor only; nothing reads them at run time.
struct HelpBoxAttribute {
    enum class MessageType { None = 0, Info = 1, Warning = 2, Error = 3 };
    std::string text;
    MessageType messageType = MessageType::None;
};

struct MinMaxAttribute {
    float Min = 0.0f;
    float Max = 0.0f;
};

struct ReadOnlyAttribute {};
