/*
 * Answers an interaction by raising the read event with the document and then firing the scene's
 * own hook.
 */
#include "interactables/DocumentInteractable.h"

#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace OrsolinClone {

NH_REGISTER(DocumentInteractable, "DocumentInteractable")
    .Base<Interactable>()
    .Field("Document", &DocumentInteractable::Document)
    .Field("onReadEvent", &DocumentInteractable::onReadEvent);

void DocumentInteractable::Interact() {
    if (!Document) {
        nh::Log::Error("DocumentInteractable ", gameObject().name(), ": no document to read");
        return;
    }
    // Not opened from the viewer menu.
    Message::ReadDocumentEvent.Raise(Document.get(), false);
    // Comes after the raise, so scene listeners follow the read request; the early return above
    // skips them as well.
    onReadEvent.Invoke();
}

} // namespace OrsolinClone
