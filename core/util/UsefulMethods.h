#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/time/Routine.h"

namespace nh {
class Transform;
}

struct UsefulMethods {
    // A shared-generator index in [0, max) other than current. With one choice or none there is no
    // other index to find: the only index, 0, is returned.
    static int RandomIndexNoRepeat(int current, int max);

    // Removes the suffix (prefix) again and again while the text ends (starts) with it.
    static std::string TrimEnd(std::string_view text, std::string_view suffix);
    static std::string TrimStart(std::string_view text, std::string_view prefix);

    // Transforms of all active objects with the tag, in scene order.
    static std::vector<nh::Transform*> FindAllTransformsWithTag(std::string_view tag);

    // Clamps the world z angle's offset from `around` (normalised into [-180, 180)) into [min, max];
    // x and y stay as they are.
    static void ClampRotationZ(nh::Transform& transform, float min, float max, float around);
    // Into [0, 360).
    static float WrapAngle(float angle);
    // The offset of current from around, normalised into [-180, 180) and clamped, returned as
    // clamped + 360 + around. Not reduced modulo 360: callers feed it back as an angle.
    static float ClampAngle(float current, float min, float max, float around);
    // A routine that draws clip indexes until one differs from `cachedIndex` (one frame between
    // draws), then plays that clip on the source and reports its index. Start it on a component.
    static nh::Routine playClipNoRepeat(std::vector<std::shared_ptr<nh::AudioClip>> clips,
                                        nh::Ref<nh::AudioSource> source, int cachedIndex,
                                        std::function<void(int)> callback);
    // Builds that routine and drops it unstarted, so it plays nothing; kept as the game has it (no
    // caller uses it).
    static void PlayClipNoRepeat(std::vector<std::shared_ptr<nh::AudioClip>> clips, nh::Ref<nh::AudioSource> source,
                                 int cachedIndex, std::function<void(int)> callback);

    // Adds a component of the source's exact type to the destination and copies the source's
    // registered fields into it. Null when the source's type is not registered as creatable, or the
    // copy is not a T.
    template <class T = nh::Component>
    static T* CopyComponent(const nh::Component& source, nh::GameObject& destination) {
        return dynamic_cast<T*>(CopyComponentImpl(source, destination));
    }
    // Copies the source type's registered fields into the destination, which must be of that type or
    // derive from it (otherwise nothing is copied and the mismatch is logged).
    template <class T = nh::Component>
    static T* CopyReplaceComponentFields(const nh::Component& source, nh::Component& destination) {
        CopyFieldsImpl(source, destination);
        return dynamic_cast<T*>(&destination);
    }
    // The same into the destination object's component of the source's type (null when it has none).
    template <class T = nh::Component>
    static T* CopyReplaceComponentFields(const nh::Component& source, nh::GameObject& destination) {
        nh::Component* target = FindSameType(source, destination);
        if (!target) return nullptr;
        return CopyReplaceComponentFields<T>(source, *target);
    }

    // An element at a shared-generator index. An empty list gives the element type's default (logged).
    template <class T>
    static T ArrayRandom(const std::vector<T>& list) {
        if (list.empty()) {
            nh::Log::Warning("ArrayRandom: the list is empty");
            return T{};
        }
        return list[static_cast<size_t>(nh::Random::Range(0, static_cast<int>(list.size())))];
    }

    // The matching elements in list order; they are taken out of the list.
    template <class T, class Predicate>
    static std::vector<T> FindAndRemove(std::vector<T>& list, Predicate predicate) {
        std::vector<T> found;
        std::vector<T> kept;
        for (auto& element : list) (predicate(element) ? found : kept).push_back(std::move(element));
        list = std::move(kept);
        return found;
    }

    // Each object's component of type T, null where it is missing or the object is.
    template <class T>
    static std::vector<T*> GameObjectArrayToType(const std::vector<nh::GameObject*>& objects) {
        std::vector<T*> out;
        out.reserve(objects.size());
        for (nh::GameObject* object : objects) out.push_back(object ? object->GetComponent<T>() : nullptr);
        return out;
    }

    // A value name (any case) or number of E, whose names are registered with NH_REGISTER_ENUM.
    // Throws std::invalid_argument for text that is neither.
    template <class E>
    requires std::is_enum_v<E>
    static E ParseEnum(std::string_view text) { return static_cast<E>(ParseEnumValue(typeid(E), text)); }

    // One of E's registered values, from a generator made for this call. An enum without registered
    // names gives its default (logged).
    template <class E>
    requires std::is_enum_v<E>
    static E RandomEnumValue() { return static_cast<E>(RandomEnumNumber(typeid(E))); }

    // For i from 0: swaps element i with one drawn in [i, count).
    template <class T>
    static void Shuffle(std::vector<T>& list, nh::RandomGenerator& generator) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) Swap(list, i, generator.Range(i, count));
    }
    // For n from the length down to 2: swaps element n - 1 with one drawn in [0, n).
    template <class T>
    static void Shuffle(nh::RandomGenerator& generator, std::vector<T>& array) {
        for (int n = static_cast<int>(array.size()); n > 1; --n) Swap(array, n - 1, generator.Range(0, n));
    }

    template <class T>
    static void Swap(std::vector<T>& list, int i, int j) {
        using std::swap;
        swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }

    static bool EqualIgnoringCase(std::string_view a, std::string_view b);

private:
    static int64_t ParseEnumValue(std::type_index type, std::string_view text);
    static int64_t RandomEnumNumber(std::type_index type);
    static nh::Component* CopyComponentImpl(const nh::Component& source, nh::GameObject& destination);
    static bool CopyFieldsImpl(const nh::Component& source, nh::Component& destination);
    static nh::Component* FindSameType(const nh::Component& source, const nh::GameObject& destination);
};
