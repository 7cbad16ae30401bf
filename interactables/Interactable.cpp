#include "interactables/Interactable.h"

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(Interactable, "Interactable")
    .Field("isMoveInteractable", &Interactable::isMoveInteractable)
    .Field("InteractionDist", &Interactable::InteractionDist)
    .Field("InteractionString", &Interactable::InteractionString)
    .Field("InteractionStringGUID", &Interactable::InteractionStringGUID)
    .Field("renderer", &Interactable::renderer)
    .Field("OverrideSelfUseItem", &Interactable::OverrideSelfUseItem)
    .Field("ignoreCentrePoint", &Interactable::ignoreCentrePoint)
    .Op("Interact", &Interactable::Interact)
    .Op("UpdateTranslation", &Interactable::UpdateTranslation)
    .Op("CheckFloatingPointLimitation", &Interactable::CheckFloatingPointLimitation);

namespace {
constexpr float FloatingPointFloor = -500;
}

void Interactable::UpdateTranslation() {
    InteractionString = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(InteractionStringGUID);
}

void Interactable::CheckFloatingPointLimitation() {
    if (transform().position().y <= FloatingPointFloor) transform().SetPosition(nh::Vector3::zero());
}

void Interactable::Awake() {
    // A scene opened directly (no start-up scene before it) wakes its prompts before anything readied
    // the texts; the first look-up would then only load the language list and find nothing.
    Tessoral::Tools::Language::LanguageController::IsInitalized();
    // An authored prompt without a GUID is kept as written (a debug or placeholder text).
    if (!InteractionString.empty() && !InteractionStringGUID.empty())
        InteractionString =
            Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(InteractionStringGUID);
    Message::UpdateTranslations.Add(this, &Interactable::UpdateTranslation);
}

void Interactable::OnDestroy() { Message::UpdateTranslations.Remove(this, &Interactable::UpdateTranslation); }

} // namespace OrsolinClone
