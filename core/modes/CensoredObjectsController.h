#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace nh {
class Material;
class MeshRenderer;
class Renderer;
} // namespace nh

// One material swap. `censorMaterial` is given in code, or in scene data as a shader name and a
// colour (`censorShader`, `censorColor`), from which the material is made on first use.
struct CensorMaterial {
    nh::Ref<nh::MeshRenderer> mesh;
    nh::Ref<nh::Renderer> skinMesh;
    std::shared_ptr<nh::Material> censorMaterial;
    std::shared_ptr<nh::Material> originalMaterial;
    std::string censorShader;
    nh::Color censorColor = nh::Color::white();
};

// Shows the censored stand-ins and swaps gory materials when the run is censored; otherwise hides
// the stand-ins and then its own object. Reads the switch when created, so the scene's
// CensoredManager comes first.
class CensoredObjectsController : public nh::Component {
public:
    std::vector<nh::Ref<nh::GameObject>> objects;
    std::vector<CensorMaterial> materialObjects;
    std::vector<nh::Ref<nh::GameObject>> disableObjects;

protected:
    void Awake() override;
};
