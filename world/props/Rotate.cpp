/*
 * Turns objects by an angle scaled with frame time. Rotate does so in a scheduler loop that Start
 * creates and OnDestroy kills, Rotate2 directly in its Update.
 */
#include "world/props/Rotate.h"

#include "core/toolkit/TickUtil.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

NH_REGISTER(Rotate, "Rotate").Field("rotation", &Rotate::rotation).Field("local", &Rotate::local);
NH_REGISTER(Rotate2, "Rotate2").Field("speed", &Rotate2::speed);

void Rotate::Start() {
    transform_ = &transform();
    loop_ = nh::Scheduler::Run(TickUtil::Update([this] { Spin(nh::Time::deltaTime()); }, *this));
}

void Rotate::OnDestroy() {
    if (loop_) nh::Scheduler::Kill(loop_);
    loop_ = {};
}

void Rotate::Spin(float deltaTime) {
    // Rotate's second argument asks for world axes, hence the negation.
    if (nh::Transform* t = transform_.Get()) t->Rotate(rotation * deltaTime, !local);
}

void Rotate2::Update() { transform().Rotate({0, speed * nh::Time::deltaTime(), 0}); }
