#pragma once

#include "engine/base/Vector3.h"

namespace nh {
class Collider;
}

namespace GameCamera {

// A camera-view request: the asker fills Position or Collider, raises the hub's check event with the
// record, and reads Result when the raise returns (the hearer writes it during the raise).
struct InCameraView {
    nh::Vector3 Position;
    nh::Collider* Collider = nullptr;
    bool Result = false;
};

} // namespace GameCamera
