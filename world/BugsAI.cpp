#include "world/BugsAI.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/BugSprayItem.h"

// Only the spray's side of the bug for now; the swarm's crawling and biting come with the swarms.
NH_REGISTER(BugsAI, "BugsAI").Field("canDamage", &BugsAI::canDamage).Field("isDead", &BugsAI::isDead);

void BugsAI::OnEnable() { OrsolinClone::BugSprayItem::KillBugEvent.Add(this, &BugsAI::KillBug); }

void BugsAI::OnDisable() { OrsolinClone::BugSprayItem::KillBugEvent.Remove(this, &BugsAI::KillBug); }

void BugsAI::KillBug(nh::Transform* bug) {
    if (isDead || bug != &transform()) return;
    isDead = true;
    gameObject().SetActive(false);
}
