/*
 * Turns three shared blood levels into one overlay strength and feeds it to a camera filter. Awake
 * fetches the pictures, the material and the camera; Update then fades the fresh wound and
 * switches the camera by whether any level is above 0. While the filter draws, Prepare eases the
 * shown strength towards TargetAmount and sends it to the shader. The levels are static, so they
 * outlive the component until OnDestroy clears two of them.
 */
#include "core/effects/BleedBehavior.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/StaticResets.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/time/Time.h"

NH_STATIC_RESTORE(BleedBehavior, Game, BleedBehavior::BloodAmount, BleedBehavior::BleedAmount,
                  BleedBehavior::minBloodAmount);

NH_REGISTER(BleedBehavior, "BleedBehavior")
    .Base<nh::CameraFilter>()
    .Field("TestingBloodAmount", &BleedBehavior::TestingBloodAmount)
    .Field("EdgeSharpness", &BleedBehavior::EdgeSharpness)
    .Field("minAlpha", &BleedBehavior::minAlpha)
    .Field("maxAlpha", &BleedBehavior::maxAlpha)
    .Field("distortion", &BleedBehavior::distortion)
    .Field("autoFadeOut", &BleedBehavior::autoFadeOut)
    .Field("autoFadeOutAbsReduc", &BleedBehavior::autoFadeOutAbsReduc)
    .Field("autoFadeOutRelReduc", &BleedBehavior::autoFadeOutRelReduc)
    .Field("updateSpeed", &BleedBehavior::updateSpeed)
    .Field("prevBloodAmount", &BleedBehavior::prevBloodAmount)
    .Field("Image", &BleedBehavior::ImageName)
    .Field("Normals", &BleedBehavior::NormalsName)
    .Field("cam", &BleedBehavior::cam)
    .Op("SetBloodAmount", &BleedBehavior::SetBloodAmount)
    .Op("SetBleedAmount", &BleedBehavior::SetBleedAmount);

namespace {

std::shared_ptr<nh::Texture> LoadPicture(const std::string& name, const char* field) {
    if (name.empty()) return nullptr;
    std::string error;
    auto texture = nh::Texture2D::Load(name, &error);
    // A failed load is logged with the scene field's name and yields null, so Awake carries on
    // without that picture.
    if (!texture) nh::Log::Error("BleedBehavior: field \"", field, "\": ", error);
    return texture;
}

} // namespace

void BleedBehavior::Awake() {
    if (!Image) Image = LoadPicture(ImageName, "Image");
    if (!Normals) Normals = LoadPicture(NormalsName, "Normals");
    nh::Material& material = filterMaterial();
    // Lets OnDestroy leave the material alone when Awake never ran.
    hasMaterial_ = true;
    material.SetTexture("_BlendTex", Image);
    material.SetTexture("_BumpMap", Normals);
    if (!cam) cam = GetComponent<nh::Camera>();
}

void BleedBehavior::Update() {
    const float dt = nh::Time::deltaTime();
    if (autoFadeOut && BloodAmount > 0.0f) {
        // The fixed part brings the level to 0 in finite time, which the share alone would not.
        // The power makes the share independent of frame rate. At the defaults, a one-second step
        // takes 1 to 0.95, then to 0.475.
        BloodAmount -= autoFadeOutAbsReduc * dt;
        BloodAmount *= std::pow(1.0f - autoFadeOutRelReduc, dt);
        BloodAmount = std::max(BloodAmount, 0.0f);
    }
    nh::Camera* camera = cam.Get();
    if (!camera) return;
    const bool any = BloodAmount > 0.0f || BleedAmount > 0.0f || minBloodAmount > 0.0f;
    // Only the camera is switched, so this Update keeps running and can turn it back on.
    if (camera->enabled() && !any)
        camera->SetEnabled(false);
    else if (!camera->enabled() && any)
        camera->SetEnabled(true);
}

float BleedBehavior::TargetAmount() const {
    const float level = nh::Mathf::Clamp01(BloodAmount + BleedAmount);
    // The floor squeezes the level into what remains above it: a level of 0.6 over a floor of 0.2
    // gives 0.2 + 0.8 x 0.6 = 0.68, then mapped between minAlpha and maxAlpha.
    return nh::Mathf::Clamp01(minAlpha + (maxAlpha - minAlpha) * (minBloodAmount + (1.0f - minBloodAmount) * level));
}

void BleedBehavior::Prepare(nh::Material& material, int, int) {
    const float target = TargetAmount();
    // Closes a share of the gap per draw: at speed 20 and 0.02 s that is 0.4, so 0 heads for 1
    // through 0.4 and 0.64. The clamp stops long frames from overshooting.
    const float drawn =
        prevBloodAmount + (target - prevBloodAmount) * nh::Mathf::Clamp01(updateSpeed * nh::Time::deltaTime());
    prevBloodAmount = drawn;
    // Textures set in code after creation still reach the shader.
    material.SetTexture("_BlendTex", Image);
    material.SetTexture("_BumpMap", Normals);
    material.SetFloat("_BlendAmount", drawn);
    material.SetFloat("_EdgeSharpness", EdgeSharpness);
    material.SetFloat("_Distortion", distortion);
}

void BleedBehavior::OnDestroy() {
    BloodAmount = 0.0f;
    BleedAmount = 0.0f;
    if (!hasMaterial_) return;
    nh::Material& material = filterMaterial();
    material.SetFloat("_BlendAmount", 0.0f);
    material.SetFloat("_EdgeSharpness", 0.0f);
    material.SetFloat("_Distortion", 0.0f);
}
