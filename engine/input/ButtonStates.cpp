#include "engine/input/ButtonStates.h"

#include <algorithm>

namespace nh {

void ButtonStates::NextFrame() {
    prev_ = held_;
    std::fill(changed_.begin(), changed_.end(), 0);
    std::vector<std::pair<size_t, bool>> later;
    for (const auto& [index, down] : heldBack_) {
        if (changed_[index]) {
            later.emplace_back(index, down);
            continue;
        }
        held_[index] = down;
        changed_[index] = 1;
    }
    heldBack_ = std::move(later);
}

void ButtonStates::Set(size_t index, bool down) {
    if (index >= held_.size()) return;
    // The state the button will have once what it holds back is shown.
    bool last = held_[index] != 0;
    size_t waiting = 0;
    for (const auto& [i, d] : heldBack_)
        if (i == index) {
            last = d;
            ++waiting;
        }
    if (last == down) return;
    if (!changed_[index] && waiting == 0) {
        held_[index] = down;
        changed_[index] = 1;
        return;
    }
    if (waiting < MaxHeldBack) {
        heldBack_.emplace_back(index, down);
        return;
    }
    // Full: the last change held back takes the newest state, so the button still ends as it is.
    for (auto it = heldBack_.rbegin(); it != heldBack_.rend(); ++it)
        if (it->first == index) {
            it->second = down;
            return;
        }
}

void ButtonStates::Clear() {
    std::fill(held_.begin(), held_.end(), 0);
    heldBack_.clear();
}

bool ButtonStates::anyHeld() const {
    return std::any_of(held_.begin(), held_.end(), [](uint8_t h) { return h != 0; });
}

bool ButtonStates::anyPressed() const {
    for (size_t i = 0; i < held_.size(); ++i)
        if (held_[i] && !prev_[i]) return true;
    return false;
}

} // namespace nh
