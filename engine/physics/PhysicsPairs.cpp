#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Backend2D.h"
#include "engine/physics/internal/BulletWorld.h"

namespace nh::detail {

namespace {

std::vector<Component*> ListenersOf(Collider& c) {
    std::vector<Component*> out;
    auto collect = [&](GameObject& go) {
        if (!go.alive() || !go.activeInHierarchy()) return;
        for (const auto& comp : go.components())
            if (comp->alive() && dynamic_cast<ContactListener*>(comp.get())) out.push_back(comp.get());
    };
    collect(c.gameObject());
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject()) collect(rb->gameObject());
    return out;
}

} // namespace

void BulletWorld::Diff(std::vector<ContactPair>& previous, std::vector<ContactPair>& current, bool trigger) {
    std::sort(current.begin(), current.end(), [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    const EventKind enter = trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
    const EventKind stay = trigger ? EventKind::TriggerStay : EventKind::CollisionStay;
    const EventKind exit = trigger ? EventKind::TriggerExit : EventKind::CollisionExit;
    std::vector<ContactEvent> exits, rest;
    size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
            const ContactPair& p = previous[i++];
            exits.push_back({exit, p.key, p.a, p.b, p.forA, p.forB});
        } else if (i == previous.size() || current[j].key < previous[i].key) {
            const ContactPair& p = current[j++];
            rest.push_back({enter, p.key, p.a, p.b, p.forA, p.forB});
        } else {
            const ContactPair& p = current[j++];
            ++i;
            rest.push_back({stay, p.key, p.a, p.b, p.forA, p.forB});
        }
    }
    previous = std::move(current);
    for (auto& e : exits) pending_.push_back(std::move(e));
    for (auto& e : rest) pending_.push_back(std::move(e));
}

namespace {

struct PairTestCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<int> otherIndices;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        otherIndices.push_back(w0->getCollisionObject() == self ? index1 : index0);
        return 0;
    }
};

struct AabbCollect : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

PairKey KeyOf(const Collider& a, const Collider& b) {
    return a.serial() < b.serial() ? PairKey{a.serial(), b.serial()} : PairKey{b.serial(), a.serial()};
}

} // namespace

void BulletWorld::FindTriggerPairs(std::vector<ContactPair>& pairs) {
    std::vector<PairKey> seen;
    for (ColliderProxy* p : orderedColliders_) {
        if (!p->object || !p->inWorld || !p->tag.trigger) continue;
        btVector3 lo, hi;
        p->object->getCollisionShape()->getAabb(p->object->getWorldTransform(), lo, hi);
        AabbCollect candidates;
        broadphase_->aabbTest(lo, hi, candidates);
        for (btCollisionObject* other : candidates.found) {
            if (other == p->object.get()) continue;
            const ObjectTag* t = TagOf(other);
            if (!t) continue;
            if (!p->tag.moving && !t->moving) continue;
            if (p->tag.group && p->tag.group == t->group) continue;
            if (!settings.LayersCollide(p->tag.layer, t->layer)) continue;
            PairTestCallback test;
            test.self = p->object.get();
            dynamics_->contactPairTest(p->object.get(), other, test);
            std::sort(test.otherIndices.begin(), test.otherIndices.end());
            test.otherIndices.erase(std::unique(test.otherIndices.begin(), test.otherIndices.end()),
                                    test.otherIndices.end());
            for (int index : test.otherIndices) {
                Collider* c = ColliderOf(other, index);
                if (!c || c == p->collider) continue;
                if (t->body && !settings.LayersCollide(p->tag.layer, c->gameObject().layer())) continue;
                const PairKey key = KeyOf(*p->collider, *c);
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                seen.push_back(key);
                ContactPair pair;
                pair.key = key;
                pair.a = p->collider;
                pair.b = c;
                pairs.push_back(std::move(pair));
            }
        }
    }
}

