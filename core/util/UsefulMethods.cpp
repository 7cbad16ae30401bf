/*
 * Collects helpers for random choice, string trimming, angle limits, component copying, enum
 * parsing and clip playback. The component and enum templates in the header pass a type or object
 * to the private functions here, which do the work through the type registry and leave the final
 * cast to the template. A type that is not registered therefore yields a logged error or an
 * exception instead of a result. Both angle clamps share one helper that measures an offset from a
 * centre.
 */
#include "core/util/UsefulMethods.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/base/Clock.h"
#include "engine/base/Format.h"
#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace {

// angle - around, brought into [-180, 180).
float OffsetFrom(float angle, float around) {
    // The extra 180 shifts the wanted range to [0, 360) for fmod and is taken off at the end. With
    // angle 350 around 0, d is 170 and the result -10; an offset of exactly 180 becomes -180.
    float d = angle - around - 180.0f;
    while (d < 0.0f) d += 360.0f;
    // fmod keeps the sign of its first operand, so negative values must have been raised above 0
    // by now.
    d = std::fmod(d, 360.0f);
    return d - 180.0f;
}

} // namespace

int UsefulMethods::RandomIndexNoRepeat(int current, int max) {
    // Without this, max 1 and current 0 would draw 0 forever in the loop below.
    if (max <= 1) return 0;
    // Starting at current forces at least one draw. A current outside the range, such as -1,
    // accepts the first one.
    int index = current;
    while (index == current) index = nh::Random::Range(0, max);
    return index;
}

std::string UsefulMethods::TrimEnd(std::string_view text, std::string_view suffix) {
    // Every text ends with the empty string, so the loop below would never finish.
    if (suffix.empty()) return std::string(text);
    while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
    return std::string(text);
}

std::string UsefulMethods::TrimStart(std::string_view text, std::string_view prefix) {
    // An empty prefix would loop forever, as in TrimEnd.
    if (prefix.empty()) return std::string(text);
    while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return std::string(text);
}

std::vector<nh::Transform*> UsefulMethods::FindAllTransformsWithTag(std::string_view tag) {
    std::vector<nh::Transform*> out;
    for (nh::GameObject* object : nh::GameObject::FindGameObjectsWithTag(tag)) out.push_back(&object->transform());
    return out;
}

void UsefulMethods::ClampRotationZ(nh::Transform& transform, float min, float max, float around) {
    nh::Vector3 euler = transform.eulerAngles();
    const float offset = nh::Mathf::Clamp(OffsetFrom(euler.z, around), min, max);
    // With z 350, around 0 and limits -5 to 5, the offset -10 becomes -5 and z is set to 355.
    euler.z = around + offset + 360.0f;
    transform.SetEulerAngles(euler);
}

float UsefulMethods::WrapAngle(float angle) {
    while (angle < 0.0f) angle += 360.0f;
    // Negative angles were lifted first: -30 gives 330, and 725 gives 5.
    return std::fmod(angle, 360.0f);
}

float UsefulMethods::ClampAngle(float current, float min, float max, float around) {
    // Current 100 around 90 with limits -5 to 5 gives 5 + 360 + 90 = 455, the same direction as
    // 95.
    return nh::Mathf::Clamp(OffsetFrom(current, around), min, max) + 360.0f + around;
}

bool UsefulMethods::EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative char values other than EOF.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

nh::Component* UsefulMethods::CopyComponentImpl(const nh::Component& source, nh::GameObject& destination) {
    const nh::TypeInfo* type = nh::TypeRegistry::FindFor(source);
    if (!type || !type->canCreate()) {
        nh::Log::Error("CopyComponent: ", nh::TypeRegistry::NameOf(typeid(source)),
                       " is not a registered component type");
        return nullptr;
    }
    // The new component is attached with its default fields and filled afterwards, so code that
    // runs during the attach does not see the source's values.
    nh::Component& copy = destination.AttachComponent(type->Create());
    CopyFieldsImpl(source, copy);
    return &copy;
}

