/*
 * Runs the graph tasks and conditions by hand and checks both the status they return and what they
 * leave behind in materials, fog, transforms, static counters or the captured log. The fixture
 * supplies one agent object and one context; a test asks Task for a bound task, fills in its
 * parameters, then calls Tick or Check and reads the effects straight afterwards. The load-task
 * test takes its tasks from the registry instead, and the stop test also runs its task inside a
 * real state machine. Order counts within a test, since later steps often start from what earlier
 * ones left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/util/InstanceParent.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/StateMachineGraph.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/GlobalFog.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "interactables/PickLock.h"
#include "interactables/decl/BulletReserve.h"
#include "interactables/decl/LockpickItem.h"
#include "tests/support/WorldFixture.h"
#include "world/tasks/FogTasks.h"
#include "world/tasks/MaterialTasks.h"
#include "world/tasks/ParentingTasks.h"
#include "world/tasks/SmallConditions.h"
#include "world/tasks/ValueTasks.h"

namespace {

using nh::GameObject;
using nh::Status;
using nh::Value;
using nh::Vector3;

// A director object with a graph owner whose context the tasks run in; tasks are made, given
// parameters and ticked by hand.
class WorldGraphTasksTest : public nh::test::WorldFixture {
protected:
    // The owner is told not to start a graph on enable, so the tasks under test run when a test
    // ticks them. Both halves of the context point at the same object: the owner is the graph
    // component, the agent the object that carries it.
    WorldGraphTasksTest() {
        director = &Make("Director");
        graph = &director->AddComponent<nh::GraphOwner>();
        graph->startOnEnable = false;
        context.owner = graph;
        context.agent = director;
    }
    // The task receives the address of the fixture's own context, not a copy made here. The
    // fixture member outlives the tasks a test keeps as locals, so that address stays valid for as
    // long as they run.
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        return task;
    }
    // The material lists hold generic Values, so a shared material has to pass through the codec
    // before it can sit beside an empty entry.
    static Value MaterialValue(const std::shared_ptr<nh::Material>& material) {
        return nh::ValueCodec<std::shared_ptr<nh::Material>>::To(material);
    }

    // Plain pointers to an object and a component made through the fixture's world; nothing in
    // this class deletes them.
    GameObject* director;
    nh::GraphOwner* graph;
    nh::GraphContext context;
};

// The empty Value stands between the two materials on purpose: a task that stopped at the gap
// would still colour a, and the check on b would expose it.
TEST_F(WorldGraphTasksTest, MaterialTasksRecolourEveryListedMaterialAndPassOverEmptyEntries) {
    auto a = std::make_shared<nh::Material>();
    auto b = std::make_shared<nh::Material>();
    const Value::List mats{MaterialValue(a), Value(), MaterialValue(b)};
    const nh::Color red{1, 0, 0, 1};

    auto colour = Task<GraphTasks::MatsColorChange>();
    colour->Mats = mats;
    colour->Color = red;
    EXPECT_EQ(colour->Tick(), Status::Success);
    EXPECT_EQ(a->color(), red);
    EXPECT_EQ(b->color(), red);

    // With retroShader off, the colour goes to _EmissionColor and the _EMISSION keyword is
    // switched on; with it on, the colour goes to _Emission and the keyword stays off.
    struct Case {
        bool retro;
        const char* property;
        bool keyword;
    } cases[] = {{false, "_EmissionColor", true}, {true, "_Emission", false}};
    for (const Case& c : cases) {
        // A new material for each case keeps the keyword enabled by the first from showing up in
        // the second, which expects it off.
        auto fresh = std::make_shared<nh::Material>();
        auto emission = Task<GraphTasks::MatEmissionSet>();
        emission->Mats = Value::List{MaterialValue(fresh)};
        emission->Color = red;
        emission->retroShader = c.retro;
        EXPECT_EQ(emission->Tick(), Status::Success);
        EXPECT_EQ(fresh->GetColor(c.property), red) << c.property;
        EXPECT_EQ(fresh->IsKeywordEnabled("_EMISSION"), c.keyword) << c.property;
    }

    // A property that is no keyword of the shader is still set (and carried as a keyword).
    auto floats = Task<GraphTasks::MatSetFloat>();
    // The same list is used again, so the float task also has to get past the empty entry to reach
    // b.
    floats->Mats = mats;
    floats->Property = std::string("_Glow");
    floats->Value = 0.75f;
    EXPECT_EQ(floats->Tick(), Status::Success);
    EXPECT_FLOAT_EQ(a->GetFloat("_Glow"), 0.75f);
    EXPECT_FLOAT_EQ(b->GetFloat("_Glow"), 0.75f);
    EXPECT_TRUE(a->IsKeywordEnabled("_Glow"));
}

// The first tick comes before the director has a GlobalFog, which is the failing case: the status
// is Failure and the error names the missing component. The component is added afterwards and
// serves the remaining checks.
TEST_F(WorldGraphTasksTest, FogCameraScriptSwitchesTheAgentsFogEffectAndFailsWithoutOne) {
    auto fogless = Task<GraphTasks::FogCameraScript>();
    fogless->Toggle = true;
    EXPECT_EQ(fogless->Tick(), Status::Failure);
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "GlobalFog"));

    auto& fog = director->AddComponent<nh::GlobalFog>();
    // Starting disabled means the first case has to switch the effect on, not just find it on
    // already.
    fog.SetEnabled(false);
    // The toggle drives the component's enabled flag and the distance setting its own field,
    // independently. Fog is drawn where both are true, so of these three cases only the first
    // gives fogs().
    struct Case {
        bool toggle, distance;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        auto task = Task<GraphTasks::FogCameraScript>();
        task->Toggle = c.toggle;
        task->DistanceFog = c.distance;
        EXPECT_EQ(task->Tick(), Status::Success);
        EXPECT_EQ(fog.enabled(), c.toggle);
        EXPECT_EQ(fog.distanceFog, c.distance);
        EXPECT_EQ(fog.fogs(), c.toggle && c.distance);
    }
    // The last case left distanceFog true, so that is the value this task must leave alone.
    auto performance = Task<GraphTasks::PerformanceModeFog>();
    performance->fogEnd = 5.0f;
    EXPECT_EQ(performance->Tick(), Status::Success);
    EXPECT_TRUE(fog.distanceFog) << "the performance fog task changes nothing";
}

// Instances stands away from the origin, so a change of parent that kept the local position
// instead of the world one would move the cart visibly. The cart sits at (0, 1, 1) under a killer
// at (2, 0, 0), hence at (2, 1, 1) in the world, and that is the position remembered in placed.
TEST_F(WorldGraphTasksTest, CartsAreDroppedOnlyFromTheKillerAndParkedWithinTheDistanceInclusive) {
    GameObject& instances = Make("Instances");
    instances.transform().SetPosition({0, 0, 10});
    instances.AddComponent<InstanceParent>();
    GameObject& killer = Make("Killer");
    GameObject& stranger = Make("Stranger");
    killer.transform().SetPosition({2, 0, 0});
    GameObject& cart = Make("Cart", &killer.transform());
    cart.transform().SetLocalPosition({0, 1, 1});
    const Vector3 placed = cart.transform().position();

    auto drop = Task<GraphTasks::DropCartChangeParent>();
    drop->Cart = nh::Ref<nh::Transform>(&cart.transform());
    // The wrong killer goes first, while the cart still hangs on the right one. The task reports
    // success although it changes nothing, so the parent, not the status, tells the two outcomes
    // apart.
    drop->Killer = nh::Ref<nh::Transform>(&stranger.transform());
    EXPECT_EQ(drop->Tick(), Status::Success);
    EXPECT_EQ(cart.transform().parent(), &killer.transform()) << "not carried by that one: left alone";
    drop->Killer = nh::Ref<nh::Transform>(&killer.transform());
    EXPECT_EQ(drop->Tick(), Status::Success);
    EXPECT_EQ(cart.transform().parent(), &instances.transform());
    EXPECT_LT((cart.transform().position() - placed).magnitude(), 1e-4f);

    GameObject& elevator = Make("Elevator");
    // The elevator is put 3 units from the cart: a limit of 2 leaves the cart where it is, a limit
    // of exactly 3 parks it. The refusing case must come first, because the cart stays on the
    // elevator after the other.
    struct Case {
        float distance;
        bool parked;
    } cases[] = {{2.0f, false}, {3.0f, true}};
    for (const Case& c : cases) {
        elevator.transform().SetPosition(placed + Vector3{3, 0, 0});
        auto park = Task<GraphTasks::ParkCartChangeParent>();
        park->Cart = nh::Ref<nh::Transform>(&cart.transform());
        park->Elevator = nh::Ref<nh::Transform>(&elevator.transform());
        park->DistanceCheck = c.distance;
        EXPECT_EQ(park->Tick(), Status::Success);
        EXPECT_EQ(cart.transform().parent() == &elevator.transform(), c.parked) << c.distance;
    }
    // Lifting the elevator by 4 takes the cart from (2, 1, 1) to (2, 5, 1). This shows both that
    // parking kept the world position and that the cart now follows its new parent.
    elevator.transform().Translate({0, 4, 0});
    EXPECT_LT((cart.transform().position() - (placed + Vector3{0, 4, 0})).magnitude(), 1e-4f) << "it rides along";

    // This task takes no target: it moves the agent itself, here the director, under the object
    // with the InstanceParent component.
    auto toInstances = Task<GraphTasks::SetParentInstance>();
    EXPECT_EQ(toInstances->Tick(), Status::Success);
    EXPECT_EQ(director->transform().parent(), &instances.transform());
}

TEST_F(WorldGraphTasksTest, VectorsScaleIntoTheirVariableAndTheNewGameResetEmptiesThePockets) {
    auto& board = *director->AddComponent<nh::Blackboard>().gameObject().GetComponent<nh::Blackboard>();
    board.Add("push", nh::VarType{nh::VarKind::Vector3}, Value(Vector3{1, -2, 3}));
    auto scale = Task<GraphTasks::VectorMultiplyByFloat>();
    // The parameter is first bound to a variable name and then attached to the board holding it,
    // so the task reads its vector from there and writes the product back: (1, -2, 3) times -2
    // gives (-2, 4, -6).
    scale->Vector.Bind("push");
    scale->Vector.Attach(&board);
    scale->Float = -2.0f;
    EXPECT_EQ(scale->Tick(), Status::Success);
    EXPECT_EQ(board.Get<Vector3>("push"), (Vector3{-2, 4, -6}));

    ::LockpickItem::lockpickCount = 4;
    // These counters are static and outlive the test's world, so they are given values that differ
    // from the expected ones before the reset.
    BulletReserve::Bullets = 9;
    // Lockpick health goes back to 100 while the two counts go to zero.
    OrsolinClone::PickLock::savedLockpickHealth = 12;
    EXPECT_EQ(Task<GraphTasks::ResetBulletsPaperclips>()->Tick(), Status::Success);
    EXPECT_EQ(::LockpickItem::lockpickCount, 0);
    EXPECT_EQ(BulletReserve::Bullets, 0);
    EXPECT_EQ(OrsolinClone::PickLock::savedLockpickHealth, 100.0f);
}

// The task is a template, so its instances are found in the registry by the start of their names;
// rfind with position 0 matches a prefix and nothing later in the string.
TEST_F(WorldGraphTasksTest, TheTemporaryLoadTaskLoadsNothingSaysSoAndFailsForEveryType) {
    int instances = 0;
    for (const auto& info : nh::TaskRegistry::All()) {
        if (info->name.rfind("LoadStoredValueTemp", 0) != 0) continue;
        ++instances;
        auto task = nh::TaskRegistry::Create(info->name);
        auto* action = dynamic_cast<nh::ActionTask*>(task.get());
        ASSERT_NE(action, nullptr) << info->name;
        action->SetContext(&context);
        EXPECT_EQ(action->Tick(), Status::Failure) << info->name;
    }
    EXPECT_GE(instances, 23);
    // One warning per ticked instance. The count has to be taken before the typed task below is
    // ticked as well.
    EXPECT_EQ(log.Count(nh::LogLevel::Warning), instances);
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning, "temporary load task, to be replaced: do not use it"));

    // Loaded value and default differ, so 7 remaining proves that neither a load nor the fallback
    // of 3 was written.
    auto typed = Task<GraphTasks::LoadStoredValueTemp<int>>();
    typed->loadedData = 7;
    typed->Default = 3;
    EXPECT_EQ(typed->Tick(), Status::Failure);
    EXPECT_EQ(typed->loadedData.value(), 7) << "nothing loaded, nothing overwritten";
}

// Ownership passes from the action to its state, on to the machine and finally to the graph owner.
// No frame is stepped between StartGraph and the check, so the stop takes effect within the start
// call itself, while the graph is executing the task.
TEST_F(WorldGraphTasksTest, StopFsmSucceedsAndStopsTheAgentsGraphFromInsideIt) {
    auto machine = std::make_unique<nh::StateMachineGraph>();
    auto stop = std::make_unique<nh::ActionState>();
    stop->name = "Stop";
    stop->actions.push_back(std::make_unique<GraphTasks::StopFSM>());
    stop->repeat = true;
    machine->states.push_back(std::move(stop));
    graph->SetGraph(std::move(machine));
    graph->StartGraph();
    EXPECT_FALSE(graph->isRunning());
    auto direct = Task<GraphTasks::StopFSM>();
    EXPECT_EQ(direct->Tick(), Status::Success) << "an owner whose graph is not running stops quietly";
}

TEST_F(WorldGraphTasksTest, SmallConditionsAnswerAsTheirValuesSay) {
    auto& renderer = director->AddComponent<nh::MeshRenderer>();
    // The renderer's primitive is the shape the condition compares with; the meshes handed to it
    // below carry just a name. An empty mesh pointer answers false.
    renderer.primitive = nh::PrimitiveType::Sphere;
    auto sphere = std::make_shared<nh::Mesh>();
    sphere->name = "Sphere";
    auto box = std::make_shared<nh::Mesh>();
    box->name = "Box";
    auto mesh = Task<GraphTasks::MeshCheck>();
    mesh->Mesh = sphere;
    EXPECT_TRUE(mesh->Check());
    EXPECT_TRUE(log.Contains(nh::LogLevel::Info, "Sphere mesh"));
    mesh->Mesh = box;
    EXPECT_FALSE(mesh->Check());
    mesh->Mesh = std::shared_ptr<nh::Mesh>();
    EXPECT_FALSE(mesh->Check());
    EXPECT_EQ(mesh->Describe(), "Check mesh <b>Director</b>");

    EXPECT_TRUE(Task<GraphTasks::CheckIfMobile>()->Check());
    auto empty = Task<GraphTasks::CheckStringIsEmpty>();
    // Empty means no characters at all: a single space already counts as text.
    for (const auto& [text, answer] : {std::pair<const char*, bool>{"", true}, {"key", false}, {" ", false}}) {
        empty->stringToCheck = std::string(text);
        EXPECT_EQ(empty->Check(), answer) << '"' << text << '"';
    }
}

// The condition is given the other object's graph owner and looks the variable up by name on the
// blackboard beside it. It remembers the last value it read, so the steps run in sequence: absent,
// true, removed, false, and finally no owner.
TEST_F(WorldGraphTasksTest, AnotherGraphsBooleanIsFalseBeforeItExistsAndKeptAfterItGoes) {
    GameObject& other = Make("Other");
    auto& otherGraph = other.AddComponent<nh::GraphOwner>();
    otherGraph.startOnEnable = false;
    auto& board = other.AddComponent<nh::Blackboard>();
    auto check = Task<GraphTasks::CheckOtherFSMBoolean>();
    check->Other = nh::Ref<nh::GraphOwner>(&otherGraph);
    check->booleanID = std::string("doorOpen");

    EXPECT_FALSE(check->Check()) << "never found";
    board.Add("doorOpen", nh::VarType{nh::VarKind::Bool}, Value(true));
    EXPECT_TRUE(check->Check());
    EXPECT_TRUE(log.Contains(nh::LogLevel::Info, "Varable is not null"));
    // With the variable gone, the answer true can come only from the remembered value, since a
    // check that had found nothing yet answered false above.
    board.Remove("doorOpen");
    EXPECT_TRUE(check->Check()) << "the last value found";
    board.Add("doorOpen", nh::VarType{nh::VarKind::Bool}, Value(false));
    EXPECT_FALSE(check->Check());
    check->Other = nh::Ref<nh::GraphOwner>();
    EXPECT_FALSE(check->Check()) << "no graph: the last value";
}

} // namespace
