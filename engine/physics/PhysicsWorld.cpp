#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Backend2D.h"
#include "engine/physics/internal/BulletWorld.h"
#include "engine/time/Time.h"

namespace nh {

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<detail::BulletWorld>(world)) {
    world.AddHook(FramePhase::PhysicsSimulate, [this] { Simulate(Time::fixedDeltaTime()); });
    world.AddHook(FramePhase::PhysicsCallbacks, [this] { DeliverCallbacks(); });
}
PhysicsWorld::~PhysicsWorld() = default;
const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }
void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) { impl_->ApplySettings(settings); }
void PhysicsWorld::Simulate(float deltaSeconds) { impl_->Simulate(deltaSeconds); }
void PhysicsWorld::DeliverCallbacks() { impl_->Deliver(); }
void PhysicsWorld::SyncTransforms() { impl_->SyncTransforms(); }

namespace detail {

namespace {

struct PairFilter : btOverlapFilterCallback {
    const PhysicsSettings* settings;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        // Triggers are found by their own overlap pass; contacts need a simulated body on one side.
        if (a->trigger || b->trigger) return false;
        const bool aDynamic = a->body && !a->body->rigidbody->isKinematic();
        const bool bDynamic = b->body && !b->body->rigidbody->isKinematic();
        if (!aDynamic && !bDynamic) return false;
        if (a->group && a->group == b->group) return false;
        return settings->LayersCollide(a->layer, b->layer);
    }
};

} // namespace

Vector3 AbsScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Vector3 CenterOf(const Collider& c) {
    switch (c.shape()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    case ColliderShape::Mesh: return Vector3::zero();
    }
    return Vector3::zero();
}

BulletWorld::BulletWorld(World& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    auto filter = std::make_unique<PairFilter>();
    filter->settings = &settings;
    filter_ = std::move(filter);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    ApplySettings(settings);
}

BulletWorld::~BulletWorld() {
    for (auto& [joint, jp] : joints_) {
        DestroyJoint(*jp);
        joint->proxy_ = nullptr;
    }
    for (auto& [rb, bp] : bodies_) {
        RemoveBodyFromWorld(*bp);
        rb->proxy_ = nullptr;
    }
    for (auto& [c, p] : colliders_) {
        DetachCollider(*p);
        c->proxy_ = nullptr;
    }
    backend2D_.reset();
}

BulletWorld& BulletWorld::Of(World& world) { return *PhysicsWorld::Of(world).impl_; }

void BulletWorld::ApplySettings(const PhysicsSettings& s) {
    settings = s;
    if (settings.solverIterations < 1) settings.solverIterations = 1;
    dynamics_->setGravity(ToBt(settings.gravity));
    dynamics_->getSolverInfo().m_numIterations = settings.solverIterations;
    for (auto& [rb, bp] : bodies_)
        if (bp->inWorld) ApplyBodyFlags(*bp);
    if (!settings.layerNames.empty()) LayerMask::SetNames(settings.layerNames);
    structureDirty_ = true; // the layer matrix decides which pairs exist
}

void BulletWorld::AddCollider(Collider& c) {
    auto& slot = colliders_[&c];
    if (!slot) {
        slot = std::make_unique<ColliderProxy>();
        slot->collider = &c;
        slot->owner = this;
        slot->tag.collider = slot.get();
    }
    c.proxy_ = slot.get();
    structureDirty_ = true;
}

void BulletWorld::RemoveCollider(Collider& c) {
    ExitPairsOf(c);
    auto found = colliders_.find(&c);
    if (found == colliders_.end()) return;
    ColliderProxy& p = *found->second;
    DetachCollider(p);
    if (p.body) {
        auto& kids = p.body->children;
        kids.erase(std::remove(kids.begin(), kids.end(), &p), kids.end());
    }
    orderedColliders_.erase(std::remove(orderedColliders_.begin(), orderedColliders_.end(), &p),
                            orderedColliders_.end());
    colliders_.erase(found);
    c.proxy_ = nullptr;
    structureDirty_ = true;
}

