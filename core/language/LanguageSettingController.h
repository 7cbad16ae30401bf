#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class GraphOwner;
}

// The options menu's language selector: sets the active language, stores it in the settings file
// ("CurrentLanguage"), writes that file and has every shown label translate itself again.
class LanguageSettingController : public nh::Component {
public:
    nh::SceneEvent UpdateTranslation;
    nh::Ref<nh::GraphOwner> OptionsFSM;
    bool SyncSave = false;

    // An index no language has is still stored; the active language then reads as the base one.
    void SetLanguage(int id);
    // Back to the options page.
    void Exit();
};
