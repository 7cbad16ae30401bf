#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class GameObject;
} // namespace nh

// One kind of pooled object: `poolSize` copies of the template are made at start; `willGrow` lets the
// pool make more when every copy is in use.
struct PoolItem {
    std::string id;
    std::string prefab; // the template's name
    int poolSize = 0;
    bool willGrow = false;
    bool isUI = false;
};

// The scene's pool of reusable objects (hit and explosion effects). An object is free while it is
// inactive: whoever takes one positions and activates it, and must deactivate it when done.
// The first pooler of a scene is `instance`; a second one removes its own component.
class ObjectPooler : public nh::Component {
public:
    static inline nh::Ref<ObjectPooler> instance;

    std::vector<PoolItem> itemsToPool;
    std::vector<nh::Ref<nh::GameObject>> poolList;

    // An inactive pooled object tagged `tag`, or a new inactive copy from the first growing entry whose
    // template is tagged `tag` or whose id is `tag`; null when there is neither.
    nh::GameObject* GetPooledObject(const std::string& tag);
    // Up to `amount` objects, each activated; when the pool runs out the list is shorter (it never
    // holds null entries).
    std::vector<nh::GameObject*> GetMultiplePooledObjects(int amount, const std::string& tag);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    nh::GameObject* MakeCopy(const PoolItem& item);
    const std::string& TemplateTag(const std::string& prefab);

    std::map<std::string, std::string> templateTags_;
};
