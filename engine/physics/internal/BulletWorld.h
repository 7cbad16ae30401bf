#pragma once

// Bullet-side state of a physics world. Only the physics module's own sources include this.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/physics/CharacterMotion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsTypes.h"

namespace nh {
class World;
class Rigidbody;
class Joint;
class CharacterController;
class Collider2D;
class Rigidbody2D;
class ContactListener;
} // namespace nh

namespace nh::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// The pair filter replaces Bullet's group and mask test, so the proxy's group and mask carry what
// queries need without a trip to the tag: group = layer bit (all bits for bodies), mask = the kind.
// Bodies keep all bits so the continuous-detection sweep still meets solid and static objects.
constexpr int ProxyTrigger = 1;
constexpr int ProxySolid = 4;
constexpr int ProxyBody = -1;

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vector3 AbsScale(const Transform& t);
Vector3 CenterOf(const Collider& c);

struct BodyProxy;

// What a Bullet object stands for; kept in the object's user pointer.
struct ObjectTag;
inline ObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr;
}

struct ObjectTag {
    struct ColliderProxy* collider = nullptr; // standalone objects
    BodyProxy* body = nullptr;                // rigid bodies (children found by shape index)
    int layer = 0;
    bool trigger = false;
    bool moving = false;  // under a rigid body or a character body: takes part in contacts and triggers
    uint64_t group = 0;   // colliders of one body or one character body never meet each other
    uint64_t changed = 0; // the world's change clock when the object last moved or changed shape
};

class BulletWorld;

struct ColliderProxy {
    BulletWorld* owner = nullptr;
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::unique_ptr<btCollisionObject> object; // null while part of a body's compound
    ObjectTag tag;
    BodyProxy* body = nullptr;
    int child = -1;
    Transform* transform = nullptr;
    uint64_t seenPose = 0;
    uint32_t seenShape = 0;
    Vector3 seenScale;
    bool inWorld = false;
    int queued = -1; // index in the world's list of colliders to restructure
    int placed = -1; // index in the world's list of standalone objects (still or moving)
    bool placedMoving = false;
    // The contact listeners of the collider's object and its body's object, kept until either
    // object's components change.
    std::vector<std::pair<Component*, ContactListener*>> listeners;
    size_t listenersSplit = 0; // the collider's object's first, then the body's object's
    const GameObject* listenersOf[2] = {nullptr, nullptr};
    uint32_t listenersVersion[2] = {0, 0};
    bool listenersKnown = false;
};

struct BodyProxy {
    BulletWorld* owner = nullptr;
    Rigidbody* rigidbody = nullptr;
    uint64_t made = 0; // the world's count of proxies when this one was made: an order that replays
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderProxy*> children; // compound children, by serial
    std::vector<ColliderProxy*> attached; // standalone colliders under the body (triggers, meshes)
    ObjectTag tag;
    uint64_t seenPose = 0;
    btVector3 velocityBeforeStep{0, 0, 0};
    bool inWorld = false;
    bool queued = false;
};

struct JointProxy {
    BulletWorld* owner = nullptr;
    Joint* joint = nullptr;
    uint64_t made = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
    Quaternion restRelative; // hinge: relative rotation at connection
    bool built = false;
};

struct PairKey {
    uint64_t a = 0, b = 0; // serials, a < b
    friend bool operator==(PairKey, PairKey) = default;
    friend bool operator<(PairKey x, PairKey y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
};

struct ContactPair {
    PairKey key;
    Ref<Collider> a, b;
    Collision forA, forB; // contacts only
    // Both sides rest (asleep or static): the library leaves such a contact as it was, so the pair is
    // carried over from the last step unchanged and reports no stay until something wakes.
    bool asleep = false;
    bool carried = false; // this step's list took it over (set on the last step's entry)
};

enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
struct ContactEvent {
    EventKind kind;
    PairKey key;
    Ref<Collider> a, b;
    Collision forA, forB;
};

// A pair of objects whose bounds touch and one of which is a trigger, with the collider pairs its
// last exact test found (a range of the world's trigger hits).
struct TriggerCandidate {
    const btCollisionObject* o0;
    const btCollisionObject* o1;
    uint64_t testedAt;
    uint32_t first, count;
    static bool Before(const TriggerCandidate& x, const TriggerCandidate& y) {
        return x.o0 != y.o0 ? x.o0 < y.o0 : x.o1 < y.o1;
    }
};

class Backend2D;

class BulletWorld {
public:
    explicit BulletWorld(World& world);
    ~BulletWorld();

    static BulletWorld& Of(World& world);

    PhysicsSettings settings;
    bool queriesHitTriggers = true;
    void ApplySettings(const PhysicsSettings& s);

    // Registration from the components.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    // Everything is rebuilt at the next sync (the layer matrix changed).
    void MarkStructureDirty() { structureDirty_ = true; }
    // One collider or one body is rebuilt at the next sync.
    void ColliderChanged(ColliderProxy& p) { QueueCollider(p); }
    void BodyChanged(BodyProxy& b) { QueueBody(b); }
    void BodyFlagsChanged(Rigidbody& rb);

    void Simulate(float dt);
    void Deliver();
    void SyncTransforms(); // structure and poses
    void SyncIfStale();

    // Queries.
    struct QueryFilter {
        uint32_t mask = LayerMask::DefaultRaycastLayers;
        bool hitTriggers = true;
    };
    QueryFilter Filter(uint32_t mask, QueryTriggerInteraction q) const;
    bool RayCastAll(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f, std::vector<RaycastHit>& out);
    bool RayCastFirst(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f, RaycastHit& hit);
    bool SphereCast(Vector3 from, float radius, Vector3 dir, float maxDistance, QueryFilter f, RaycastHit& hit);
    void OverlapSphere(Vector3 center, float radius, QueryFilter f, std::vector<Collider*>& out);
    // The character body's sweep: blocking (non-trigger) colliders its layer collides with, not its own.
    bool SweepCapsule(const CharacterController& cc, Vector3 position, Vector3 dir, float distance,
                      CapsuleSweepHit& hit);
    void CharacterMoved(CharacterController& cc);

