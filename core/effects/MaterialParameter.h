#pragma once

#include <string>

#include "engine/object/Component.h"

// Switches the texture-stretching look of the low-poly material: "n" turns it on, "m" off, on every
// material of every mesh renderer in the scene whose shader is `ps1Shader`.
class MaterialParameter : public nh::Component {
public:
    std::string ps1Shader;
    bool Stretching = true;

    void ToggleStretching(bool textureStretching);

protected:
    void Update() override;
};
