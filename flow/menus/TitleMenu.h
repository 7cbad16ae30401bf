#pragma once

#include <string_view>

#include "engine/graph/Task.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"

namespace nh {
class GraphOwner;
}

// The title menu that the start-up leads to. Its pages (new game, load, documents) and their buttons
// are scene data, switched by the menu's graph; this component frees the cursor and gives the menu
// the menu input maps, loads a chosen slot and, when the app asks for it (a headless run), goes on
// into a new game at once, as a player pressing "New game" on Medium would.
class TitleMenu : public nh::Component {
public:
    // Set by the app before the start-up scene loads; read by the title once.
    static inline bool NewGameAtOnce = false;
    static constexpr std::string_view SceneName = "Title";

    // The start-up's NewGame graph: "NewGame" loads the house in the background.
    nh::Ref<nh::GraphOwner> newGame;

    // Selects slot 0 to 2 and loads its saved game, as the load button of the pause menu does: a
    // slot without a readable file logs why and stays on the title.
    void LoadSlot(int slot);

protected:
    void Start() override;

private:
    nh::Routine LoadRequest();
    nh::RoutineHandle loadRequest_;
};

namespace GraphTasks {

// Leaves the house for the title menu: routines of the scheduler are stopped (as a load does), time
// runs again and the title scene replaces every scene. A save still waiting for its write is put on
// disk as the house goes (the saving manager flushes it when it is disabled).
class QuitToTitle : public nh::ActionTask {
protected:
    void OnExecute() override;
};

} // namespace GraphTasks
