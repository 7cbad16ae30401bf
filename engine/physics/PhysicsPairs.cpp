/*
 * Works out which colliders touch or overlap, turns the change since the last step into enter,
 * stay and exit events, and calls the listeners on both sides. FindTriggerPairs and
 * FindCollisionPairs produce pair lists, Diff compares each with the stored one and queues events
 * in pending_, and Deliver sends them. ExitPairsOf skips the queue for a collider that is leaving.
 * The stored lists must stay sorted by key, because Diff merges them and other methods search them
 * by halves. The set of ignored pairs is kept here too, by collider serial.
 */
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

// Keeps the component beside its listener interface, since whether it is still alive is asked of
// the component just before the call.
struct Listener {
    Component* component;
    ContactListener* listener;
};

// Appends without clearing, so the collider's object and the body's object can be gathered into
// one list.
void CollectListeners(const GameObject& go, std::vector<std::pair<Component*, ContactListener*>>& out) {
    for (const auto& comp : go.components())
        if (auto* l = ComponentAs<ContactListener>(comp.get())) out.emplace_back(comp.get(), l);
}

} // namespace

// The listeners of a collider's object and of its body's object, found once and kept until either
// object's components change; each call works on a copy, since a callback may destroy the collider.
template <class F>
void BulletWorld::ForEachListener(Collider& c, F&& call) {
    ColliderProxy* p = c.proxy_;
    const GameObject* own = &c.gameObject();
    // Stays null when the body sits on the collider's own object; otherwise that object's
    // listeners would be called twice.
    const GameObject* bodyObject = nullptr;
    if (p) {
        if (p->body && &p->body->rigidbody->gameObject() != own) bodyObject = &p->body->rigidbody->gameObject();
    } else if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != own) {
        bodyObject = &rb->gameObject();
    }
    // Up to eight listeners are copied to the stack without an allocation; the ninth becomes
    // more[0].
    constexpr size_t Inline = 8;
    Listener local[Inline];
    std::vector<Listener> more;
    size_t count = 0;
    auto add = [&](Component* comp, ContactListener* l) {
        if (count < Inline)
            local[count] = {comp, l};
        else
            more.push_back({comp, l});
        ++count;
    };
    if (p) {
        // The object pointers are compared as well as the versions, so a collider that moved to
        // another body is scanned again even if the version numbers happen to match. No body
        // object counts as version 0.
        const bool fresh = p->listenersKnown && p->listenersOf[0] == own && p->listenersOf[1] == bodyObject &&
                           p->listenersVersion[0] == own->componentsVersion() &&
                           p->listenersVersion[1] == (bodyObject ? bodyObject->componentsVersion() : 0);
        if (!fresh) {
            p->listeners.clear();
            CollectListeners(*own, p->listeners);
            // Marks where the own object's listeners end and the body object's begin. With two own
            // and one from the body the split is 2, so index 2 depends on bodyLive.
            p->listenersSplit = p->listeners.size();
            if (bodyObject) CollectListeners(*bodyObject, p->listeners);
            p->listenersOf[0] = own;
            p->listenersOf[1] = bodyObject;
            p->listenersVersion[0] = own->componentsVersion();
            p->listenersVersion[1] = bodyObject ? bodyObject->componentsVersion() : 0;
            p->listenersKnown = true;
        }
        // Read on each call and not cached: the listeners of an inactive object stay in the list
        // but are not called.
        const bool ownLive = own->alive() && own->activeInHierarchy();
        const bool bodyLive = bodyObject && bodyObject->alive() && bodyObject->activeInHierarchy();
        for (size_t i = 0; i < p->listeners.size(); ++i)
            if (i < p->listenersSplit ? ownLive : bodyLive) add(p->listeners[i].first, p->listeners[i].second);
    } else {
        std::vector<std::pair<Component*, ContactListener*>> found;
        if (own->alive() && own->activeInHierarchy()) CollectListeners(*own, found);
        if (bodyObject && bodyObject->alive() && bodyObject->activeInHierarchy()) CollectListeners(*bodyObject, found);
        for (auto& [comp, l] : found) add(comp, l);
    }
    for (size_t i = 0; i < count; ++i) {
        const Listener& l = i < Inline ? local[i] : more[i - Inline];
        // An earlier listener in this round may have destroyed this one.
        if (l.component->alive()) call(*l.listener);
    }
}

