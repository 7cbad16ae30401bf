/*
 * Runs the graph tasks that move the camera to a viewpoint, return it to the player's head,
 * restore the field of view and hand out references to player and camera. Each test creates a
 * task, ticks it once and then steps the world, during which the movement goes on and a waiting
 * task ends. The settings file lies in a temporary folder, so the stored field of view is either
 * absent or exactly what the test has saved.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/store/DataFolder.h"
#include "flow/presentation/CameraTasks.h"
#include "tests/flow/presentation/TaskFixture.h"

namespace {

namespace fs = std::filesystem;
using GraphTasks::CameraMoveState;
using nh::Status;
using nh::Vector3;

// A player with a camera in its head, a puzzle viewpoint, and a settings file of its own.
class CameraTasksTest : public nh::test::TaskFixture {
protected:
    CameraTasksTest() {
        folder = fs::temp_directory_path() / ("nh-camera-tasks-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        nh::DataFolder::Set(folder.string());
        // Comes after the folder is set, so that settings are next loaded from there.
        SaveFile::Reset();
        player = &Make("Player");
        player->SetTag("Player");
        nh::GameObject& head = Make("Head", &player->transform());
        // The camera hangs under the head without an offset, so a finished return shows as a local
        // position of zero and no local rotation.
        head.transform().SetLocalPosition({0, 1.6f, 0});
        nh::GameObject& eye = Make("Camera", &head.transform());
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<nh::Camera>();
        camera->fieldOfView = 70;
        point = &Make("PuzzleView").transform();
        point->SetPositionAndRotation({2, 1, 3}, nh::Quaternion::Euler(30, 90, 0));
    }
    ~CameraTasksTest() override {
        SaveFile::Reset();
        nh::DataFolder::Reset();
        fs::remove_all(folder);
    }
    // A linear move of one second makes progress easy to follow. The viewpoint is assigned for
    // Head moves too, which must not end up there.
    std::unique_ptr<GraphTasks::CameraMoveToPt> Move(CameraMoveState state, float fov, bool wait) {
        auto move = Task<GraphTasks::CameraMoveToPt>();
        move->State = state;
        move->FieldOfView = fov;
        move->Duration = 1.0f;
        move->Ease = nh::Ease::Linear;
        move->CameraPt = nh::Ref<nh::Transform>(point);
        move->WaitForFinish = wait;
        return move;
    }

    fs::path folder;
    nh::GameObject* player;
    nh::Camera* camera;
    nh::Transform* point;
};

TEST_F(CameraTasksTest, TheCameraMovesToThePointAndBackIntoTheHeadOverItsDuration) {
    nh::Transform& view = camera->transform();
    auto there = Move(CameraMoveState::PuzzlePt, 40, true);
    EXPECT_EQ(there->Tick(), Status::Running);
    EXPECT_EQ(there->Summary(), "Move camera to <b>PuzzleView</b>. Fov <b>40</b>");
    // At 0.9 of 1 second the task must still be running; the next 0.2 seconds carry it past the
    // end without another Tick.
    StepSeconds(0.9f, 0.05f);
    EXPECT_EQ(there->status(), Status::Running);
    StepSeconds(0.2f, 0.05f);
    EXPECT_EQ(there->status(), Status::Success);
    EXPECT_LT((view.position() - Vector3{2, 1, 3}).magnitude(), 1e-3f);
    EXPECT_LT(nh::Quaternion::Angle(view.rotation(), point->rotation()), 0.1f);
    EXPECT_NEAR(camera->fieldOfView, 40, 1e-3f);

    auto back = Move(CameraMoveState::Head, -1, false);
    // Only the task ends at once. The camera keeps moving for its full second, hence the steps
    // before the position is checked.
    EXPECT_EQ(back->Tick(), Status::Success) << "ends at once without WaitForFinish";
    EXPECT_EQ(back->Summary(), "Move camera to <b>Head</b>. Fov <b>-1</b>");
    StepSeconds(1.1f, 0.05f);
    EXPECT_LT(view.localPosition().magnitude(), 1e-3f);
    EXPECT_LT(nh::Quaternion::Angle(view.localRotation(), nh::Quaternion::identity()), 0.1f);
    // Nothing is stored under fovCam in this test, and the -1 brings back 70 instead of keeping
    // the 40 of the previous move.
    EXPECT_NEAR(camera->fieldOfView, 70, 1e-3f);
}

TEST_F(CameraTasksTest, AnUnsetOrNegativeFieldOfViewRestoresThePlayersChoice) {
    SaveFile::GetConfig().Save<float>("fovCam", 85);
    for (float fov : {-1.0f, 0.0f}) {
        // Both passes start from 30, so reaching 85 cannot be left over from the pass before.
        camera->fieldOfView = 30;
        auto move = Move(CameraMoveState::Head, fov, false);
        move->Tick();
        StepSeconds(1.1f, 0.05f);
        EXPECT_NEAR(camera->fieldOfView, 85, 1e-3f) << fov;
    }
    camera->fieldOfView = 30;
    auto reset = Task<GraphTasks::ResetFOV>();
    EXPECT_EQ(reset->Tick(), Status::Success);
    StepSeconds(0.45f, 0.05f);
    // The value is still short of 85 at 0.45 seconds and has arrived by 0.55, which places the end
    // at half a second.
    EXPECT_LT(camera->fieldOfView, 85);
    StepSeconds(0.1f, 0.05f);
    EXPECT_NEAR(camera->fieldOfView, 85, 1e-3f) << "over half a second";
}

TEST_F(CameraTasksTest, AMoveStoppedDuringItsWaitDoesNotEndLater) {
    auto move = Move(CameraMoveState::PuzzlePt, 50, true);
    ASSERT_EQ(move->Tick(), Status::Running);
    StepSeconds(0.5f, 0.05f);
    move->Interrupt();
    // Whatever status the interruption leaves is taken as the reference. Stepping to 1.5 seconds
    // passes the move's normal end, which must not turn it into a success.
    const Status stopped = move->status();
    StepSeconds(1.0f, 0.05f);
    EXPECT_EQ(move->status(), stopped);
}

TEST_F(CameraTasksTest, SavePlayerReferenceWritesThePlayerAndTheCamera) {
    // The task is given neither object, so it has to find both in the world by itself.
    auto save = Task<GraphTasks::SavePlayerReference>();
    EXPECT_EQ(save->Tick(), Status::Success);
    EXPECT_EQ(save->PlayerSaveAs.value().Get(), &player->transform());
    EXPECT_EQ(save->CameraSaveAs.value().Get(), &camera->transform());
}

} // namespace
