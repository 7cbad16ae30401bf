#pragma once

#include "engine/base/Color.h"
#include "engine/object/Component.h"

// A menu's load button: created while no slot file exists ("SaveFile", "SaveFile1", "SaveFile2"), it
// cannot be pressed and its label is greyed. Otherwise it keeps its authored look. The save system
// lights its own load button up once a slot file appears.
class LoadButton : public nh::Component {
public:
    nh::Color defaultColor{0.9339757f, 0.8455882f, 1.0f, 1.0f}; // kept for the menu data; not applied
    nh::Color disabledColor{0.4150943f, 0.4150943f, 0.4150943f, 1.0f};

protected:
    void Awake() override;
};