// Merges two key-sorted lists in one pass. The previous list is already sorted, being the current
// list of an earlier call, and a key may appear only once in each. Previous {1-2, 1-3} against
// current {1-3, 1-4} gives exit 1-2, stay 1-3 and enter 1-4.
void BulletWorld::Diff(std::vector<ContactPair>& previous, std::vector<ContactPair>& current, bool trigger) {
    std::sort(current.begin(), current.end(), [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    const EventKind enter = trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
    const EventKind stay = trigger ? EventKind::TriggerStay : EventKind::CollisionStay;
    const EventKind exit = trigger ? EventKind::TriggerExit : EventKind::CollisionExit;
    std::vector<ContactEvent>& exits = diffExits_;
    std::vector<ContactEvent>& rest = diffRest_;
    exits.clear();
    rest.clear();
    size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
            const ContactPair& p = previous[i++];
            // There is no current contact for an ended pair, so the exit carries the data stored
            // when it last touched.
            exits.push_back({exit, p.key, p.a, p.b, p.forA, p.forB});
        } else if (i == previous.size() || current[j].key < previous[i].key) {
            const ContactPair& p = current[j++];
            rest.push_back({enter, p.key, p.a, p.b, p.forA, p.forB});
        } else {
            // The data comes from the current entry: FindCollisionPairs may have moved the
            // contents out of the previous one, leaving just its key of use.
            const ContactPair& p = current[j++];
            ++i;
            // A sleeping pair sends no stay event but remains in the list, so it does not count as
            // ended and its later exit is still noticed.
            if (!p.asleep) rest.push_back({stay, p.key, p.a, p.b, p.forA, p.forB});
        }
    }
    // The current list becomes the next comparison's previous one, and the old storage is handed
    // back empty for reuse.
    previous.swap(current);
    current.clear();
    // Exits are queued ahead of the enters and stays of the same comparison.
    for (auto& e : exits) pending_.push_back(std::move(e));
    for (auto& e : rest) pending_.push_back(std::move(e));
}

namespace {

struct PairTestCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<int>* otherIndices = nullptr;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are near but still apart; those have a positive
        // distance.
        if (cp.getDistance() > 0.0f) return 0;
        // The two objects can arrive in either order, so the index is taken from the side that is
        // not self.
        otherIndices->push_back(w0->getCollisionObject() == self ? index1 : index0);
        return 0;
    }
};

PairKey KeyOf(const Collider& a, const Collider& b) {
    // Puts the smaller serial first, so 7 with 3 and 3 with 7 both give {3, 7}.
    return a.serial() < b.serial() ? PairKey{a.serial(), b.serial()} : PairKey{b.serial(), a.serial()};
}

// Exact overlap of a sphere and a sphere, box or capsule from the shapes Bullet holds, touching
// included as the library's contact test counts it; -1 for shapes this does not handle.
int SphereOverlap(const btCollisionShape& sphereShape, const btTransform& sphereAt, const btCollisionShape& other,
                  const btTransform& otherAt) {
    const btScalar r = static_cast<const btSphereShape&>(sphereShape).getRadius();
    // Moving the sphere's centre into the other shape's space makes a box axis-aligned and puts a
    // capsule's segment on the y axis. Distances are then compared squared, which needs no root.
    const btVector3 local = otherAt.invXform(sphereAt.getOrigin());
    switch (other.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        // Radii 1 and 2 at distance 3 compare 9 with 9, which counts as touching.
        const btScalar sum = r + static_cast<const btSphereShape&>(other).getRadius();
        return local.length2() <= sum * sum;
    }
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(other).getHalfExtentsWithMargin();
        // Clamping gives the box point nearest the centre; a centre inside the box is its own
        // nearest point and so overlaps. With half extents 1, centre (3,0,0) and radius 2, the
        // nearest point is (1,0,0) and 4 <= 4 holds.
        const btVector3 nearest(btClamped(local.x(), -h.x(), h.x()), btClamped(local.y(), -h.y(), h.y()),
                                btClamped(local.z(), -h.z(), h.z()));
        return (local - nearest).length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(other);
        // The half height reaches to the centres of the caps and not their tips, so the capsule's
        // radius is added to the sphere's.
        const btScalar half = capsule.getHalfHeight();
        const btVector3 axis(0, btClamped(local.y(), -half, half), 0);
        const btScalar sum = r + capsule.getRadius();
        return (local - axis).length2() <= sum * sum;
    }
    default: return -1;
    }
}

