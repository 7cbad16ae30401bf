/*
 * Looks for the slot files once, in Awake, and locks the button and recolours its label when none
 * is found.
 */
#include "flow/menus/LoadButton.h"

#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

NH_REGISTER(LoadButton, "LoadButton")
    .Field("defaultColor", &LoadButton::defaultColor)
    .Field("disabledColor", &LoadButton::disabledColor);

void LoadButton::Awake() {
    // One existing slot is enough: returning here leaves both button and label untouched.
    for (const char* slot : {"SaveFile", "SaveFile1", "SaveFile2"})
        if (SaveFile::FileExists(slot)) return;
    if (nh::Button* button = GetComponent<nh::Button>()) button->SetInteractable(false);
    if (nh::Text* label = gameObject().GetComponentInChildren<nh::Text>(true)) label->SetColor(disabledColor);
}
