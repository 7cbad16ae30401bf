#pragma once

// Kinds of hit on the player: selects the death event and whether a survived hit shakes the camera.
enum class DamageType { NormalHit = 0, FireHit = 1, FinalBattleHit = 2 };
