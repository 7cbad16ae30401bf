#pragma once

#include <memory>
#include <string>

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "flow/presentation/PresentationTasks.h"

namespace nh {
class Text;
class TextAsset;
} // namespace nh

namespace GraphTasks {

// Credits the game's supporters a page at a time. The names come one a line from `patronsText`,
// read once; each run empties both labels, fills each with up to `linesToDisplay` names drawn at
// random (in upper case, one a line), waits `WaitTime` game seconds and ends, setting `Finished`
// once every name has been shown. The graph runs it again for each further page. Each name shows
// once, and the list's last name is kept for the very end.
class SupporterCreditsAuto : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Text>> creditsUi1;
    nh::Param<nh::Ref<nh::Text>> creditsUi2;
    nh::Param<std::shared_ptr<nh::TextAsset>> patronsText;
    nh::Param<int> linesToDisplay{10};
    nh::Param<bool> Finished{false};
    nh::Param<float> WaitTime{4.0f};
    nh::Param<nh::Value::List> patrons;

protected:
    std::string OnInit() override;
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    void Draw(nh::Text& label);
    DelayedEnd wait_;
};

} // namespace GraphTasks
