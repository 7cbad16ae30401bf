#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "core/hub/Message.h"
#include "engine/base/Log.h"
#include "engine/data/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/dialogue/DialogueSystemUi.h"
#include "flow/dialogue/Typewriter.h"

namespace nh::bench {
namespace {

// The dialogue box on a 1280x720 canvas with three answer buttons, as the house has it.
DialogueSystemUi& BuildBox(World& world) {
    UiSystem::Of(world).SetScreenSize({1280, 720});
    GameObject& root = world.CreateObject("DialogueBox");
    root.AddComponent<Canvas>();
    GameObject& panel = world.CreateObject("Panel", &root.transform());
    panel.AddComponent<RectTransform>();
    auto& ui = root.AddComponent<DialogueSystemUi>();
    root.AddComponent<Typewriter>();
    ui.dialogueCanvas = &panel;
    auto label = [&](const char* name, Transform& parent) -> Text& {
        GameObject& object = world.CreateObject(name, &parent);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = {0.16f, 0.07f};
        rect.anchorMax = {0.84f, 0.21f};
        rect.sizeDelta = {0, 0};
        auto& text = object.AddComponent<Text>();
        text.fontSize = 24;
        return text;
    };
    ui.characterNameUi = &label("Name", panel.transform());
    ui.dialogueUi = &label("Line", panel.transform());
    GameObject& arrow = world.CreateObject("Arrow", &panel.transform());
    ui.arrow = &arrow.AddComponent<RectTransform>();
    for (int i = 0; i < 3; ++i) {
        GameObject& button = world.CreateObject("Answer", &panel.transform());
        button.AddComponent<RectTransform>();
        button.AddComponent<Button>();
        label("Label", button.transform());
    }
    world.Step(1.0f / 60.0f);
    return ui;
}

// One 60 Hz frame of the world with the box typing a long line (arg 1: 600 characters, retyped whenever
// it ends) or showing a finished one (arg 0), the label asked for its layout every frame as a drawing
// would; the label lays its text out again only when the text has changed.
void DialogueBoxFrame(::benchmark::State& state) {
    const bool typing = state.range(0) != 0;
    Log::SetEnabled(false);
    Resources::SetRoot(NH_SOURCE_ASSETS); // the box's font
    World world;
    DialogueSystemUi& ui = BuildBox(world);
    std::string line;
    while (line.size() < 600) line += "The prisoner leans against the bars and whispers about the house. ";
    line.resize(600);
    Typewriter* writer = ui.typewriter.Get();
    writer->Type(line, ui.dialogueUi.Get());
    ui.dialogueCanvas.Get()->SetActive(true);
    Text* text = ui.dialogueUi.Get();
    if (!typing)
        while (writer->Busy) world.Step(1.0f / 60.0f);
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        if (typing && !writer->Busy) writer->Type(line, text);
        world.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(text->Layout());
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(AllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(DialogueBoxFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
