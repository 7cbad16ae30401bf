#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Button;
}

namespace Global {

class DocumentSelect;

// One page of the document viewer: its entries top to bottom, the buttons under them (next and
// previous page) and the back button. When shown it links the gamepad's up and down between them.
class DocumentViewerPage : public nh::Component {
public:
    std::vector<nh::Ref<DocumentSelect>> docsSelect;
    std::vector<nh::Ref<nh::Button>> navButtons;
    nh::Ref<nh::Button> backButton;

    bool isActivePage() const;
    void LinkNavigation();

protected:
    void OnEnable() override { LinkNavigation(); }
};

} // namespace Global
