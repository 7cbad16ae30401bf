#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/ui/Selectable.h"

namespace nh {
class GameObject;
}

namespace Global {

// Selects a menu page's default element afresh each time the page is shown, so that the pad and the
// keys start on it.
class ControllerUIHandler : public nh::Component {
public:
    nh::Ref<nh::GameObject> DefaultSelectedUI;

    void SetDefaultSelected(nh::GameObject* object);

protected:
    void OnEnable() override;
};

// A page's default element, with a fallback for when the first choice is hidden; announced on the hub
// so that the controller glyphs and the pad navigation start there.
class UISetSelectable : public nh::Component {
public:
    nh::Ref<nh::GameObject> OnEnableDefault;
    nh::Ref<nh::GameObject> BackUpOnEnableDefault;
    bool SetOnEnable = true;

    void GoToDefault();
    void SetDefault(nh::GameObject* object);

protected:
    void OnEnable() override;
};

// A row of tab headers, in their left-to-right order, whose up and down lead into whichever page is
// shown below them.
class UIHeaderSelectables : public nh::Component {
public:
    std::vector<nh::Ref<nh::Selectable>> headers;
    nh::Ref<nh::Selectable> UpSelect;
    nh::Ref<nh::Selectable> DownSelect;

    void UpdateUpDownSelectables(nh::Selectable* up, nh::Selectable* down);
};

// Put on a menu page: when the page is shown, the tab headers lead up and down into its own elements.
class UpdateUIHeaders : public nh::Component {
public:
    nh::Ref<UIHeaderSelectables> UIHeader;
    nh::Ref<nh::Selectable> Up;
    nh::Ref<nh::Selectable> Down;

protected:
    void OnEnable() override;
};

} // namespace Global
