#pragma once

namespace nh {

// Mix-in for components that want to know when their object's renderer comes into or goes out of
// the view of every enabled camera: inherit it next to Component. Worked out once a frame, after
// drawing, by frustum test (also without a window); a disabled renderer counts as unseen. Enabled
// components of the renderer's object are called (and disabled ones that ask to be, for a component
// that switches itself back on when seen); a callback may disable or destroy anything.
class VisibilityListener {
public:
    virtual ~VisibilityListener() = default;
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual bool HearsVisibilityWhileDisabled() const { return false; }
};

} // namespace nh
