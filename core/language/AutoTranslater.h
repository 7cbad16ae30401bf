#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Text;
}

// Translates its labels each time it is enabled (not on a language change while shown).
// `baseGUID` is an entry GUID or the base-language name of a control action.
class AutoTranslater : public nh::Component {
public:
    std::string baseGUID;
    nh::Ref<nh::Text> textRich;
    nh::Ref<nh::Text> text;

protected:
    void OnEnable() override;
};
