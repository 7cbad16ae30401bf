#pragma once

// The revolver's reserve rounds, declared ahead of the revolver: the inventory screen shows the count.
struct RevolverInteractable {
    static inline int Bullets = 0;
};
