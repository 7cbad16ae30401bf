#pragma once

namespace nh {
class Transform;
}

class Delay;

namespace Prototypes {

// Puts `mover` where `target` is. Two user-interface objects under one parent take the same anchors and
// anchored position, so the move holds even before the first layout (a puzzle restarting in its first
// frame); anything else moves in the world.
void PlaceAt(nh::Transform& mover, const nh::Transform& target);

// The puzzle's own delayed-call component when it carries one, else the shared service. The service
// outlives the scene, so its callbacks check that the puzzle is still there.
Delay& DelayOf(Delay* own);

} // namespace Prototypes