// The same for any two primitives, when either is a sphere.
int PrimitiveOverlap(const btCollisionShape& a, const btTransform& aAt, const btCollisionShape& b,
                     const btTransform& bAt) {
    // Overlap is symmetric, so the sphere may be on either side. Without one the answer is -1,
    // which sends the caller to Bullet's own test.
    if (a.getShapeType() == SPHERE_SHAPE_PROXYTYPE) return SphereOverlap(a, aAt, b, bAt);
    if (b.getShapeType() == SPHERE_SHAPE_PROXYTYPE) return SphereOverlap(b, bAt, a, aAt);
    return -1;
}

} // namespace

// Appends a pair for each collider of the other object that overlaps the trigger. The trigger's
// tag must carry a collider, as it is read without a check.
void BulletWorld::TestTriggerPair(const btCollisionObject& trigger, const btCollisionObject& other,
                                  std::vector<ContactPair>& out) {
    const ObjectTag* self = TagOf(&trigger);
    const ObjectTag* t = TagOf(&other);
    Collider* triggerCollider = self->collider->collider;
    auto emit = [&](int index) {
        Collider* c = ColliderOf(&other, index);
        if (!c || c == triggerCollider) return;
        // A body can hold colliders on different layers, so the layer rule is applied to each
        // collider found and not once for the whole body.
        if (t->body && !settings.LayersCollide(self->layer, c->gameObject().layer())) return;
        ContactPair pair;
        // The key is ordered by serial while a is the trigger, so a may hold the larger serial.
        pair.key = KeyOf(*triggerCollider, *c);
        pair.a = triggerCollider;
        pair.b = c;
        out.push_back(std::move(pair));
    };
    const btCollisionShape& shape = *trigger.getCollisionShape();
    const btCollisionShape& otherShape = *other.getCollisionShape();
    if (otherShape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(otherShape);
        // Checks that the exact test can answer for all children before emitting anything. Falling
        // back to Bullet halfway would report the children already emitted a second time.
        bool handled = true;
        for (int i = 0; i < compound.getNumChildShapes() && handled; ++i)
            handled = PrimitiveOverlap(shape, trigger.getWorldTransform(), *compound.getChildShape(i),
                                       other.getWorldTransform() * compound.getChildTransform(i)) >= 0;
        if (handled) {
            for (int i = 0; i < compound.getNumChildShapes(); ++i)
                if (PrimitiveOverlap(shape, trigger.getWorldTransform(), *compound.getChildShape(i),
                                     other.getWorldTransform() * compound.getChildTransform(i)) > 0)
                    emit(i);
            return;
        }
    } else if (int overlap =
                   PrimitiveOverlap(shape, trigger.getWorldTransform(), otherShape, other.getWorldTransform());
               overlap >= 0) {
        // Zero is a definite miss and needs no further test. Index -1 stands for an object that is
        // not a compound.
        if (overlap) emit(-1);
        return;
    }
    // Other shapes: the library's own contact test.
    std::vector<int>& indices = pairTestIndices_;
    indices.clear();
    PairTestCallback test;
    test.self = &trigger;
    test.otherIndices = &indices;
    dynamics_->contactPairTest(const_cast<btCollisionObject*>(&trigger), const_cast<btCollisionObject*>(&other), test);
    // Bullet reports a child once per contact point, so repeats are dropped: 2, 0, 2 becomes 0, 2
    // and each child is emitted once.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int index : indices) emit(index);
}

