/*
 * Splits a text of names into a list at init, then shows that list page by page on two labels.
 * Each run draws names out of `patrons` for the first label, then the second, and a delayed end
 * closes the run. `patrons` carries the progress from one run to the next: a name that has been
 * drawn is gone from it, and an empty list is what sets `Finished`.
 */
#include "flow/presentation/SupporterCreditsAuto.h"

#include "engine/base/Random.h"
#include "engine/data/TextAsset.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"

namespace GraphTasks {

std::string SupporterCreditsAuto::OnInit() {
    const std::shared_ptr<nh::TextAsset> names = patronsText.value();
    if (!names) return "has no supporters' text (patronsText)";
    // Every line is a name, empty lines included; the line end that closes the file's last line
    // starts no further one.
    std::string_view text = names->text;
    // Just one line end is dropped: "A\nB\n" gives A and B, while "A\n\n" gives A and an empty
    // name. An empty text still gives one empty name.
    if (text.ends_with('\n')) text.remove_suffix(1);
    nh::Value::List lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        lines.emplace_back(std::string(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    patrons.Set(lines);
    return {};
}

void SupporterCreditsAuto::Draw(nh::Text& label) {
    // The names are drawn from a copy, which is written back once the label is full, so the next
    // label or run goes on from there.
    nh::Value::List left = patrons.value();
    for (int line = 0; line < linesToDisplay.value() && !left.empty(); ++line) {
        // With three names left the index is 0 or 1; with one left it is 0.
        const int count = static_cast<int>(left.size());
        // The draw never reaches the last entry while another is left: it closes the credits.
        const int index = count > 1 ? nh::Random::Range(0, count - 1) : 0;
        const std::string* name = left[static_cast<size_t>(index)].As<std::string>();
        label.text += nh::ToUpperText(name ? *name : std::string()) + "\n";
        left.erase(left.begin() + index);
    }
    patrons.Set(left);
}

void SupporterCreditsAuto::OnExecute() {
    nh::Text* first = creditsUi1.value().Get();
    nh::Text* second = creditsUi2.value().Get();
    // Draw appends, so both labels are emptied before either is filled. The first takes its share
    // first: 13 names at 10 lines a label give 10 and 3. A missing label takes no names.
    if (first) first->SetText({});
    if (second) second->SetText({});
    if (first) Draw(*first);
    if (second) Draw(*second);
    // `Finished` is set before the task ends, so whatever the graph runs next can already read it.
    // A run stopped during the wait does not set it, though its names stay drawn.
    wait_.Start(*this, WaitTime.value(), [this] {
        if (patrons.view().empty()) Finished.Set(true);
    });
}

void SupporterCreditsAuto::OnStop(bool) { wait_.Cancel(); }

NH_REGISTER_TASKS(SupporterCredits) {
    nh::TaskRegistry::Action<SupporterCreditsAuto>("SupporterCreditsAuto")
        .Param("creditsUi1", &SupporterCreditsAuto::creditsUi1)
        .Param("creditsUi2", &SupporterCreditsAuto::creditsUi2)
        .Param("patronsText", &SupporterCreditsAuto::patronsText)
        .Param("linesToDisplay", &SupporterCreditsAuto::linesToDisplay)
        .Param("Finished", &SupporterCreditsAuto::Finished)
        .Param("WaitTime", &SupporterCreditsAuto::WaitTime)
        .Param("patrons", &SupporterCreditsAuto::patrons, nh::VarType{nh::VarKind::List, nh::VarKind::String, {}});
}

} // namespace GraphTasks
