#include "tests/engine/graph/GraphTestSupport.h"

#include "engine/reflect/TypeRegistry.h"

namespace nh::test {

NH_REGISTER(Lantern, "Lantern");

} // namespace nh::test
