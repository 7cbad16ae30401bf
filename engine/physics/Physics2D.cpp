/*
 * Mirrors the enabled 2D components into a Box2D world and reports trigger overlaps back to them.
 * Components keep their own settings and hold a proxy pointer while registered; structural changes
 * just set a dirty flag, and the next step or query rebuilds the bodies and fixtures from the
 * components. Moved transforms are pushed into Box2D by comparing pose versions, and a step writes
 * the poses of dynamic bodies back. A step also compares the trigger overlaps it finds with those
 * of the step before and queues the difference, which Deliver later hands to the listeners.
 * Callbacks may disable or destroy colliders, so event code checks again before it sends.
 */
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/internal/Backend2D.h"
#include "engine/physics/internal/BulletWorld.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

namespace detail {

// Links a Rigidbody2D to its Box2D body. The body stays null from registration until the next
// Rebuild, so users of it must check.
struct Body2DProxy {
    class Box2DWorld* owner = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    b2Body* body = nullptr;
    // Pose version of the transform last exchanged with Box2D. A different version means somebody
    // moved the transform since, and Sync pushes it.
    uint64_t seenPose = 0;
};

// Links a collider to its one fixture. After a Rebuild either ownBody is set (static) or body is
// set (attached to a registered Rigidbody2D), not both. The fixture's user data holds this
// address, so the proxy must not move while the fixture exists.
struct Collider2DProxy {
    class Box2DWorld* owner = nullptr;
    Collider2D* collider = nullptr;
    b2Body* ownBody = nullptr; // static colliders
    b2Fixture* fixture = nullptr;
    Body2DProxy* body = nullptr;
    // For a static collider, the version last pushed to ownBody. For a child of a body, zero means
    // no pose has been recorded yet.
    uint64_t seenPose = 0;
};

namespace {

// Two overlapping colliders, with the lower serial in a. Comparison uses the serials alone, so
// sorting and searching work even when a reference no longer resolves.
struct Pair2D {
    uint64_t a, b;
    Ref<Collider2D> ca, cb;
    bool operator<(const Pair2D& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair2D& o) const { return a == o.a && b == o.b; }
};

enum class Kind2D { Enter, Stay, Exit };

// Box2D wants radians: a z rotation of 90 degrees becomes about 1.571.
float AngleOf(const Transform& t) { return t.eulerAngles().z * Mathf::Deg2Rad; }

// Gathers the listeners on the collider's own object, then those on its body's object when that is
// a different one, so a child trigger also informs the body it belongs to. Dead or inactive
// objects contribute nothing.
std::vector<ContactListener*> Listeners2D(Collider2D& c) {
    std::vector<ContactListener*> out;
    auto collect = [&](GameObject& go) {
        if (!go.alive() || !go.activeInHierarchy()) return;
        for (const auto& comp : go.components())
            if (auto* l = ComponentAs<ContactListener>(comp.get()); l && comp->alive()) out.push_back(l);
    };
    collect(c.gameObject());
    if (Rigidbody2D* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject()) collect(rb->gameObject());
    return out;
}

void Send(Kind2D kind, Collider2D& self, Collider2D& other) {
    for (ContactListener* l : Listeners2D(self)) {
        // Checked before each call, since the previous listener may have destroyed the other
        // collider. Exit still goes through, because a removal can be the very reason for it.
        if (!other.alive() && kind != Kind2D::Exit) return;
        switch (kind) {
        case Kind2D::Enter: l->OnTriggerEnter2D(other); break;
        case Kind2D::Stay: l->OnTriggerStay2D(other); break;
        case Kind2D::Exit: l->OnTriggerExit2D(other); break;
        }
    }
}

} // namespace

// Owns the Box2D world and the proxies. Entry points that read the simulation first rebuild if
// dirty and then Sync, so results reflect the current components and transforms.
class Box2DWorld final : public Backend2D {
public:
    explicit Box2DWorld(Vector2 gravity) : world_(b2Vec2(gravity.x, gravity.y)) {}
    // Components can outlive the world. Clearing their proxy pointers keeps their destructors from
    // calling into a destroyed owner.
    ~Box2DWorld() override {
        for (auto& [c, p] : colliders_) c->proxy_ = nullptr;
        for (auto& [rb, p] : bodies_) rb->proxy_ = nullptr;
    }

    // The cast relies on backend2D() below creating a Box2DWorld.
    static Box2DWorld& Of(World& world) { return static_cast<Box2DWorld&>(BulletWorld::Of(world).backend2D()); }

