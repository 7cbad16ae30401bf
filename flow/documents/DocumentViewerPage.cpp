#include "flow/documents/DocumentViewerPage.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "flow/documents/DocumentSelect.h"

namespace Global {

NH_REGISTER(DocumentViewerPage, "DocumentViewerPage")
    .Field("docsSelect", &DocumentViewerPage::docsSelect)
    .Field("navButtons", &DocumentViewerPage::navButtons)
    .Field("backButton", &DocumentViewerPage::backButton);

bool DocumentViewerPage::isActivePage() const {
    for (const nh::Ref<DocumentSelect>& entry : docsSelect)
        if (const DocumentSelect* select = entry.Get(); select && select->holdsDocument()) return true;
    return false;
}

namespace {

// Turns the selectable's navigation explicit, keeping the targets the layout found for each direction,
// so that setting one direction leaves the others as they were.
nh::Navigation& ExplicitNavigation(nh::Selectable& selectable) {
    nh::Navigation& navigation = selectable.navigation;
    if (navigation.mode == nh::NavigationMode::Explicit) return navigation;
    nh::Navigation kept = navigation;
    kept.selectOnLeft = selectable.FindSelectableOnLeft();
    kept.selectOnRight = selectable.FindSelectableOnRight();
    kept.selectOnUp = selectable.FindSelectableOnUp();
    kept.selectOnDown = selectable.FindSelectableOnDown();
    kept.mode = nh::NavigationMode::Explicit;
    navigation = kept;
    return navigation;
}

} // namespace

// Only up and down are set, and only where the page's content decides them; the other directions
// keep what the layout gave them.
void DocumentViewerPage::LinkNavigation() {
    nh::Button* lastFilled = nullptr;
    for (const nh::Ref<DocumentSelect>& entry : docsSelect)
        if (DocumentSelect* select = entry.Get(); select && select->holdsDocument()) lastFilled = select->btn.Get();
    nh::Selectable* up = lastFilled ? static_cast<nh::Selectable*>(lastFilled) : backButton.Get();
    for (const nh::Ref<nh::Button>& nav : navButtons)
        if (nh::Button* button = nav.Get()) ExplicitNavigation(*button).selectOnUp = up;
    nh::Button* back = backButton.Get();
    if (!back) return;
    const DocumentSelect* first = docsSelect.empty() ? nullptr : docsSelect.front().Get();
    nh::Selectable* down = nullptr;
    if (first && first->holdsDocument())
        down = first->btn.Get();
    else if (!navButtons.empty())
        down = navButtons.front().Get();
    ExplicitNavigation(*back).selectOnDown = down;
}

} // namespace Global