void BulletWorld::FindCollisionPairs(std::vector<ContactPair>& pairs) {
    std::map<PairKey, size_t> index;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            if (pt.getDistance() > 0.01f) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const PairKey key = KeyOf(*c0, *c1);
            auto [it, added] = index.try_emplace(key, pairs.size());
            if (added) {
                ContactPair pair;
                pair.key = key;
                const bool firstIs0 = c0->serial() < c1->serial();
                pair.a = firstIs0 ? c0 : c1;
                pair.b = firstIs0 ? c1 : c0;
                pair.forA.collider = pair.b.Get();
                pair.forA.rigidbody = pair.b->attachedRigidbody();
                pair.forB.collider = pair.a.Get();
                pair.forB.rigidbody = pair.a->attachedRigidbody();
                pairs.push_back(std::move(pair));
            }
            ContactPair& pair = pairs[it->second];
            const bool aIs0 = pair.a.Get() == c0;
            // normalWorldOnB points from body 1 towards body 0.
            const Vector3 n0 = FromBt(pt.m_normalWorldOnB);
            const Vector3 nA = aIs0 ? n0 : -n0;
            const Vector3 pointA = FromBt(aIs0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
            const Vector3 pointB = FromBt(aIs0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            pair.forA.contacts.push_back({pointA, nA, pt.getDistance(), pair.a.Get(), pair.b.Get()});
            pair.forB.contacts.push_back({pointB, -nA, pt.getDistance(), pair.b.Get(), pair.a.Get()});
            pair.forA.impulse += nA * pt.getAppliedImpulse();
            pair.forB.impulse -= nA * pt.getAppliedImpulse();
        }
    }
}

void BulletWorld::ExitPairsOf(Collider& c) {
    auto take = [&](std::vector<ContactPair>& list, EventKind kind) {
        std::vector<ContactEvent> out;
        for (size_t i = 0; i < list.size();) {
            if (list[i].key.a == c.serial() || list[i].key.b == c.serial()) {
                ContactPair& p = list[i];
                out.push_back({kind, p.key, p.a, p.b, p.forA, p.forB});
                list.erase(list.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        return out;
    };
    auto exits = take(triggerPairs_, EventKind::TriggerExit);
    auto collisionExits = take(collisionPairs_, EventKind::CollisionExit);
    exits.insert(exits.end(), collisionExits.begin(), collisionExits.end());
    // The leaving collider is still in memory now but may not be by the next step, so its partners hear
    // of it at once. Its Ref may already read empty (destroy), so pass the pointer we know.
    for (ContactEvent& e : exits) {
        Collider* a = e.key.a == c.serial() ? &c : e.a.Get();
        Collider* b = e.key.b == c.serial() ? &c : e.b.Get();
        if (!a || !b) continue;
        const bool trigger = e.kind == EventKind::TriggerExit;
        for (Component* l : ListenersOf(*a)) {
            auto* listener = dynamic_cast<ContactListener*>(l);
            if (trigger)
                listener->OnTriggerExit(*b);
            else
                listener->OnCollisionExit(e.forA);
        }
        for (Component* l : ListenersOf(*b)) {
            auto* listener = dynamic_cast<ContactListener*>(l);
            if (trigger)
                listener->OnTriggerExit(*a);
            else
                listener->OnCollisionExit(e.forB);
        }
    }
}

void BulletWorld::Deliver() {
    std::vector<ContactEvent> events = std::move(pending_);
    pending_.clear();
    auto current = [&](const ContactEvent& e) {
        const auto& list =
            (e.kind == EventKind::TriggerEnter || e.kind == EventKind::TriggerStay) ? triggerPairs_ : collisionPairs_;
        auto it = std::lower_bound(list.begin(), list.end(), e.key,
                                   [](const ContactPair& p, PairKey k) { return p.key < k; });
        return it != list.end() && it->key == e.key;
    };
    for (const ContactEvent& e : events) {
        const bool exit = e.kind == EventKind::TriggerExit || e.kind == EventKind::CollisionExit;
        if (!exit && !current(e)) continue; // ended by an earlier callback
        DeliverEvent(e);
    }
    if (backend2D_) backend2D_->Deliver();
}

void BulletWorld::DeliverEvent(const ContactEvent& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) return;
    auto send = [&](Collider& self, Collider& other, const Collision& col) {
        for (Component* l : ListenersOf(self)) {
            if (!l->alive() || !other.alive()) continue;
            auto* listener = dynamic_cast<ContactListener*>(l);
            switch (e.kind) {
            case EventKind::TriggerEnter: listener->OnTriggerEnter(other); break;
            case EventKind::TriggerStay: listener->OnTriggerStay(other); break;
            case EventKind::TriggerExit: listener->OnTriggerExit(other); break;
            case EventKind::CollisionEnter: listener->OnCollisionEnter(col); break;
            case EventKind::CollisionStay: listener->OnCollisionStay(col); break;
            case EventKind::CollisionExit: listener->OnCollisionExit(col); break;
            }
        }
    };
    send(*a, *b, e.forA);
    if (e.b.Get() && e.a.Get()) send(*b, *a, e.forB);
}

} // namespace nh::detail