    // Pairs of colliders kept apart whatever their layers say, by serial.
    void IgnorePair(Collider& a, Collider& b, bool ignore);
    bool PairIgnored(const Collider& a, const Collider& b) const;
    // Whether two library objects never meet: every collider of one ignores every collider of the other.
    bool ObjectsIgnored(const ObjectTag& a, const ObjectTag& b) const;
    void ForgetIgnoredPairs(const Collider& c);

    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    btRigidBody* BodyOf(const Rigidbody& rb) const;
    Vector3 BodyVelocityAt(const Collider* c, Vector3 point) const;
    Backend2D& backend2D();

    World& world() { return world_; }
    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; } // for measuring against the raw library

private:
    bool CastRay(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f, bool all, RaycastHit* first,
                 std::vector<RaycastHit>* every);
    bool StructurePending() const { return structureDirty_ || !queuedColliders_.empty() || !queuedBodies_.empty(); }
    void UpdateStructure();
    void Restructure(ColliderProxy& p);
    void QueueCollider(ColliderProxy& p);
    void Unqueue(ColliderProxy& p);
    void QueueBody(BodyProxy& b);
    void QueueHierarchy(const GameObject& root);
    void Place(ColliderProxy& p, bool moving);
    void Unplace(ColliderProxy& p);
    void LeaveBody(ColliderProxy& p);
    bool SyncPose(ColliderProxy& p);
    void Touch(ObjectTag& tag) { tag.changed = ++changeClock_; }
    void BuildShape(ColliderProxy& p);
    btTransform ColliderWorldPose(const Collider& c) const;
    void PlaceStandalone(ColliderProxy& p);
    void DetachCollider(ColliderProxy& p);
    void RebuildCompound(BodyProxy& b);
    void RemoveBodyFromWorld(BodyProxy& b);
    void AddBodyToWorld(BodyProxy& b);
    void ApplyBodyFlags(BodyProxy& b);
    void SyncPoses(bool movingOnly);
    void WriteBack();
    void BuildJoints();
    // Bodies and joints in the order they were made. The solver's work (which body's bounds move first, which
    // constraint is solved first, in which order spring forces add up) follows these, never the maps' order,
    // which hangs on where things happen to lie in memory: so a run replays the same in any world.
    const std::vector<std::pair<Rigidbody*, BodyProxy*>>& BodiesInOrder() const { return bodyOrder_; }
    const std::vector<std::pair<Joint*, JointProxy*>>& JointsInOrder() const { return jointOrder_; }
    void DestroyJoint(JointProxy& jp);
    void ApplyJointForces(float dt);
    void FindTriggerPairs(std::vector<ContactPair>& pairs);
    void TestTriggerPair(const btCollisionObject& trigger, const btCollisionObject& other,
                         std::vector<ContactPair>& out);
    template <class F>
    void ForEachListener(Collider& c, F&& call);
    void FindCollisionPairs(std::vector<ContactPair>& pairs);
    void Diff(std::vector<ContactPair>& previous, std::vector<ContactPair>& current, bool trigger);
    void ExitPairsOf(Collider& c);
    void DeliverEvent(const ContactEvent& e);
    bool IsMoving(const Collider& c) const;
    uint64_t GroupOf(const Collider& c) const;

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    // Still colliders live in a world of their own over the same broadphase and dispatcher: queries
    // and pairs find them as before, while the step's passes over its objects never visit them.
    std::unique_ptr<btCollisionWorld> stillWorld_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::unordered_map<Collider*, std::unique_ptr<ColliderProxy>> colliders_;
    std::unordered_map<Rigidbody*, std::unique_ptr<BodyProxy>> bodies_;
    std::unordered_map<Joint*, std::unique_ptr<JointProxy>> joints_;
    std::vector<std::pair<int, BodyProxy*>> writeOrder_; // reused by WriteBack
    std::vector<ColliderProxy*> queuedColliders_;
    std::vector<BodyProxy*> queuedBodies_;
    uint64_t proxiesMade_ = 0;
    std::vector<std::pair<Rigidbody*, BodyProxy*>> bodyOrder_;
    std::vector<std::pair<Joint*, JointProxy*>> jointOrder_;
    // Standalone objects in the Bullet world: the still ones are looked at only for a changed pose.
    struct Placed {
        const Transform* transform;
        uint64_t seenPose;
        ColliderProxy* proxy;
    };
    std::vector<Placed> still_, moving_;
    std::vector<Ref<CharacterController>> characters_; // by serial
    bool structureDirty_ = true;
    uint64_t seenLayerChanges_ = 0;
    uint64_t seenParentChanges_ = 0;
    uint64_t changeClock_ = 0;
    uint64_t syncStamp_ = ~0ull;

    std::vector<ContactPair> triggerPairs_;
    std::vector<ContactPair> collisionPairs_;
    std::vector<ContactEvent> pending_;
    // Reused from step to step so that a step allocates nothing once warm.
    std::vector<ContactPair> triggerScratch_, collisionScratch_;
    std::vector<ContactEvent> diffExits_, diffRest_, deliverScratch_;
    std::vector<TriggerCandidate> triggerCandidates_, triggerCandidatesNext_;
    std::vector<ContactPair> triggerHits_, triggerHitsNext_;
    std::vector<int> pairTestIndices_;
    std::set<PairKey> ignoredPairs_;
    std::unique_ptr<Backend2D> backend2D_;
};

} // namespace nh::detail
