/*
 * Runs the language controller's static initialisation from a component's Start, so placing the
 * component in a scene is enough to trigger it.
 */
#include "core/language/ManualLanguageAssignTest.h"

#include "core/language/LanguageController.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessoral::Tools::Language::Tests {

NH_REGISTER(ManualLanguageAssignTest, "ManualLanguageAssignTest")
    .Field("targetGuid", &ManualLanguageAssignTest::targetGuid);

void ManualLanguageAssignTest::Start() { LanguageController::InitLanguageController(); }

} // namespace Tessoral::Tools::Language::Tests