    void SetGravity(Vector2 g) { world_.SetGravity(b2Vec2(g.x, g.y)); }
    Vector2 gravity() const { return {world_.GetGravity().x, world_.GetGravity().y}; }

    // Registers the collider without touching Box2D; the fixture appears at the next Rebuild.
    // Adding one that is already registered reuses its proxy.
    void Add(Collider2D& c) {
        auto& slot = colliders_[&c];
        if (!slot) {
            slot = std::make_unique<Collider2DProxy>();
            slot->owner = this;
            slot->collider = &c;
        }
        c.proxy_ = slot.get();
        dirty_ = true;
    }
    void Remove(Collider2D& c) {
        // Exit callbacks run here, while the collider is still registered. They may change
        // colliders_, so the lookup has to come afterwards.
        ExitPairsOf(c);
        auto found = colliders_.find(&c);
        if (found == colliders_.end()) return;
        DestroyFixture(*found->second);
        colliders_.erase(found);
        c.proxy_ = nullptr;
        dirty_ = true;
    }
    void Add(Rigidbody2D& rb) {
        auto& slot = bodies_[&rb];
        if (!slot) {
            slot = std::make_unique<Body2DProxy>();
            slot->owner = this;
            slot->rigidbody = &rb;
        }
        rb.proxy_ = slot.get();
        dirty_ = true;
    }
    // Takes the body out of the simulation. Its colliders stay registered, and the next Rebuild
    // makes them static unless they find another registered body.
    void Remove(Rigidbody2D& rb) {
        auto found = bodies_.find(&rb);
        if (found == bodies_.end()) return;
        Body2DProxy& p = *found->second;
        if (p.body) {
            // Saved so that a body enabled again carries on with the velocity it had.
            rb.velocity_ = {p.body->GetLinearVelocity().x, p.body->GetLinearVelocity().y};
            for (auto& [c, cp] : colliders_)
                if (cp->body == &p) {
                    // Destroying a Box2D body frees its fixtures too, so these pointers are
                    // dropped first; otherwise the next Rebuild would destroy the fixtures a
                    // second time.
                    cp->fixture = nullptr;
                    cp->body = nullptr;
                }
            world_.DestroyBody(p.body);
        }
        bodies_.erase(found);
        rb.proxy_ = nullptr;
        dirty_ = true;
    }
    void MarkDirty() { dirty_ = true; }

    // Runs one fixed step: push transforms in, simulate, write dynamic poses back, push what that
    // moved, then look for trigger overlaps. The events wait in pending_ until Deliver.
    void Step(float dt) override {
        if (dirty_) Rebuild();
        Sync();
        // 8 velocity iterations and 3 position iterations.
        world_.Step(dt, 8, 3);
        for (auto& [rb, p] : bodies_) {
            if (!p->body || rb->bodyType() != RigidbodyType2D::Dynamic) continue;
            const b2Vec2 pos = p->body->GetPosition();
            Transform& t = rb->transform();
            const Vector3 at = t.position();
            // Box2D knows nothing of z, so the transform keeps its own. Writing on a change alone
            // leaves a resting body's transform untouched.
            if (at.x != pos.x || at.y != pos.y) t.SetPosition({pos.x, pos.y, at.z});
            if (!rb->freezeRotation()) {
                Vector3 e = t.eulerAngles();
                const float z = p->body->GetAngle() * Mathf::Rad2Deg;
                // Compares across the wrap: an Euler angle of 270 and a body angle of -90 are the
                // same rotation, so nothing is written.
                if (std::fabs(Mathf::DeltaAngle(e.z, z)) > 1e-4f) t.SetEulerAngles({e.x, e.y, z});
            }
            (void)t.position();
            // Taken after the write-back, so that Sync does not mistake the simulation's own
            // movement for a move from outside.
            p->seenPose = t.poseVersion();
        }
        // The write-back may have moved the transforms of other colliders as well; they must be up
        // to date before overlaps are tested.
        Sync();
        FindPairs();
    }

