#pragma once

#include <memory>

#include "engine/reflect/SceneEvent.h"
#include "interactables/Document.h"
#include "interactables/Interactable.h"

namespace OrsolinClone {

// A document lying in the house; interacting opens it in the document reader.
class DocumentInteractable : public Interactable {
public:
    std::shared_ptr<Data::Document> Document;
    nh::SceneEvent onReadEvent;

    // A document object with no document set logs and does nothing.
    void Interact() override;
};

} // namespace OrsolinClone
