/*
 * Keeps inactive copies of templates ready and hands them out by tag. Start fills `poolList`
 * through MakeCopy; GetPooledObject looks there for an inactive match and otherwise grows the pool
 * from a matching entry. Being inactive is the sole mark of a free object, so an object taken but
 * not activated can be handed out again.
 */
#include "interactables/ObjectPooler.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/data/DataReader.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(ObjectPooler, Session, ObjectPooler::instance);

NH_REGISTER(PoolItem, "PoolItem")
    .Field("id", &PoolItem::id)
    .Field("prefab", &PoolItem::prefab)
    .Field("poolSize", &PoolItem::poolSize)
    .Field("willGrow", &PoolItem::willGrow)
    .Field("isUI", &PoolItem::isUI);

NH_REGISTER(ObjectPooler, "ObjectPooler").Field("itemsToPool", &ObjectPooler::itemsToPool);

void ObjectPooler::Awake() {
    if (instance && instance.Get() != this) {
        nh::Log::Warning("ObjectPooler on \"", gameObject().name(),
                         "\": the scene has a pooler already; this one is removed");
        world().Destroy(*this);
        return;
    }
    instance = this;
}

void ObjectPooler::OnDestroy() {
    // A removed second pooler may also get here and must not clear the first one's `instance`.
    if (instance.Get() == this) instance = nullptr;
}

void ObjectPooler::Start() {
    // Making the copies may draw from the run's random sequence (particle systems seed themselves);
    // the reserve is not part of play, so the sequence is left where it was and a seed replays the
    // same with or without a pool.
    const nh::RandomState kept = nh::Random::state();
    // A failed copy ends this entry alone, so a bad template logs one error rather than `poolSize`
    // of them, and the next entries are still made.
    for (const PoolItem& item : itemsToPool)
        for (int i = 0; i < item.poolSize; ++i)
            if (!MakeCopy(item)) break;
    nh::Random::SetState(kept);
}

// The file is read once per prefab name; a failed read is stored as "Untagged" too, so its error
// is not repeated. The returned reference stays valid because std::map does not move its elements.
const std::string& ObjectPooler::TemplateTag(const std::string& prefab) {
    auto known = templateTags_.find(prefab);
    if (known != templateTags_.end()) return known->second;
    // Read from the file, so that matching an entry never builds a copy that is not wanted.
    std::string tag = "Untagged";
    const std::string relative = "templates/" + prefab + ".template.json";
    std::string text, error;
    const bool read =
        nh::Resources::LoadText(relative, text, error) && nh::ReadJsonDocument(
                                                              text, nh::Resources::FullPath(relative),
                                                              [&](const nh::JsonReader& document) {
                                                                  if (const auto root = document.Find("root"))
                                                                      tag = root->String("tag", "Untagged");
                                                              },
                                                              error);
    if (!read) {
        tag = "Untagged";
        nh::Log::Error("ObjectPooler on \"", gameObject().name(), "\": itemsToPool prefab \"", prefab, "\": ", error);
    }
    return templateTags_.emplace(prefab, std::move(tag)).first->second;
}

nh::GameObject* ObjectPooler::MakeCopy(const PoolItem& item) {
    nh::GameObject* copy = nh::InstantiateTemplate(item.prefab, &transform());
    if (!copy) {
        nh::Log::Error("ObjectPooler on \"", gameObject().name(), "\": itemsToPool entry \"", item.id,
                       "\": the template \"", item.prefab, "\" could not be made");
        return nullptr;
    }
    // Made inactive before it is listed, since an active copy would count as in use.
    copy->SetActive(false);
    poolList.emplace_back(copy);
    return copy;
}

nh::GameObject* ObjectPooler::GetPooledObject(const std::string& tag) {
    for (const auto& pooled : poolList) {
        nh::GameObject* go = pooled.Get();
        // An object under an inactive parent also counts as free, whatever its own flag says.
        if (go && !go->activeInHierarchy() && go->CompareTag(tag)) return go;
    }
    // The id is compared first, which spares reading the template file when it matches. The first
    // match decides: if its copy fails, null is returned and later entries are not tried.
    for (const PoolItem& item : itemsToPool)
        if (item.willGrow && (item.id == tag || TemplateTag(item.prefab) == tag)) return MakeCopy(item);
    return nullptr;
}

std::vector<nh::GameObject*> ObjectPooler::GetMultiplePooledObjects(int amount, const std::string& tag) {
    std::vector<nh::GameObject*> taken;
    for (int i = 0; i < amount; ++i) {
        nh::GameObject* go = GetPooledObject(tag);
        if (!go) break;
        // Activating inside the loop keeps the next search from returning the same object. Asking
        // for 5 with 3 free and no growth gives 3.
        go->SetActive(true);
        taken.push_back(go);
    }
    return taken;
}