    // Sends the queued events to both sides of each pair. The queue is moved out first, so
    // callbacks cannot disturb the list being walked.
    void Deliver() override {
        std::vector<std::pair<Kind2D, Pair2D>> events = std::move(pending_);
        pending_.clear();
        for (auto& [kind, pair] : events) {
            // An earlier callback may have disabled one of the colliders, which has already sent
            // Exit and removed the pair; a late Enter or Stay would then be wrong. The search
            // needs pairs_ to be sorted.
            if (kind != Kind2D::Exit && !std::binary_search(pairs_.begin(), pairs_.end(), pair)) continue;
            Collider2D* a = pair.ca.Get();
            Collider2D* b = pair.cb.Get();
            if (!a || !b) continue;
            Send(kind, *a, *b);
            // The first side's callbacks may have destroyed either collider, so both references
            // are resolved again.
            if (pair.ca.Get() && pair.cb.Get()) Send(kind, *b, *a);
        }
    }

    // Tests the components' own shapes rather than asking Box2D, and includes triggers. The map
    // has no useful order, so the lowest serial is picked by comparison.
    Collider2D* OverlapPoint(Vector2 point, uint32_t mask) {
        if (dirty_) Rebuild();
        Sync();
        Collider2D* best = nullptr;
        for (auto& [c, p] : colliders_)
            if (p->fixture && (mask & (1u << (unsigned(c->gameObject().layer()) & 31u))) && c->OverlapPoint(point))
                if (!best || c->serial() < best->serial()) best = c;
        return best;
    }

