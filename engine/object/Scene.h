#pragma once

#include <string>
#include <vector>

#include "engine/object/Object.h"

namespace nh {

class GameObject;

// A loaded scene: its name, its place in the build list (-1 when not in it) and its root objects in
// scene order. Scenes are objects so that a Ref<Scene> reads as empty once the scene is unloaded.
class Scene final : public Object {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class World;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    bool persistentScene_ = false;
    std::vector<GameObject*> roots_;
};

} // namespace nh
