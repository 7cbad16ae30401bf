#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class AudioSource;
}

namespace OrsolinClone {

// A code entered key by key on a keypad whose buttons call KeyInput. The entry is judged each time it
// holds 4 or more characters: the solution opens the lock (the entry stays), anything else fails and
// empties it.
class KeypadLock : public nh::Component {
public:
    static constexpr size_t JudgedLength = 4;

    std::string solution;
    nh::Ref<nh::AudioSource> press;
    nh::Ref<nh::AudioSource> failed;
    nh::SceneEvent solvedEvent;
    std::string current;

    void KeyInput(int number);
    void Failed();
    void ResetPuzzle() { current.clear(); }
};

} // namespace OrsolinClone
