/*
 * Decides where menu selection starts and where it can move. ControllerUIHandler and
 * UISetSelectable hand an element to the world's event system when they are enabled, the latter
 * also raising a hub event and choosing between two candidates. UpdateUIHeaders reacts to being
 * enabled too: it passes its page's elements to the shared UIHeaderSelectables row, which rewrites
 * the headers' navigation.
 */
#include "flow/menus/MenuSelection.h"

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/EventSystem.h"

namespace Global {

NH_REGISTER(ControllerUIHandler, "ControllerUIHandler")
    .Field("DefaultSelectedUI", &ControllerUIHandler::DefaultSelectedUI)
    .Op("SetDefaultSelected", &ControllerUIHandler::SetDefaultSelected);

void ControllerUIHandler::SetDefaultSelected(nh::GameObject* object) {
    nh::EventSystem::Of(gameObject().world()).SetSelectedGameObject(object);
}

void ControllerUIHandler::OnEnable() {
    nh::GameObject* selected = DefaultSelectedUI.Get();
    if (!selected) return;
    // Cleared first, so that the element gets its select event again when it already was selected.
    SetDefaultSelected(nullptr);
    // With no default set, the early return above leaves the current selection as it was instead
    // of clearing it.
    SetDefaultSelected(selected);
}

NH_REGISTER(UISetSelectable, "UISetSelectable")
    .Field("OnEnableDefault", &UISetSelectable::OnEnableDefault)
    .Field("BackUpOnEnableDefault", &UISetSelectable::BackUpOnEnableDefault)
    .Field("SetOnEnable", &UISetSelectable::SetOnEnable)
    .Op("GoToDefault", &UISetSelectable::GoToDefault)
    .Op("SetDefault", &UISetSelectable::SetDefault);

void UISetSelectable::OnEnable() {
    if (SetOnEnable) GoToDefault();
}

// The first choice must be active in the hierarchy, so one under a hidden parent is passed over
// too. The fallback is taken without that test, and with neither available the selection stays
// unchanged.
void UISetSelectable::GoToDefault() {
    nh::GameObject* pick = nullptr;
    if (nh::GameObject* first = OnEnableDefault.Get(); first && first->activeInHierarchy())
        pick = first;
    else
        pick = BackUpOnEnableDefault.Get();
    if (!pick) return;
    // Clearing goes through SetDefault as well, so hub listeners receive a null object first and
    // then the pick; they have to cope with null.
    SetDefault(nullptr);
    SetDefault(pick);
}

void UISetSelectable::SetDefault(nh::GameObject* object) {
    // The hub hears of the element before the event system selects it.
    Message::Input::UiOnSelectDefault.Raise(object);
    nh::EventSystem::Of(gameObject().world()).SetSelectedGameObject(object);
}

NH_REGISTER(UIHeaderSelectables, "UIHeaderSelectables")
    .Field("headers", &UIHeaderSelectables::headers)
    .Field("UpSelect", &UIHeaderSelectables::UpSelect)
    .Field("DownSelect", &UIHeaderSelectables::DownSelect);

void UIHeaderSelectables::UpdateUpDownSelectables(nh::Selectable* up, nh::Selectable* down) {
    UpSelect = up;
    DownSelect = down;
    for (size_t i = 0; i < headers.size(); ++i) {
        nh::Selectable* header = headers[i].Get();
        if (!header) continue;
        // Navigation is edited as a copy and takes effect only when it is assigned back at the end
        // of the loop.
        nh::Navigation navigation = header->navigation;
        navigation.mode = nh::NavigationMode::Explicit;
        navigation.wrapAround = false;
        // Up and down are overwritten on every call, even with null, so that no header keeps
        // leading into the page shown before.
        navigation.selectOnUp = up;
        navigation.selectOnDown = down;
        // Explicit navigation goes nowhere it is not told: along the row, each header leads to its
        // neighbours unless the scene named others.
        if (!navigation.selectOnLeft.Get() && i > 0) navigation.selectOnLeft = headers[i - 1];
        // In a row A, B, C with no authored links, B gets A on its left and C on its right, while
        // A's left and C's right stay empty. Links filled in once count as named on later calls
        // and are kept.
        if (!navigation.selectOnRight.Get() && i + 1 < headers.size()) navigation.selectOnRight = headers[i + 1];
        header->navigation = navigation;
    }
}

NH_REGISTER(UpdateUIHeaders, "UpdateUIHeaders")
    .Field("UIHeader", &UpdateUIHeaders::UIHeader)
    .Field("Up", &UpdateUIHeaders::Up)
    .Field("Down", &UpdateUIHeaders::Down);

// The row is shared between pages, so the page enabled last decides where its headers lead.
void UpdateUIHeaders::OnEnable() {
    if (UIHeaderSelectables* header = UIHeader.Get()) header->UpdateUpDownSelectables(Up.Get(), Down.Get());
}

} // namespace Global
