#pragma once

#include <memory>
#include <vector>

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class GameObject;
class Image;
class Transform;
struct Sprite;
} // namespace nh

// Every few minutes (a random time within `waitMinutesRandom`), for one frame, a hidden camera among
// this object's children shows the scene from a random one of `camPts`, with a random one of
// `subliminalSprites` over it on the canvas among the children and `geometry` switched on beside it.
//
// Rules callers rely on:
// - Shown for exactly one frame: switched on in one frame's update and off in the next one's.
// - The camera's object is switched off at start; the canvas and `geometry` are left as the scene
//   has them until the first showing, then kept off between showings.
// - A cycle with no viewpoint or no picture to show is skipped (logged once), and the loop goes on.
class SubliminalMessage : public nh::Component {
public:
    MinMaxPair waitMinutesRandom{1, 1};
    nh::Ref<nh::GameObject> geometry;
    std::vector<nh::Ref<nh::Transform>> camPts;
    std::vector<std::shared_ptr<nh::Sprite>> subliminalSprites;
    nh::Ref<nh::Image> uiImage;
    nh::Ref<nh::Transform> camera;  // found at start
    nh::Ref<nh::GameObject> canvas; // found at start

    nh::Routine waitTimer();
    // Whether the picture is up this frame.
    bool isShowing() const { return showing; }

protected:
    void Start() override;

private:
    void Show(bool on);
    nh::RoutineHandle handle;
    bool showing = false;
    bool warned = false;
};
