#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"

// Graph tasks that recolour materials. `Mats` lists shared materials by name, so every renderer that
// draws with one changes with it; entries that name no material are passed over.
namespace GraphTasks {

// Sets each material's main colour ("_Color").
class MatsColorChange : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> Mats;
    nh::Param<nh::Color> Color;

protected:
    void OnExecute() override;
};

// Sets each material's emission: "_Emission" on the retro shaders, else "_EmissionColor" with the
// "_EMISSION" keyword switched on.
class MatEmissionSet : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> Mats;
    nh::Param<nh::Color> Color;
    nh::Param<bool> retroShader{false};

protected:
    void OnExecute() override;
};

// Sets the float `Property` on each material and switches on the keyword of the same name (a shader
// without such a keyword just carries it).
class MatSetFloat : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> Mats;
    nh::Param<std::string> Property;
    nh::Param<float> Value{0.0f};

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
