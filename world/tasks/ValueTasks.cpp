/*
 * Holds small tasks that scale a vector, stop a graph and reset carried resources, plus a family
 * of load tasks that only warn and fail. The family is registered by two templates: one for types
 * with a value parameter, one that walks a table of names for types without. Registered names are
 * built by adding a suffix to a common stem, so changing a suffix changes the name graphs must
 * use.
 */
#include "world/tasks/ValueTasks.h"

#include <iterator>
#include <utility>

#include "engine/base/Color.h"
#include "engine/base/Log.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/graph/TaskRegistry.h"
#include "interactables/PickLock.h"
#include "interactables/decl/BulletReserve.h"
#include "interactables/decl/LockpickItem.h"

namespace GraphTasks {

void VectorMultiplyByFloat::OnExecute() {
    // The result becomes the next run's input, so repeated runs compound: (1, 2, 3) with a factor
    // of 2 gives (2, 4, 6), then (4, 8, 12).
    Vector.Set(Vector.value() * Float.value());
    EndAction(true);
}

void StopFSM::OnExecute() {
    // Ended first: stopping this task's own graph interrupts whatever is still running, and this task
    // has already succeeded.
    EndAction(true);
    agent()->StopGraph();
}

// The values written are static members, so the reset needs no lock, pickup or agent in the scene.
void ResetBulletsPaperclips::OnExecute() {
    ::LockpickItem::lockpickCount = 0;
    BulletReserve::Bullets = 0;
    OrsolinClone::PickLock::savedLockpickHealth = OrsolinClone::PickLock::FullHealth;
    EndAction(true);
}

// Every instance of the family inherits this body. It sits in the non-template base, where
// `loadedData` and `Default` are out of reach, so both stay as they were.
void LoadStoredValueTempBase::OnExecute() {
    nh::Log::Warning(Warning);
    EndAction(false);
}

namespace {

template <class T>
void DeclareLoadStoredValueTemp(const char* suffix) {
    using Task = LoadStoredValueTemp<T>;
    using Text = nh::Param<std::string> Task::*;
    // `key` and `path` are declared in the base, so a pointer to them has the base's member type;
    // the casts turn it into one of `Task`. `loadedData` and `Default` belong to `Task` itself and
    // need no cast.
    nh::TaskRegistry::Action<Task>(std::string("LoadStoredValueTemp") + suffix)
        .Param("key", static_cast<Text>(&Task::key))
        .Param("path", static_cast<Text>(&Task::path))
        .Param("loadedData", &Task::loadedData)
        .Param("Default", &Task::Default);
}

// An entry's position is the template index of its class: "Bounds" at 0 is
// LoadStoredValueTempKeyOnly<0>, registered as "LoadStoredValueTempBounds".
constexpr const char* KeyOnlyTypes[] = {"Bounds", "ContactPoint", "ContactPoint2D", "RoutineHandle", "CurveKey",
                                        "Ray",    "RaycastHit",   "RaycastHit2D",   "Rect",          "ReloadMechanic",
                                        "Vector4"};

// Expands to one call for each index, in order. The lambda, called on the spot, gives each index a
// scope for its own `Task` and `Text` aliases, which a bare fold expression could not declare.
template <int... Index>
void DeclareKeyOnly(std::integer_sequence<int, Index...>) {
    (
        [] {
            using Task = LoadStoredValueTempKeyOnly<Index>;
            using Text = nh::Param<std::string> Task::*;
            nh::TaskRegistry::Action<Task>(std::string("LoadStoredValueTemp") + KeyOnlyTypes[Index])
                .Param("key", static_cast<Text>(&Task::key))
                .Param("path", static_cast<Text>(&Task::path));
        }(),
        ...);
}

} // namespace

NH_REGISTER_TASKS(ValueTasks) {
    using nh::TaskRegistry;
    TaskRegistry::Action<VectorMultiplyByFloat>("VectorMultiplyByFloat")
        .Param("Vector", &VectorMultiplyByFloat::Vector)
        .Param("Float", &VectorMultiplyByFloat::Float);
    TaskRegistry::Action<StopFSM>("StopFSM");
    TaskRegistry::Action<ResetBulletsPaperclips>("ResetBulletsPaperclips");

    // Graph numbers are ints and floats, so the long and double instances carry those.
    DeclareLoadStoredValueTemp<bool>("Bool");
    DeclareLoadStoredValueTemp<nh::Color>("Color");
    // The same C++ class as "Float" below, just as "Int" and "Long" share one; only the suffix
    // tells their registrations apart.
    DeclareLoadStoredValueTemp<float>("Double");
    DeclareLoadStoredValueTemp<int>("Int");
    DeclareLoadStoredValueTemp<nh::EnumValue>("Enum");
    DeclareLoadStoredValueTemp<int>("Long");
    DeclareLoadStoredValueTemp<nh::LayerMaskBits>("LayerMask");
    DeclareLoadStoredValueTemp<nh::Ref<nh::GameObject>>("Object");
    DeclareLoadStoredValueTemp<nh::Quaternion>("Quaternion");
    DeclareLoadStoredValueTemp<float>("Float");
    DeclareLoadStoredValueTemp<nh::Vector2>("Vector2");
    DeclareLoadStoredValueTemp<nh::Vector3>("Vector3");
    // The sequence is sized from the table, here 0 to 10 for eleven names, so a name added there
    // is registered with no change here.
    DeclareKeyOnly(std::make_integer_sequence<int, static_cast<int>(std::size(KeyOnlyTypes))>());
}

} // namespace GraphTasks