void BulletWorld::AddBody(Rigidbody& rb) {
    auto& slot = bodies_[&rb];
    if (!slot) {
        slot = std::make_unique<BodyProxy>();
        slot->rigidbody = &rb;
        slot->owner = this;
        slot->tag.body = slot.get();
        slot->compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, slot->compound.get());
        slot->body = std::make_unique<btRigidBody>(info);
        slot->body->setUserPointer(&slot->tag);
        slot->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
        slot->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
        Transform& t = rb.transform();
        slot->body->setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.position())));
        slot->body->setInterpolationWorldTransform(slot->body->getWorldTransform());
        slot->seenPose = t.poseVersion();
    }
    rb.proxy_ = slot.get();
    structureDirty_ = true;
}

void BulletWorld::RemoveBody(Rigidbody& rb) {
    auto found = bodies_.find(&rb);
    if (found == bodies_.end()) return;
    BodyProxy& bp = *found->second;
    rb.pendingVelocity_ = FromBt(bp.body->getLinearVelocity());
    rb.pendingAngularVelocity_ = FromBt(bp.body->getAngularVelocity());
    for (auto& [joint, jp] : joints_)
        if (jp->a == &bp || jp->b == &bp) DestroyJoint(*jp);
    RemoveBodyFromWorld(bp);
    for (ColliderProxy* child : bp.children) {
        child->body = nullptr;
        child->child = -1;
    }
    for (auto& [c, p] : colliders_)
        if (p->body == &bp) p->body = nullptr;
    bodies_.erase(found);
    rb.proxy_ = nullptr;
    structureDirty_ = true;
}

void BulletWorld::AddJoint(Joint& j) {
    auto& slot = joints_[&j];
    if (!slot) {
        slot = std::make_unique<JointProxy>();
        slot->joint = &j;
        slot->owner = this;
    }
    j.proxy_ = slot.get();
}

void BulletWorld::RemoveJoint(Joint& j) {
    auto found = joints_.find(&j);
    if (found == joints_.end()) return;
    DestroyJoint(*found->second);
    joints_.erase(found);
    j.proxy_ = nullptr;
}

void BulletWorld::BodyFlagsChanged(Rigidbody& rb) {
    auto found = bodies_.find(&rb);
    if (found == bodies_.end()) return;
    if (found->second->inWorld) ApplyBodyFlags(*found->second);
}

bool BulletWorld::IsMoving(const Collider& c) const {
    if (c.attachedRigidbody()) return true;
    return c.GetComponentInParent<CharacterController>() != nullptr;
}

uint64_t BulletWorld::GroupOf(const Collider& c) const {
    if (Rigidbody* rb = c.attachedRigidbody()) return rb->instanceId();
    if (auto* cc = c.GetComponentInParent<CharacterController>()) return cc->instanceId();
    return 0;
}

