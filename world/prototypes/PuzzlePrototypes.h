#pragma once

#include <string>
#include <string_view>

#include "engine/object/Component.h"

// The debug scene that holds the puzzle prototypes, on its root. The prototypes report only in the
// log, so the log is on while the scene lasts (as it was again after); the cursor is free for their
// buttons. Escape (a phone's back key), the pad's menu button, or B where the menus' map is on, leaves for
// `ReturnScene`: a prototype never ends the game.
class PuzzlePrototypes : public nh::Component {
public:
    static constexpr std::string_view SceneName = "PuzzlePrototypes";

    std::string ReturnScene = "Title";

    void Leave();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool logWasOn_ = true;
    bool leaving_ = false;
};

// A way into the prototypes' scene for a debug menu's button.
class PuzzlePrototypesLink : public nh::Component {
public:
    // Game time runs again (a debug panel stops it) and the prototypes' scene loads.
    void Open();
};