bool UsefulMethods::CopyFieldsImpl(const nh::Component& source, nh::Component& destination) {
    const nh::TypeInfo* type = nh::TypeRegistry::FindFor(source);
    // The cast succeeds only when the destination is of the source's type or derives from it,
    // which the field addresses below rely on.
    if (!type || !type->Cast(destination)) {
        nh::Log::Error("CopyReplaceComponentFields: cannot copy the fields of ",
                       nh::TypeRegistry::NameOf(typeid(source)), " into ",
                       nh::TypeRegistry::NameOf(typeid(destination)));
        return false;
    }
    type->ForEachField([&](const nh::FieldInfo& field, const nh::TypeInfo& owner) {
        // Both objects are cast to the type that owns the field before its address is taken, as
        // the field may belong to a base.
        field.type->assign(field.address(owner.Cast(destination)), field.address(owner.Cast(source)));
    });
    return true;
}

nh::Component* UsefulMethods::FindSameType(const nh::Component& source, const nh::GameObject& destination) {
    const nh::TypeInfo* type = nh::TypeRegistry::FindFor(source);
    if (!type) {
        nh::Log::Error("CopyReplaceComponentFields: ", nh::TypeRegistry::NameOf(typeid(source)),
                       " is not a registered type");
        return nullptr;
    }
    // Looks up by the registered name of the source's own type, not by the static type the caller
    // holds.
    return nh::TypeRegistry::FindComponent(destination, type->name());
}

int64_t UsefulMethods::ParseEnumValue(std::type_index type, std::string_view text) {
    std::string_view trimmed = text;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.remove_suffix(1);
    // Names go before numbers, and the first match in registration order wins.
    if (const auto* names = nh::TypeRegistry::EnumNames(type)) {
        for (const auto& [name, value] : *names)
            if (EqualIgnoringCase(name, trimmed)) return value;
    }
    int64_t number = 0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    // The whole trimmed text must be a number: "-3" is accepted, "3x" and "+3" throw. The number
    // is not checked against the registered values.
    if (!trimmed.empty() && result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size()) return number;
    throw std::invalid_argument(
        nh::Str("Requested value '", text, "' was not found in ", nh::TypeRegistry::NameOf(type)));
}

int64_t UsefulMethods::RandomEnumNumber(std::type_index type) {
    const auto* names = nh::TypeRegistry::EnumNames(type);
    if (!names || names->empty()) {
        nh::Log::Error("RandomEnumValue: no value names registered for ", nh::TypeRegistry::NameOf(type));
        return 0;
    }
    // A local generator leaves the shared sequence untouched, but calls within one millisecond get
    // the same seed and so the same value.
    nh::RandomGenerator generator(static_cast<uint32_t>(nh::WallClock::NowMilliseconds()));
    return (*names)[static_cast<size_t>(generator.Range(0, static_cast<int>(names->size())))].second;
}

// The parameters are taken by value because the routine can outlive the call that made it while it
// waits between frames.
nh::Routine UsefulMethods::playClipNoRepeat(std::vector<std::shared_ptr<nh::AudioClip>> clips,
                                            nh::Ref<nh::AudioSource> source, int cachedIndex,
                                            std::function<void(int)> callback) {
    const int count = static_cast<int>(clips.size());
    if (count == 0) {
        nh::Log::Warning("playClipNoRepeat: no clips to choose from");
        co_return;
    }
    int index = nh::Random::Range(0, count);
    // With a single clip there is nothing else to draw: play it rather than wait forever.
    while (count > 1 && index == cachedIndex) {
        co_await nh::NextFrame();
        index = nh::Random::Range(0, count);
    }
    // Resolved only after the waiting, since the source may have been destroyed in the meantime;
    // then nothing plays and the callback is not called.
    nh::AudioSource* target = source.Get();
    if (!target) co_return;
    target->SetClip(clips[static_cast<size_t>(index)]);
    target->Play();
    // Hands back the index so that the caller can pass it as cachedIndex next time.
    if (callback) callback(index);
}

void UsefulMethods::PlayClipNoRepeat(std::vector<std::shared_ptr<nh::AudioClip>> clips, nh::Ref<nh::AudioSource> source,
                                     int cachedIndex, std::function<void(int)> callback) {
    nh::Routine unused = playClipNoRepeat(std::move(clips), source, cachedIndex, std::move(callback));
}
