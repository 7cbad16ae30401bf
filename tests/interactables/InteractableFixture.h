#pragma once

#include <string>

#include "core/language/LanguageController.h"
#include "engine/object/GameObject.h"
#include "tests/core/language/LanguageFixture.h"

namespace nh::test {

// Prompts in two languages and a way to fill a component before it wakes: the object is made
// inactive, filled, then activated (its Awake runs then, as when a scene loads).
class InteractableFixture : public LanguageFixture {
protected:
    static constexpr const char* Open = "0a000000-0000-4000-8000-000000000001";
    static constexpr const char* Close = "0a000000-0000-4000-8000-000000000002";
    static constexpr const char* Locked = "0a000000-0000-4000-8000-000000000003";
    static constexpr const char* Jammed = "0a000000-0000-4000-8000-000000000004";
    static constexpr const char* Key = "0a000000-0000-4000-8000-000000000005";

    InteractableFixture() {
        WriteMain();
        WriteDialog("props.json", "Props",
                    TextEntry(Open, "Open the cabinet", "Abrir el armario") + "," +
                        TextEntry(Close, "Close the cabinet", "Cerrar el armario") + "," +
                        TextEntry(Locked, "It's locked", "Está cerrado") + "," + TextEntry(Jammed, "It's jammed") +
                        "," + TextEntry(Key, "Key"));
        Language(0);
    }
    static void Language(int index) {
        Tessoral::Tools::Language::LanguageTranslation t;
        t.TranslationIdx = index;
        Tessoral::Tools::Language::LanguageController::SetActiveLanguage(t);
    }

    template <class T>
    T& Dormant(GameObject*& object, const std::string& name) {
        object = &Make(name);
        object->SetActive(false);
        return object->AddComponent<T>();
    }
};

} // namespace nh::test
