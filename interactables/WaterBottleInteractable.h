#pragma once

#include <string>

#include "engine/object/Ref.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class AudioSource;
}

namespace OrsolinClone {

// A water bottle for the Hard difficulty's hydration stat; on the other difficulties it switches
// itself off at creation. Its fill is in percent: each sip gives HydrationRecoverAmount and takes a
// fixed 25 off the fill; FillBottle refills it.
//
// Rules callers rely on:
// - The fill never goes below 0: a last sip from a fill that is not a multiple of 25 empties it.
// - It is usable exactly while the fill is above 0; refills stop at 100.
// - During a sip (1.5 s) it can neither be sipped from again nor thrown.
// - A hydration stat of 99.5 or more refuses the sip; with no survival manager the stat counts as
//   not full.
class WaterBottleInteractable : public ItemInteractable {
public:
    static constexpr float SipAmount = 25.0f;
    static constexpr float FullFill = 100.0f;
    static constexpr float FullAt = 99.5f;
    static constexpr float ReturnSeconds = 1.0f;
    static constexpr const char* PromptBeforeGUID = "1194876d-3143-4cbe-b2e9-0d0693ec7f53";
    static constexpr const char* PromptAfterGUID = "066c4576-88e7-47a4-b307-b61df273294b";
    static constexpr const char* FullGUID = "6b4eee35-c676-48ca-a4b5-50d607a306b0";
    static constexpr const char* EmptyGUID = "6e34b993-00bc-4f74-825a-d7a8edec9cfb";
    static constexpr const char* PartlyFullGUID = "19ea8a98-cff6-40ab-83f9-ff16a1e6cb02";

    float HydrationRecoverAmount = 25;
    nh::Ref<nh::AudioSource> drinkAudio; // for scene events; no code plays it
    float _filledAmount = 100;           // percent; read and written through filledAmount
    bool drinking = false;

    float filledAmount() const { return _filledAmount; }
    void SetFilledAmount(float value);
    void FillBottle(float amount);

    void Use() override;
    void Throw(nh::Vector3 direction) override;
    void UpdateTranslation() override;
    // The use prompt: the fill as a whole number between its two texts.
    void DetermineBottleMaterial();
    void UpdateExamineDescription();

    void Awake() override;
};

} // namespace OrsolinClone