    // Shapes overlapping a query shape (a circle when radius > 0, else an axis-aligned box).
    std::vector<Collider2D*> Overlap(Vector2 center, float radius, Vector2 size, uint32_t mask, bool triggers) {
        if (dirty_) Rebuild();
        Sync();
        b2CircleShape circle;
        b2PolygonShape box;
        const b2Shape* shape = nullptr;
        if (radius > 0) {
            circle.m_radius = radius;
            shape = &circle;
        } else {
            // SetAsBox takes half extents, hence the 0.5; the lower limit keeps a very thin box
            // from collapsing into a degenerate polygon.
            box.SetAsBox(std::max(1e-4f, size.x * 0.5f), std::max(1e-4f, size.y * 0.5f));
            shape = &box;
        }
        b2Transform at;
        at.Set(b2Vec2(center.x, center.y), 0);
        b2AABB bounds;
        shape->ComputeAABB(&bounds, at, 0);
        struct Query : b2QueryCallback {
            std::vector<b2Fixture*> found;
            bool ReportFixture(b2Fixture* f) override {
                found.push_back(f);
                return true;
            }
        } q;
        // The broad phase compares bounding boxes and so returns too many fixtures; the exact
        // shape test below decides.
        world_.QueryAABB(&q, bounds);
        std::vector<Collider2D*> out;
        for (b2Fixture* f : q.found) {
            auto* p = reinterpret_cast<Collider2DProxy*>(f->GetUserData().pointer);
            if (!p || (!triggers && p->collider->isTrigger())) continue;
            // Layer 5 passes when bit 5 of the mask (value 32) is set. Masking with 31 keeps the
            // shift within 32 bits.
            if (!(mask & (1u << (unsigned(p->collider->gameObject().layer()) & 31u)))) continue;
            if (!b2TestOverlap(shape, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) continue;
            out.push_back(p->collider);
        }
        // Box2D reports in tree order. Sorting by serial gives creation order and puts repeats
        // side by side for unique.
        std::sort(out.begin(), out.end(), [](Collider2D* a, Collider2D* b) { return a->serial() < b->serial(); });
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // Answers many circles after a single Rebuild and Sync. The result has one entry per centre,
    // at the same index.
    void OverlapEach(const std::vector<Vector2>& centers, float radius, uint32_t mask, bool triggers,
                     std::vector<uint8_t>& overlaps) {
        if (dirty_) Rebuild();
        Sync();
        overlaps.assign(centers.size(), 0);
        b2CircleShape circle;
        circle.m_radius = radius;
        struct Query : b2QueryCallback {
            const b2Shape* shape = nullptr;
            b2Transform at;
            uint32_t mask = 0;
            bool triggers = false;
            bool hit = false;
            bool ReportFixture(b2Fixture* f) override {
                auto* p = reinterpret_cast<Collider2DProxy*>(f->GetUserData().pointer);
                if (!p || (!triggers && p->collider->isTrigger())) return true;
                if (!(mask & (1u << (unsigned(p->collider->gameObject().layer()) & 31u)))) return true;
                if (!b2TestOverlap(shape, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) return true;
                hit = true;
                // Returning false ends the Box2D query; the early returns above give true to go on
                // to the next candidate.
                return false; // one is enough
            }
        } q;
        q.shape = &circle;
        q.mask = mask;
        q.triggers = triggers;
        for (size_t i = 0; i < centers.size(); ++i) {
            q.at.Set(b2Vec2(centers[i].x, centers[i].y), 0);
            q.hit = false;
            b2AABB bounds;
            circle.ComputeAABB(&bounds, q.at, 0);
            world_.QueryAABB(&q, bounds);
            overlaps[i] = q.hit ? 1 : 0;
        }
    }

    // Box2D holds the live velocity once a body exists; before that the component's stored value
    // counts.
    Vector2 VelocityOf(const Rigidbody2D& rb) const {
        if (!rb.proxy_ || !rb.proxy_->body) return rb.velocity_;
        const b2Vec2 v = rb.proxy_->body->GetLinearVelocity();
        return {v.x, v.y};
    }
    // Does nothing without a body. The caller has already stored the velocity, and Rebuild starts
    // the new body with it.
    void SetVelocity(Rigidbody2D& rb, Vector2 v) {
        if (rb.proxy_ && rb.proxy_->body) rb.proxy_->body->SetLinearVelocity(b2Vec2(v.x, v.y));
    }

private:
    // A static collider's private body goes as a whole and takes its fixture along. A shared body
    // loses just this fixture, since other colliders may use it.
    void DestroyFixture(Collider2DProxy& p) {
        if (p.ownBody)
            world_.DestroyBody(p.ownBody);
        else if (p.fixture && p.body && p.body->body)
            p.body->body->DestroyFixture(p.fixture);
        p.ownBody = nullptr;
        p.fixture = nullptr;
        p.body = nullptr;
    }

    // Recreates the Box2D objects from the components. The order matters: fixtures go while their
    // bodies still exist, then bodies are replaced, then colliders attach to the new bodies.
    void Rebuild() {
        dirty_ = false;
        for (auto& [c, p] : colliders_) DestroyFixture(*p);
        for (auto& [rb, p] : bodies_) {
            if (p->body) {
                // The new body starts from velocity_, so the current speed is copied there before
                // the old body goes.
                rb->velocity_ = {p->body->GetLinearVelocity().x, p->body->GetLinearVelocity().y};
                world_.DestroyBody(p->body);
            }
            const Transform& t = rb->transform();
            b2BodyDef def;
            def.type = rb->bodyType() == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                       : rb->bodyType() == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                                      : b2_staticBody;
            def.position.Set(t.position().x, t.position().y);
            def.angle = AngleOf(t);
            def.linearVelocity.Set(rb->velocity_.x, rb->velocity_.y);
            def.gravityScale = rb->gravityScale();
            def.linearDamping = rb->drag();
            def.fixedRotation = rb->freezeRotation();
            p->body = world_.CreateBody(&def);
            p->seenPose = t.poseVersion();
        }
        for (auto& [c, p] : colliders_) {
            Rigidbody2D* rb = c->attachedRigidbody();
            // A parent body that is not registered, such as a disabled one, is not found here, and
            // the collider becomes static.
            auto found = rb ? bodies_.find(rb) : bodies_.end();
            b2Body* body = nullptr;
            Vector2 local = c->offset();
            float localAngle = 0;
            if (found != bodies_.end()) {
                p->body = found->second.get();
                body = p->body->body;
                const Vector3 rel =
                    rb->transform().InverseTransformPoint(c->transform().TransformPoint(ToVector3(c->offset())));
                local = {rel.x, rel.y};
                // Rotation relative to the body: a collider at 50 degrees under a body at 20 gets
                // 30 degrees, about 0.524 radians.
                localAngle = AngleOf(c->transform()) - AngleOf(rb->transform());
            } else {
                b2BodyDef def;
                def.type = b2_staticBody;
                def.position.Set(c->transform().position().x, c->transform().position().y);
                def.angle = AngleOf(c->transform());
                // A private static body lets Sync move the collider with SetTransform instead of a
                // rebuild.
                p->ownBody = world_.CreateBody(&def);
                body = p->ownBody;
                p->seenPose = c->transform().poseVersion();
            }
            b2FixtureDef fd;
            // Sensors detect overlap but give no collision response.
            fd.isSensor = c->isTrigger();
            fd.density = 1;
            fd.friction = 0.4f;
            // Lets queries get from a fixture back to its collider.
            fd.userData.pointer = reinterpret_cast<uintptr_t>(p.get());
            const Vector3 s = c->transform().lossyScale();
            b2PolygonShape poly;
            b2CircleShape circle;
            if (auto* box = dynamic_cast<BoxCollider2D*>(c)) {
                // Mirrored objects have negative scale, so the absolute value is taken: size 2 at
                // scale -3 gives a half extent of 3.
                poly.SetAsBox(std::max(1e-3f, std::fabs(box->size().x * s.x) * 0.5f),
                              std::max(1e-3f, std::fabs(box->size().y * s.y) * 0.5f), b2Vec2(local.x, local.y),
                              localAngle);
                fd.shape = &poly;
            } else {
                // Whatever is not a box is taken to be a circle, so a new shape class needs its
                // own branch before this one.
                auto* round = static_cast<CircleCollider2D*>(c);
                circle.m_p.Set(local.x, local.y);
                // A Box2D circle cannot become an ellipse, so the larger axis wins: radius 0.5 at
                // scale (2, 3) gives 1.5.
                circle.m_radius = std::max(1e-3f, round->radius() * std::max(std::fabs(s.x), std::fabs(s.y)));
                fd.shape = &circle;
            }
            // Box2D copies the shape, so the local poly and circle may go out of scope.
            p->fixture = body->CreateFixture(&fd);
        }
    }

    // Pushes transforms changed since the last exchange into Box2D. Static and body poses are set
    // in place; a child moved under its body needs new fixtures, so that case ends in a Rebuild.
    void Sync() {
        for (auto& [rb, p] : bodies_) {
            Transform& t = rb->transform();
            if (!p->body || t.poseVersion() == p->seenPose) continue;
            const Vector3 pos = t.position();
            // Recorded before the check below, so a bad position is warned about once per move and
            // not at each Sync.
            p->seenPose = t.poseVersion();
            if (!std::isfinite(pos.x + pos.y)) {
                Log::Warning("Physics2D: ", rb->gameObject().name(),
                             " was moved to a position that is not a number; its body stays where it was");
                continue;
            }
            p->body->SetTransform(b2Vec2(pos.x, pos.y), AngleOf(t));
            // SetTransform does not wake a sleeping body, which would otherwise hang where it was
            // put.
            p->body->SetAwake(true);
        }
        for (auto& [c, p] : colliders_) {
            if (!p->ownBody) {
                // A child collider moved relative to its body: rebuild the fixtures.
                if (p->body && &c->transform() != &p->body->rigidbody->transform() &&
                    c->transform().poseVersion() != p->seenPose) {
                    const uint64_t v = c->transform().poseVersion();
                    // The first sighting just records the version, because the fixture was built
                    // from the current pose.
                    if (p->seenPose != 0) dirty_ = true;
                    p->seenPose = v;
                }
                continue;
            }
            Transform& t = c->transform();
            if (t.poseVersion() == p->seenPose) continue;
            const Vector3 pos = t.position();
            p->seenPose = t.poseVersion();
            if (!std::isfinite(pos.x + pos.y)) continue;
            p->ownBody->SetTransform(b2Vec2(pos.x, pos.y), AngleOf(t));
        }
        // Left until both loops are done, since a Rebuild replaces the bodies and fixtures they
        // work on.
        if (dirty_) Rebuild();
    }

    // Finds trigger overlaps and turns the difference from the previous step into Enter, Stay and
    // Exit events. Solid pairs are not looked at; at least one side is a trigger.
    void FindPairs() {
        std::vector<Pair2D> current;
        struct Query : b2QueryCallback {
            std::vector<b2Fixture*> found;
            bool ReportFixture(b2Fixture* f) override {
                found.push_back(f);
                return true;
            }
        };
        for (auto& [c, p] : colliders_) {
            if (!p->fixture || !c->isTrigger()) continue;
            Query q;
            world_.QueryAABB(&q, p->fixture->GetAABB(0));
            for (b2Fixture* other : q.found) {
                auto* op = reinterpret_cast<Collider2DProxy*>(other->GetUserData().pointer);
                if (!op || op == p.get()) continue;
                if (!p->body && !op->body) continue; // two static colliders never meet
                // Colliders of the same body do not trigger each other.
                if (p->body && p->body == op->body) continue;
                if (!b2TestOverlap(p->fixture->GetShape(), 0, other->GetShape(), 0,
                                   p->fixture->GetBody()->GetTransform(), other->GetBody()->GetTransform()))
                    continue;
                Collider2D* a = c;
                Collider2D* b = op->collider;
                // Two overlapping triggers find each other from both sides. With the lower serial
                // first, (7, 3) and (3, 7) become the same pair and unique drops one.
                if (b->serial() < a->serial()) std::swap(a, b);
                current.push_back({a->serial(), b->serial(), a, b});
            }
        }
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end()), current.end());
        std::vector<std::pair<Kind2D, Pair2D>> exits, rest;
        size_t i = 0, j = 0;
        // Merges two sorted lists. With old pairs 1-2 and 3-4 and new pairs 3-4 and 5-6, it yields
        // Exit for 1-2, Stay for 3-4 and Enter for 5-6.
        while (i < pairs_.size() || j < current.size()) {
            if (j == current.size() || (i < pairs_.size() && pairs_[i] < current[j]))
                exits.push_back({Kind2D::Exit, pairs_[i++]});
            else if (i == pairs_.size() || current[j] < pairs_[i])
                rest.push_back({Kind2D::Enter, current[j++]});
            else {
                rest.push_back({Kind2D::Stay, current[j++]});
                ++i;
            }
        }
        pairs_ = std::move(current);
        // Exits are queued first, so listeners hear of what was left before what was entered in
        // that step.
        for (auto& e : exits) pending_.push_back(e);
        for (auto& e : rest) pending_.push_back(e);
    }

    // Sends Exit at once for the pairs of a collider being removed instead of queueing it, because
    // by the next Deliver its reference may no longer resolve.
    void ExitPairsOf(Collider2D& c) {
        std::vector<Pair2D> gone;
        for (size_t i = 0; i < pairs_.size();) {
            if (pairs_[i].a == c.serial() || pairs_[i].b == c.serial()) {
                gone.push_back(pairs_[i]);
                // Erasing in place keeps pairs_ sorted. The index stays, as the next pair has
                // moved into this slot.
                pairs_.erase(pairs_.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        // Sent after the loop over pairs_, since callbacks may remove further colliders and change
        // that list.
        for (Pair2D& p : gone) {
            // The departing collider is used directly, so this does not depend on its reference
            // still resolving.
            Collider2D* a = p.a == c.serial() ? &c : p.ca.Get();
            Collider2D* b = p.b == c.serial() ? &c : p.cb.Get();
            if (!a || !b) continue;
            Send(Kind2D::Exit, *a, *b);
            Send(Kind2D::Exit, *b, *a);
        }
    }

    b2World world_;
    std::unordered_map<Collider2D*, std::unique_ptr<Collider2DProxy>> colliders_;
    std::unordered_map<Rigidbody2D*, std::unique_ptr<Body2DProxy>> bodies_;
    // Overlapping pairs as of the last step, less those of removed colliders; kept sorted and
    // without duplicates.
    std::vector<Pair2D> pairs_;
    // Events in the order they are to be sent. Several steps may add to it before one Deliver
    // empties it.
    std::vector<std::pair<Kind2D, Pair2D>> pending_;
    // Set when Box2D objects no longer match the components. It starts true so that the first step
    // or query builds them.
    bool dirty_ = true;
};

// Created on first use, with its gravity taken from the x and y of the world's settings at that
// moment.
Backend2D& BulletWorld::backend2D() {
    if (!backend2D_) backend2D_ = std::make_unique<Box2DWorld>(Vector2{settings.gravity.x, settings.gravity.y});
    return *backend2D_;
}

} // namespace detail

using detail::Box2DWorld;

namespace {
// Gives colliders their creation order, which decides the order of query results. Being atomic, it
// hands out distinct numbers even across threads.
std::atomic<uint64_t> nextSerial2D{1};
}

Collider2D::Collider2D() : serial_(nextSerial2D++) {}
// Covers a collider destroyed while still registered. After a normal disable proxy_ is already
// null and nothing happens.
Collider2D::~Collider2D() {
    if (proxy_) proxy_->owner->Remove(*this);
}
void Collider2D::OnEnable() {
    // Registered fields point straight at the members, so a value can arrive without passing
    // through the setters; it is checked before Box2D sees it.
    if (!std::isfinite(offset_.x + offset_.y)) {
        Log::Warning("Physics2D: ", gameObject().name(), ": an offset that is not a number was refused");
        offset_ = Vector2::zero();
    }
    Validate();
    Box2DWorld::Of(World::Current()).Add(*this);
}
void Collider2D::OnDisable() {
    if (proxy_) proxy_->owner->Remove(*this);
}
// Without a proxy there is nothing to update, since enabling the collider will mark the world
// dirty itself.
void Collider2D::Changed() {
    if (proxy_) proxy_->owner->MarkDirty();
}
void Collider2D::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    Changed();
}
void Collider2D::SetOffset(Vector2 offset) {
    if (!std::isfinite(offset.x + offset.y)) {
        Log::Warning("Physics2D: ", gameObject().name(), ": an offset that is not a number was refused");
        return;
    }
    offset_ = offset;
    Changed();
}
Rigidbody2D* Collider2D::attachedRigidbody() const { return GetComponentInParent<Rigidbody2D>(true); }

void BoxCollider2D::SetSize(Vector2 size) {
    if (!(std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0)) {
        Log::Warning("Physics2D: ", gameObject().name(), ": a box size of (", size.x, ", ", size.y, ") was refused");
        return;
    }
    size_ = size;
    Changed();
}
// Repairs a size that did not come through SetSize by falling back to one by one.
void BoxCollider2D::Validate() {
    if (std::isfinite(size_.x) && std::isfinite(size_.y) && size_.x > 0 && size_.y > 0) return;
    Log::Warning("Physics2D: ", gameObject().name(), ": a box size of (", size_.x, ", ", size_.y, ") was refused");
    size_ = Vector2::one();
}
bool BoxCollider2D::OverlapPoint(Vector2 point) const {
    // The point is given the collider's own z before going into local space. That space has the
    // scale removed, so the unscaled size applies: at scale 2 and size 1, a point 0.9 from the
    // centre becomes 0.45 and is inside. Edges count as inside.
    const Vector3 local = transform().InverseTransformPoint(ToVector3(point) + Vector3{0, 0, transform().position().z});
    return std::fabs(local.x - offset_.x) <= size_.x * 0.5f && std::fabs(local.y - offset_.y) <= size_.y * 0.5f;
}

void CircleCollider2D::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0) {
        Log::Warning("Physics2D: ", gameObject().name(), ": a circle radius of ", radius, " was refused");
        return;
    }
    radius_ = radius;
    Changed();
}
void CircleCollider2D::Validate() {
    if (std::isfinite(radius_) && radius_ > 0) return;
    Log::Warning("Physics2D: ", gameObject().name(), ": a circle radius of ", radius_, " was refused");
    radius_ = 0.5f;
}
// Works in world space with the larger axis scale, the same rule Rebuild uses for the fixture's
// radius.
bool CircleCollider2D::OverlapPoint(Vector2 point) const {
    const Vector3 c = transform().TransformPoint(ToVector3(offset_));
    const Vector3 s = transform().lossyScale();
    const float r = radius_ * std::max(std::fabs(s.x), std::fabs(s.y));
    return Vector2::Distance({c.x, c.y}, point) <= r;
}

Rigidbody2D::~Rigidbody2D() {
    if (proxy_) proxy_->owner->Remove(*this);
}
void Rigidbody2D::OnEnable() { Box2DWorld::Of(World::Current()).Add(*this); }
void Rigidbody2D::OnDisable() {
    if (proxy_) proxy_->owner->Remove(*this);
}
// Changes type through a full rebuild, which carries the linear velocity over.
void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    if (proxy_) proxy_->owner->MarkDirty();
}
Vector2 Rigidbody2D::velocity() const { return proxy_ ? proxy_->owner->VelocityOf(*this) : velocity_; }
void Rigidbody2D::SetVelocity(Vector2 v) {
    if (!std::isfinite(v.x + v.y)) {
        Log::Warning("Physics2D: ", gameObject().name(), ": a velocity that is not a number was refused");
        return;
    }
    // Stored even when a body exists, so the value also holds for a body not built yet.
    velocity_ = v;
    if (proxy_) proxy_->owner->SetVelocity(*this, v);
}
void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) return;
    gravityScale_ = scale;
    // Applied to the live body directly, with no rebuild; a body built later reads the stored
    // value.
    if (proxy_ && proxy_->body) proxy_->body->SetGravityScale(scale);
}
void Rigidbody2D::SetDrag(float drag) {
    // Negative drag would speed the body up, so it is ignored, as are values that are not finite.
    if (!std::isfinite(drag) || drag < 0) return;
    drag_ = drag;
    if (proxy_ && proxy_->body) proxy_->body->SetLinearDamping(drag);
}
void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (proxy_ && proxy_->body) proxy_->body->SetFixedRotation(freeze);
}
Vector2 Rigidbody2D::position() const { return ToVector2(transform().position()); }
// Places the body by writing its transform, with z kept. Box2D learns of it at the next step or
// query, and the body does not sweep through what lies between.
void Rigidbody2D::MovePosition(Vector2 p) {
    if (!std::isfinite(p.x + p.y)) {
        Log::Warning("Physics2D: ", gameObject().name(), ": a position that is not a number was refused");
        return;
    }
    transform().SetPosition({p.x, p.y, transform().position().z});
}

