/*
 * Writes colours, floats and shader keywords to lists of materials named by a graph. The three
 * tasks share one pattern: read the parameters once, hand a small function to ForEachMaterial,
 * which resolves the list entries, then end with success. That success says nothing about how many
 * materials were changed; an empty list succeeds too.
 */
#include "world/tasks/MaterialTasks.h"

#include <memory>

#include "engine/graph/TaskRegistry.h"
#include "engine/render/Material.h"

namespace GraphTasks {

namespace {

template <class F>
void ForEachMaterial(const nh::Value::List& list, F&& apply) {
    // An entry must both convert and give a non-null material, so `apply` can take a plain
    // reference and needs no test of its own. The local shared pointer keeps the material alive
    // during the call.
    for (const nh::Value& entry : list) {
        std::shared_ptr<nh::Material> material;
        if (nh::ValueCodec<std::shared_ptr<nh::Material>>::From(entry, material) && material) apply(*material);
    }
}

} // namespace

void MatsColorChange::OnExecute() {
    const nh::Color color = Color.value();
    ForEachMaterial(Mats.view(), [&](nh::Material& material) { material.SetColor(color); });
    EndAction(true);
}

void MatEmissionSet::OnExecute() {
    const nh::Color color = Color.value();
    const bool retro = retroShader.value();
    ForEachMaterial(Mats.view(), [&](nh::Material& material) {
        // The two branches write different properties, and only the second needs a keyword.
        if (retro) {
            material.SetColor("_Emission", color);
        } else {
            material.SetColor("_EmissionColor", color);
            material.EnableKeyword("_EMISSION");
        }
    });
    EndAction(true);
}

void MatSetFloat::OnExecute() {
    const std::string property = Property.value();
    const float value = Value.value();
    ForEachMaterial(Mats.view(), [&](nh::Material& material) {
        material.SetFloat(property, value);
        // One string serves as both names: a `Property` of "_Glow" sets the float "_Glow" and
        // enables the keyword "_Glow". The keyword is enabled whatever the value, so setting 0
        // does not switch it off.
        material.EnableKeyword(property);
    });
    EndAction(true);
}

NH_REGISTER_TASKS(MaterialTasks) {
    using nh::TaskRegistry;
    using nh::VarKind;
    using nh::VarType;
    // The C++ type of `Mats` says only that it is a list; this tells the registry that its
    // elements are material resources.
    const VarType materials{VarKind::List, VarKind::Resource, "material"};
    TaskRegistry::Action<MatsColorChange>("MatsColorChange")
        .Param("Mats", &MatsColorChange::Mats, materials)
        .Param("Color", &MatsColorChange::Color);
    TaskRegistry::Action<MatEmissionSet>("MatEmissionSet")
        .Param("Mats", &MatEmissionSet::Mats, materials)
        .Param("Color", &MatEmissionSet::Color)
        .Param("retroShader", &MatEmissionSet::retroShader);
    TaskRegistry::Action<MatSetFloat>("MatSetFloat")
        .Param("Mats", &MatSetFloat::Mats, materials)
        .Param("Property", &MatSetFloat::Property)
        .Param("Value", &MatSetFloat::Value);
}

} // namespace GraphTasks