void BulletWorld::FindTriggerPairs(std::vector<ContactPair>& pairs) {
    // The broadphase keeps the pairs whose bounds touch (the pair filter admits a trigger with a moving
    // collider), so only those are tested, and a pair neither of whose objects changed since its last
    // test keeps its result.
    std::vector<TriggerCandidate>& previous = triggerCandidates_;
    std::vector<TriggerCandidate>& current = triggerCandidatesNext_;
    std::vector<ContactPair>& previousHits = triggerHits_;
    std::vector<ContactPair>& hits = triggerHitsNext_;
    current.clear();
    hits.clear();
    btBroadphasePairArray& overlapping = dynamics_->getPairCache()->getOverlappingPairArray();
    for (int k = 0; k < overlapping.size(); ++k) {
        const btBroadphasePair& bp = overlapping[k];
        const auto* o0 = static_cast<const btCollisionObject*>(bp.m_pProxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(bp.m_pProxy1->m_clientObject);
        const ObjectTag* t0 = TagOf(o0);
        const ObjectTag* t1 = TagOf(o1);
        if (!t0 || !t1 || !(t0->trigger || t1->trigger)) continue;
        // Ordering the two objects by address gives a pair the same identity whichever way round
        // the broadphase lists it.
        if (o1 < o0) std::swap(o0, o1), std::swap(t0, t1);
        // Records where this pair's results start in hits; the count is filled in after the test.
        // If hits holds 5 entries and the test adds 2, the candidate ends with first 5 and count
        // 2.
        TriggerCandidate candidate{o0, o1, changeClock_, uint32_t(hits.size()), 0};
        auto seen = std::lower_bound(previous.begin(), previous.end(), candidate, TriggerCandidate::Before);
        // A result tested at 40 is reused when the objects last changed at 38 and 40, and tested
        // again when either changed at 41.
        if (seen != previous.end() && seen->o0 == o0 && seen->o1 == o1 && t0->changed <= seen->testedAt &&
            t1->changed <= seen->testedAt) {
            candidate.testedAt = seen->testedAt;
            // The results are copied across even when reused, because the old buffer is cleared
            // and overwritten on the next call.
            for (uint32_t i = 0; i < seen->count; ++i) hits.push_back(previousHits[seen->first + i]);
        } else {
            // The trigger speaks first; of two triggers, the one made first.
            const bool firstIsTrigger =
                t0->trigger && (!t1->trigger || t0->collider->collider->serial() < t1->collider->collider->serial());
            if (firstIsTrigger)
                TestTriggerPair(*o0, *o1, hits);
            else
                TestTriggerPair(*o1, *o0, hits);
        }
        candidate.count = uint32_t(hits.size()) - candidate.first;
        current.push_back(candidate);
    }
    // The search above relies on this order next time. The hits themselves must not be reordered,
    // since the candidates point into them by position.
    std::sort(current.begin(), current.end(), TriggerCandidate::Before);
    previous.swap(current);
    previousHits.swap(hits);
    // Sorting and removing repeats is done on a copy, which keeps the stored positions valid. Diff
    // needs each key once.
    pairs.assign(previousHits.begin(), previousHits.end());
    std::sort(pairs.begin(), pairs.end(), [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const ContactPair& x, const ContactPair& y) { return x.key == y.key; }),
                pairs.end());
}

