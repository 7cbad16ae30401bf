#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/reflect/SceneEvent.h"

// Lets animation clips fire scene-bound events by index: a clip's event calls `Event0` ... `Event7`
// by name, which fires that entry of `Events`. An index past the end of `Events` fires nothing and
// says so in the log (an animation authored against a longer list).
class AnimationEventHandler : public nh::Component {
public:
    std::vector<nh::SceneEvent> Events;

    void Fire(int index);
    void Event0() { Fire(0); }
    void Event1() { Fire(1); }
    void Event2() { Fire(2); }
    void Event3() { Fire(3); }
    void Event4() { Fire(4); }
    void Event5() { Fire(5); }
    void Event6() { Fire(6); }
    void Event7() { Fire(7); }
};
