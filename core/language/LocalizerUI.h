#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Text;
class TextMesh;
} // namespace nh

// Shows one localization entry on the labels of its object and translates them again whenever the
// language changes. `textUI` is treated as a plain label (it alone honours AllCaps), `textRich` as a
// rich-text label; the object's own UI label fills `textUI` unless the scene set it already.
class LocalizerUI : public nh::Component {
public:
    nh::Ref<nh::Text> textUI;
    nh::Ref<nh::TextMesh> textMesh;
    nh::Ref<nh::Text> textRich;
    std::string originalText;
    std::string guid;
    bool setup = false;
    bool UpdateOnEnable = true;
    bool BestFit = false;
    bool overflowText = false;
    bool wrapText = false;
    bool AllCaps = false;
    bool StandardCapitalization = false;

    void UpdateTranslation();
    std::string GetTranslation() const;
    bool HasGUID() const { return !guid.empty(); }
    // Authoring helper: remembers the label's authored text in `originalText`.
    void UpdateGUID();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopListening();
    bool listening_ = false;
};
