#include "world/ZuvManager.h"

#include "engine/time/Scheduler.h"

void ZuvManager::Ending() {
    if (nh::Component* maze = mazeCurrent.Get()) maze->gameObject().SetActive(false);
    if (nh::Component* avatar = player.Get()) avatar->gameObject().SetActive(false);
    if (nh::GameObject* screen = endingScreen.Get()) screen->SetActive(true);
    // A delayed call of no object, never cancelled: a manager gone by then raises nothing.
    nh::Scheduler::CallDelayed(10.0f, [self = nh::Ref<ZuvManager>(this)] {
        if (ZuvManager* manager = self.Get()) manager->OnGameOverEvent.Invoke();
    });
}