Vector2 Physics2D::gravity() { return Box2DWorld::Of(World::Current()).gravity(); }
void Physics2D::SetGravity(Vector2 g) {
    if (std::isfinite(g.x + g.y)) Box2DWorld::Of(World::Current()).SetGravity(g);
}
Collider2D* Physics2D::OverlapPoint(Vector2 point, uint32_t layerMask) {
    return Box2DWorld::Of(World::Current()).OverlapPoint(point, layerMask);
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 center, float radius, uint32_t layerMask,
                                                     bool includeTriggers) {
    // Overlap treats a radius of zero or less as a request for a box, so such circles must be
    // turned away here.
    if (!std::isfinite(center.x + center.y + radius) || radius <= 0) return {};
    return Box2DWorld::Of(World::Current()).Overlap(center, radius, {}, layerMask, includeTriggers);
}
std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 center, Vector2 size, uint32_t layerMask,
                                                  bool includeTriggers) {
    if (!std::isfinite(center.x + center.y + size.x + size.y) || size.x <= 0 || size.y <= 0) return {};
    // The radius of 0 selects the box shape.
    return Box2DWorld::Of(World::Current()).Overlap(center, 0, size, layerMask, includeTriggers);
}
void Physics2D::OverlapCircleEach(const std::vector<Vector2>& centers, float radius, uint32_t layerMask,
                                  std::vector<uint8_t>& overlaps, bool includeTriggers) {
    if (!std::isfinite(radius) || radius <= 0) {
        // The result still gets one entry per centre, so callers can index it without a special
        // case.
        overlaps.assign(centers.size(), 0);
        return;
    }
    Box2DWorld::Of(World::Current()).OverlapEach(centers, radius, layerMask, includeTriggers, overlaps);
}
Collider2D* Physics2D::OverlapCircle(Vector2 center, float radius, uint32_t layerMask, bool includeTriggers) {
    // Gathers the full sorted list and takes its first entry, the earliest created collider.
    auto all = OverlapCircleAll(center, radius, layerMask, includeTriggers);
    return all.empty() ? nullptr : all.front();
}
Collider2D* Physics2D::OverlapBox(Vector2 center, Vector2 size, uint32_t layerMask, bool includeTriggers) {
    auto all = OverlapBoxAll(center, size, layerMask, includeTriggers);
    return all.empty() ? nullptr : all.front();
}

