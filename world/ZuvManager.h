#pragma once

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

// The arcade maze mini-game's manager.
class ZuvManager : public nh::Component {
public:
    nh::Ref<nh::Component> mazeCurrent; // the loaded maze
    nh::Ref<nh::Component> player;      // the mini-game's avatar
    nh::Ref<nh::GameObject> endingScreen;
    nh::SceneEvent OnGameOverEvent; // raised after the ending

    // Hides the maze and the avatar and shows the ending screen; 10 s later raises OnGameOverEvent.
    void Ending();
};
