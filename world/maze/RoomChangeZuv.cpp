/*
 * Passes the avatar's entry on as RoomChangeEvent with roomNext, keeping no record of the shown
 * room.
 */
#include "world/maze/RoomChangeZuv.h"

#include "engine/reflect/TypeRegistry.h"
#include "world/maze/ZuvTriggers.h"

NH_REGISTER(RoomChangeZuv, "RoomChangeZuv").Field("roomNext", &RoomChangeZuv::roomNext);

void RoomChangeZuv::OnTriggerEnter2D(nh::Collider2D& other) {
    if (IsPlayerZuv(other)) RoomChangeEvent.Raise(roomNext);
}