void BulletWorld::FindCollisionPairs(std::vector<ContactPair>& pairs) {
    // One pair of colliders can have several contact points and manifolds. The map holds a
    // position in pairs and not a pointer, as the list moves its elements when it grows.
    std::map<PairKey, size_t> index;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        // One awake object is enough to have the contacts read afresh.
        const bool resting = !o0->isActive() && !o1->isActive();
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            // A small gap still counts as contact: 0.005 is kept, 0.02 is dropped.
            if (pt.getDistance() > 0.01f) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const PairKey key = KeyOf(*c0, *c1);
            if (resting) {
                // The last step's list is sorted by key; a pair already in it is taken over whole.
                auto last = std::lower_bound(collisionPairs_.begin(), collisionPairs_.end(), key,
                                             [](const ContactPair& p, const PairKey& k) { return p.key < k; });
                if (last != collisionPairs_.end() && last->key == key) {
                    // The first contact point moves the old entry over and marks it carried;
                    // further points of the same pair see the mark and add nothing. The mark is
                    // cleared on the new entry so that it can be carried again next step. A
                    // resting pair that was not in the last list is built below like an awake one.
                    if (!last->carried) {
                        pairs.push_back(std::move(*last));
                        pairs.back().asleep = true;
                        pairs.back().carried = false;
                        last->carried = true;
                    }
                    continue;
                }
            }
            auto [it, added] = index.try_emplace(key, pairs.size());
            if (added) {
                ContactPair pair;
                pair.key = key;
                const bool firstIs0 = c0->serial() < c1->serial();
                pair.a = firstIs0 ? c0 : c1;
                pair.b = firstIs0 ? c1 : c0;
                // forA is what the listeners of a receive, so it names b as the other party, and
                // forB the reverse.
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
            // The side with the smaller serial is a, which need not be body 0, so normals and
            // points are swapped to match. If n0 is (0,1,0) and a is body 1, nA becomes (0,-1,0).
            const Vector3 nA = aIs0 ? n0 : -n0;
            const Vector3 pointA = FromBt(aIs0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
            const Vector3 pointB = FromBt(aIs0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            pair.forA.contacts.push_back({pointA, nA, pt.getDistance(), pair.a.Get(), pair.b.Get()});
            pair.forB.contacts.push_back({pointB, -nA, pt.getDistance(), pair.b.Get(), pair.a.Get()});
            // Sums the impulses of all the pair's points, with opposite signs for the two sides.
            // Impulses 2 and 3 along (0,1,0) give a (0,5,0) and b (0,-5,0).
            pair.forA.impulse += nA * pt.getAppliedImpulse();
            pair.forB.impulse -= nA * pt.getAppliedImpulse();
        }
    }
}

// Takes the collider's pairs out of the stored lists and tells both sides at once. With the pairs
// gone from there, the next Diff does not report the same exits again.
void BulletWorld::ExitPairsOf(Collider& c) {
    auto take = [&](std::vector<ContactPair>& list, EventKind kind) {
        std::vector<ContactEvent> out;
        for (size_t i = 0; i < list.size();) {
            if (list[i].key.a == c.serial() || list[i].key.b == c.serial()) {
                ContactPair& p = list[i];
                // Copied before the erase, since p refers into the list. Erasing one by one keeps
                // the rest in key order.
                out.push_back({kind, p.key, p.a, p.b, p.forA, p.forB});
                list.erase(list.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        return out;
    };
    // Both lists are finished with before the first callback runs, so callbacks cannot disturb the
    // walk through them.
    auto exits = take(triggerPairs_, EventKind::TriggerExit);
    auto collisionExits = take(collisionPairs_, EventKind::CollisionExit);
    exits.insert(exits.end(), collisionExits.begin(), collisionExits.end());
    // The leaving collider is still in memory now but may not be by the next step, so its partners hear
    // of it at once. Its Ref may already read empty (destroy), so pass the pointer we know.
    for (ContactEvent& e : exits) {
        Collider* a = e.key.a == c.serial() ? &c : e.a.Get();
        Collider* b = e.key.b == c.serial() ? &c : e.b.Get();
        // A partner that no longer exists means there is no valid collider to name, so neither
        // side is called.
        if (!a || !b) continue;
        const bool trigger = e.kind == EventKind::TriggerExit;
        ForEachListener(*a, [&](ContactListener& listener) {
            if (trigger)
                listener.OnTriggerExit(*b);
            else
                listener.OnCollisionExit(e.forA);
        });
        ForEachListener(*b, [&](ContactListener& listener) {
            if (trigger)
                listener.OnTriggerExit(*a);
            else
                listener.OnCollisionExit(e.forB);
        });
    }
}

// Works through a local list, so events that callbacks queue wait for the next call and do not
// disturb this loop.
void BulletWorld::Deliver() {
    std::vector<ContactEvent> events;
    events.swap(deliverScratch_);
    events.swap(pending_); // pending_ takes the emptied list's capacity; callbacks may add to it
    // Tells whether the pair is still in the stored list. A callback that removes a collider also
    // takes its pairs out through ExitPairsOf, and enters or stays still queued for them would
    // contradict the exit already sent.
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
    events.clear();
    // Keeps the larger of the two buffers for the next call.
    if (deliverScratch_.capacity() < events.capacity()) deliverScratch_.swap(events);
    if (backend2D_) backend2D_->Deliver();
}

void BulletWorld::DeliverEvent(const ContactEvent& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    // If either collider is gone by now, the event is dropped for both.
    if (!a || !b) return;
    auto send = [&](Collider& self, Collider& other, const Collision& col) {
        ForEachListener(self, [&](ContactListener& listener) {
            // Checked before each listener, as the one before it may have destroyed the other
            // collider.
            if (!other.alive()) return;
            switch (e.kind) {
            case EventKind::TriggerEnter: listener.OnTriggerEnter(other); break;
            case EventKind::TriggerStay: listener.OnTriggerStay(other); break;
            case EventKind::TriggerExit: listener.OnTriggerExit(other); break;
            case EventKind::CollisionEnter: listener.OnCollisionEnter(col); break;
            case EventKind::CollisionStay: listener.OnCollisionStay(col); break;
            case EventKind::CollisionExit: listener.OnCollisionExit(col); break;
            }
        });
    };
    send(*a, *b, e.forA);
    // The first side's listeners may have destroyed either collider, so both references are read
    // again before the second side is told.
    if (e.b.Get() && e.a.Get()) send(*b, *a, e.forB);
}

namespace {

PairKey KeyOf(uint64_t x, uint64_t y) { return x < y ? PairKey{x, y} : PairKey{y, x}; }

// Calls `f` with the serial of every collider the library object stands for, while it answers true.
template <class F>
bool AllColliders(const ObjectTag& tag, F&& f) {
    if (tag.collider) return f(tag.collider->collider->serial());
    // An object without colliders answers false; otherwise it would count as ignored against
    // everything.
    if (!tag.body || tag.body->children.empty()) return false;
    for (const ColliderProxy* child : tag.body->children)
        if (!f(child->collider->serial())) return false;
    return true;
}

} // namespace

void BulletWorld::IgnorePair(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    if (!a.proxy_ || !b.proxy_ || a.proxy_->owner != this || b.proxy_->owner != this) {
        Log::Warning("Physics: IgnoreCollision between '", a.gameObject().name(), "' and '", b.gameObject().name(),
                     "' needs both colliders enabled in this world; refused");
        return;
    }
    const PairKey key = KeyOf(a.serial(), b.serial());
    // True if the set really changed. Repeating a request therefore does not put the colliders
    // through the queue again.
    const bool changed = ignore ? ignoredPairs_.insert(key).second : ignoredPairs_.erase(key) > 0;
    if (!changed) return;
    // The pair cache keeps pairs it has already made; taking both out and putting them back asks the
    // filter again.
    QueueCollider(*a.proxy_);
    QueueCollider(*b.proxy_);
}

bool BulletWorld::PairIgnored(const Collider& a, const Collider& b) const {
    return !ignoredPairs_.empty() && ignoredPairs_.contains(KeyOf(a.serial(), b.serial()));
}

bool BulletWorld::ObjectsIgnored(const ObjectTag& a, const ObjectTag& b) const {
    if (ignoredPairs_.empty()) return false;
    // The objects as a whole are ignored if all combinations of their colliders are. Bodies with 2
    // and 3 colliders need all 6 pairs in the set; the first one missing ends the search with
    // false.
    return AllColliders(a, [&](uint64_t x) {
        return AllColliders(b, [&](uint64_t y) { return ignoredPairs_.contains(KeyOf(x, y)); });
    });
}

void BulletWorld::ForgetIgnoredPairs(const Collider& c) {
    if (ignoredPairs_.empty()) return;
    const uint64_t s = c.serial();
    // The serial may be in either half of a key, so the whole set is walked.
    std::erase_if(ignoredPairs_, [s](const PairKey& k) { return k.a == s || k.b == s; });
}

} // namespace nh::detail