// A friend of the component classes, so the registrations below can reach their private members
// through it.
struct Physics2DFields {
    static constexpr auto isTrigger = &Collider2D::isTrigger_;
    static constexpr auto offset = &Collider2D::offset_;
    static constexpr auto size = &BoxCollider2D::size_;
    static constexpr auto radius = &CircleCollider2D::radius_;
    static constexpr auto bodyType = &Rigidbody2D::bodyType_;
    static constexpr auto gravityScale = &Rigidbody2D::gravityScale_;
    static constexpr auto drag = &Rigidbody2D::drag_;
    static constexpr auto freezeRotation = &Rigidbody2D::freezeRotation_;
};

NH_REGISTER_ENUM(RigidbodyType2D, {"Dynamic", RigidbodyType2D::Dynamic}, {"Kinematic", RigidbodyType2D::Kinematic},
                 {"Static", RigidbodyType2D::Static});
NH_REGISTER(Collider2D, "Collider2D")
    .Field("isTrigger", Physics2DFields::isTrigger)
    .Field("offset", Physics2DFields::offset);
NH_REGISTER(BoxCollider2D, "BoxCollider2D").Base<Collider2D>().Field("size", Physics2DFields::size);
NH_REGISTER(CircleCollider2D, "CircleCollider2D").Base<Collider2D>().Field("radius", Physics2DFields::radius);
// Velocity is not registered; it is run-time state, unlike these settings.
NH_REGISTER(Rigidbody2D, "Rigidbody2D")
    .Field("bodyType", Physics2DFields::bodyType)
    .Field("gravityScale", Physics2DFields::gravityScale)
    .Field("drag", Physics2DFields::drag)
    .Field("freezeRotation", Physics2DFields::freezeRotation);

} // namespace nh