void BulletWorld::BuildShape(ColliderProxy& p) {
    Collider& c = *p.collider;
    const Vector3 s = AbsScale(c.transform());
    std::unique_ptr<btCollisionShape> shape;
    switch (c.shape()) {
    case ColliderShape::Box: {
        Vector3 half = Vector3::Scale(static_cast<BoxCollider&>(c).size(), s) * 0.5f;
        shape = std::make_unique<btBoxShape>(ToBt(half));
        break;
    }
    case ColliderShape::Sphere: {
        float r = static_cast<SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
        shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        float r = cap.radius() * std::max(s.x, s.z);
        float h = cap.height() * s.y;
        shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        break;
    }
    case ColliderShape::Mesh: {
        auto& mesh = static_cast<MeshCollider&>(c);
        if (mesh.triangles().size() < 3 || mesh.vertices().empty()) {
            shape = std::make_unique<btEmptyShape>();
            p.meshArrays.reset();
            break;
        }
        btIndexedMesh part;
        part.m_numTriangles = int(mesh.triangles().size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.triangles().data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = int(mesh.vertices().size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices().data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        p.meshArrays = std::make_unique<btTriangleIndexVertexArray>();
        p.meshArrays->addIndexedMesh(part, PHY_INTEGER);
        auto tri = std::make_unique<btBvhTriangleMeshShape>(p.meshArrays.get(), true);
        tri->setLocalScaling(ToBt(s));
        shape = std::move(tri);
        break;
    }
    }
    p.shape = std::move(shape);
    p.seenShape = c.shapeVersion();
    p.seenScale = s;
}

btTransform BulletWorld::ColliderWorldPose(const Collider& c) const {
    const Transform& t = c.transform();
    const Quaternion rot = t.rotation();
    const Vector3 offset = rot * Vector3::Scale(CenterOf(c), t.lossyScale());
    return btTransform(ToBt(rot), ToBt(t.position() + offset));
}

void BulletWorld::PlaceStandalone(ColliderProxy& p) {
    p.object->setWorldTransform(ColliderWorldPose(*p.collider));
    p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
    p.seenPose = p.collider->transform().poseVersion();
    if (p.inWorld) dynamics_->updateSingleAabb(p.object.get());
}

void BulletWorld::DetachCollider(ColliderProxy& p) {
    if (p.object && p.inWorld) dynamics_->removeCollisionObject(p.object.get());
    p.inWorld = false;
}

void BulletWorld::RemoveBodyFromWorld(BodyProxy& b) {
    if (b.inWorld) dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void BulletWorld::AddBodyToWorld(BodyProxy& b) {
    if (b.inWorld) return;
    dynamics_->addRigidBody(b.body.get(), -1, ProxyBody);
    b.inWorld = true;
}

void BulletWorld::RebuildCompound(BodyProxy& b) {
    auto fresh = std::make_unique<btCompoundShape>();
    const Transform& t = b.rigidbody->transform();
    btTransform bodyPose(ToBt(t.rotation()), ToBt(t.position()));
    btTransform inv = bodyPose.inverse();
    for (ColliderProxy* child : b.children) {
        fresh->addChildShape(inv * ColliderWorldPose(*child->collider), child->shape.get());
        child->seenPose = child->collider->transform().poseVersion();
    }
    b.body->setCollisionShape(fresh.get());
    b.compound = std::move(fresh);
}

void BulletWorld::ApplyBodyFlags(BodyProxy& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    const bool wasIn = b.inWorld;
    RemoveBodyFromWorld(b);
    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic()) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(rb.mass(), inertia);
        else
            inertia = btVector3(0.1f, 0.1f, 0.1f) * rb.mass();
        body.setMassProps(rb.mass(), inertia);
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    body.setDamping(0, 0); // drag is applied the way game code expects, in Simulate
    const float speed = std::sqrt(2 * std::max(0.0f, rb.sleepThreshold()));
    body.setSleepingThresholds(speed, speed);
    btVector3 angular(1, 1, 1), linear(1, 1, 1);
    auto c = rb.constraints();
    if (Has(c, RigidbodyConstraints::FreezeRotationX)) angular.setX(0);
    if (Has(c, RigidbodyConstraints::FreezeRotationY)) angular.setY(0);
    if (Has(c, RigidbodyConstraints::FreezeRotationZ)) angular.setZ(0);
    if (rb.zeroInertia_) angular = btVector3(0, 0, 0);
    if (Has(c, RigidbodyConstraints::FreezePositionX)) linear.setX(0);
    if (Has(c, RigidbodyConstraints::FreezePositionY)) linear.setY(0);
    if (Has(c, RigidbodyConstraints::FreezePositionZ)) linear.setZ(0);
    body.setAngularFactor(angular);
    body.setLinearFactor(linear);
    if (rb.zeroInertia_) body.setAngularVelocity(btVector3(0, 0, 0));
    if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && b.compound->getNumChildShapes() > 0) {
        btVector3 center;
        btScalar radius;
        b.compound->getBoundingSphere(center, radius);
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        body.setCcdMotionThreshold(0);
    }
    b.tag.layer = rb.gameObject().layer();
    b.tag.group = rb.instanceId();
    b.tag.moving = true;
    if (wasIn || true) AddBodyToWorld(b);
    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics_->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

void BulletWorld::RebuildStructure() {
    structureDirty_ = false;
    for (auto& [rb, bp] : bodies_) {
        RemoveBodyFromWorld(*bp);
        bp->children.clear();
    }
    orderedColliders_.clear();
    for (auto& [c, p] : colliders_) {
        DetachCollider(*p);
        orderedColliders_.push_back(p.get());
    }
    std::sort(orderedColliders_.begin(), orderedColliders_.end(), [](const ColliderProxy* a, const ColliderProxy* b) {
        return a->collider->serial() < b->collider->serial();
    });
    characters_.clear();
    for (ColliderProxy* p : orderedColliders_) {
        Collider& c = *p->collider;
        if (auto* cc = dynamic_cast<CharacterController*>(&c)) characters_.push_back(cc);
        if (!p->shape || p->seenShape != c.shapeVersion() || !(p->seenScale == AbsScale(c.transform()))) BuildShape(*p);
        Rigidbody* rb = c.attachedRigidbody();
        auto found = rb ? bodies_.find(rb) : bodies_.end();
        BodyProxy* bp = found != bodies_.end() ? found->second.get() : nullptr;
        const bool isCharacter = dynamic_cast<CharacterController*>(&c) != nullptr;
        p->tag.layer = c.gameObject().layer();
        p->tag.trigger = c.isTrigger();
        p->tag.moving = IsMoving(c);
        p->tag.group = GroupOf(c);
        p->body = bp;
        p->child = -1;
        if (bp && !c.isTrigger() && c.shape() != ColliderShape::Mesh && !isCharacter) {
            p->child = int(bp->children.size());
            bp->children.push_back(p);
            continue;
        }
        if (!p->object) {
            p->object = std::make_unique<btCollisionObject>();
            p->object->setUserPointer(&p->tag);
        }
        p->object->setCollisionShape(p->shape.get());
        int flags = 0;
        if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= p->tag.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        p->object->setCollisionFlags(flags);
        if (p->tag.moving) p->object->forceActivationState(DISABLE_DEACTIVATION);
        PlaceStandalone(*p);
        dynamics_->addCollisionObject(p->object.get(), int(LayerMask::Bit(p->tag.layer)),
                                      c.isTrigger() ? ProxyTrigger : ProxySolid);
        p->inWorld = true;
    }
    for (auto& [rb, bp] : bodies_) {
        RebuildCompound(*bp);
        ApplyBodyFlags(*bp);
    }
}

void BulletWorld::SyncPoses(float dt) {
    for (auto& [rb, bp] : bodies_) {
        BodyProxy& b = *bp;
        Transform& t = rb->transform();
        for (ColliderProxy* child : b.children) {
            Collider& c = *child->collider;
            if (child->seenShape != c.shapeVersion() || !(child->seenScale == AbsScale(c.transform())) ||
                child->tag.layer != c.gameObject().layer())
                structureDirty_ = true;
        }
        if (t.poseVersion() != b.seenPose) {
            const Vector3 pos = t.position();
            const Quaternion rot = t.rotation();
            b.seenPose = t.poseVersion();
            btTransform pose(ToBt(rot), ToBt(pos));
            if (!Finite(pos)) {
                Log::Warning("Physics: ", rb->gameObject().name(),
                             " was moved to a position that is not a number; its body stays where it was");
                continue;
            }
            b.body->setWorldTransform(pose);
            if (!rb->isKinematic()) {
                // Game code moved the body: a teleport, not a sweep.
                b.body->setInterpolationWorldTransform(pose);
                b.body->activate(true);
            }
            if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
        }
        // Children moved relative to the body (animated parts, a changed centre).
        bool rebuilt = false;
        for (ColliderProxy* child : b.children) {
            if (child->collider->transform().poseVersion() == child->seenPose) continue;
            if (&child->collider->transform() == &t) {
                child->seenPose = t.poseVersion();
                continue;
            }
            if (!rebuilt) {
                btTransform inv = b.body->getWorldTransform().inverse();
                for (int i = 0; i < int(b.children.size()) && i < b.compound->getNumChildShapes(); ++i)
                    b.compound->updateChildTransform(i, inv * ColliderWorldPose(*b.children[size_t(i)]->collider),
                                                     false);
                b.compound->recalculateLocalAabb();
                for (ColliderProxy* k : b.children) k->seenPose = k->collider->transform().poseVersion();
                rebuilt = true;
            }
        }
    }
    for (ColliderProxy* p : orderedColliders_) {
        if (!p->object || !p->inWorld) continue;
        Collider& c = *p->collider;
        if (p->seenShape != c.shapeVersion() || !(p->seenScale == AbsScale(c.transform())) ||
            p->tag.layer != c.gameObject().layer() || p->tag.trigger != c.isTrigger()) {
            structureDirty_ = true;
            continue;
        }
        if (c.transform().poseVersion() != p->seenPose) {
            const Vector3 pos = c.transform().position();
            if (!Finite(pos)) {
                p->seenPose = c.transform().poseVersion();
                Log::Warning("Physics: ", c.gameObject().name(),
                             " was moved to a position that is not a number; its collider stays where it was");
                continue;
            }
            PlaceStandalone(*p);
        }
    }
    (void)dt;
}

void BulletWorld::SyncTransforms() {
    if (structureDirty_) RebuildStructure();
    SyncPoses(0);
    if (structureDirty_) {
        RebuildStructure();
        SyncPoses(0);
    }
    const Clocks& c = world_.clocks();
    syncStamp_ = (c.frameCount << 20) ^ c.fixedStepCount;
}

void BulletWorld::SyncIfStale() {
    const Clocks& c = world_.clocks();
    const uint64_t stamp = (c.frameCount << 20) ^ c.fixedStepCount;
    if (structureDirty_ || stamp != syncStamp_) SyncTransforms();
}

void BulletWorld::WriteBack() {
    for (auto& [rb, bp] : bodies_) {
        BodyProxy& b = *bp;
        if (!b.inWorld || rb->isKinematic()) continue;
        btRigidBody& body = *b.body;
        if (body.getActivationState() == ISLAND_SLEEPING) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        const btTransform& x = body.getWorldTransform();
        Transform& t = rb->transform();
        const Vector3 pos = FromBt(x.getOrigin());
        const Quaternion rot = FromBt(x.getRotation()).normalized();
        if (!(t.position().Equals(pos)) || !(t.rotation().Equals(rot))) t.SetPositionAndRotation(pos, rot);
        (void)t.position();
        b.seenPose = t.poseVersion();
    }
}

void BulletWorld::Simulate(float dt) {
    if (dt <= 0) return;
    for (const Ref<CharacterController>& cc : characters_)
        if (CharacterController* alive = cc.Get()) alive->FollowGround();
    if (structureDirty_) RebuildStructure();
    SyncPoses(dt);
    if (structureDirty_) {
        RebuildStructure();
        SyncPoses(dt);
    }
    BuildJoints();
    for (auto& [rb, bp] : bodies_) {
        if (!bp->inWorld || rb->isKinematic()) continue;
        btRigidBody& body = *bp->body;
        if (!body.isActive()) continue;
        body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + dt * rb->drag())));
        body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + dt * rb->angularDrag())));
    }
    ApplyJointForces(dt);
    std::unordered_map<const btRigidBody*, btVector3> before;
    for (auto& [rb, bp] : bodies_) before[bp->body.get()] = bp->body->getLinearVelocity();
    dynamics_->stepSimulation(dt, 0, dt);
    WriteBack();
    SyncPoses(dt);
    // Game code moves things after the step (the per-frame callbacks): the next query syncs again.
    syncStamp_ = ~0ull;

    std::vector<ContactPair> triggers, collisions;
    FindTriggerPairs(triggers);
    FindCollisionPairs(collisions);
    for (ContactPair& pair : collisions) {
        // Impact speed is what callers care about, so take the velocities from before the solve.
        auto velocityOf = [&](Collider* col) {
            Rigidbody* rb = col ? col->attachedRigidbody() : nullptr;
            if (!rb || !rb->proxy_) return Vector3::zero();
            auto found = before.find(rb->proxy_->body.get());
            return found != before.end() ? FromBt(found->second) : Vector3::zero();
        };
        const Vector3 rel = velocityOf(pair.a.Get()) - velocityOf(pair.b.Get());
        pair.forA.relativeVelocity = rel;
        pair.forB.relativeVelocity = -rel;
    }
    Diff(triggerPairs_, triggers, true);
    Diff(collisionPairs_, collisions, false);
    if (backend2D_) backend2D_->Step(dt);
}

Collider* BulletWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    const ObjectTag* t = TagOf(object);
    if (!t) return nullptr;
    if (t->collider) return t->collider->collider;
    if (!t->body || t->body->children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= int(t->body->children.size())) return t->body->children.front()->collider;
    return t->body->children[size_t(childIndex)]->collider;
}

btRigidBody* BulletWorld::BodyOf(const Rigidbody& rb) const { return rb.proxy_ ? rb.proxy_->body.get() : nullptr; }

void BulletWorld::CharacterMoved(CharacterController& cc) {
    if (!cc.proxy_ || !cc.proxy_->object || !cc.proxy_->inWorld) return;
    PlaceStandalone(*cc.proxy_);
}

Vector3 BulletWorld::BodyVelocityAt(const Collider* c, Vector3 point) const {
    Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
    if (!rb || !rb->proxy_) return Vector3::zero();
    btRigidBody& body = *rb->proxy_->body;
    return FromBt(body.getVelocityInLocalPoint(ToBt(point) - body.getCenterOfMassPosition()));
}

} // namespace detail
} // namespace nh
