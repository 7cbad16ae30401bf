/*
 * Registers TestLamp's fields under the names data files use, and swaps the resource root for a
 * temporary folder that tests fill with files.
 */
#include "tests/engine/data/DataProbes.h"

#include <atomic>
#include <fstream>

#include <unistd.h>

#include "engine/reflect/TypeRegistry.h"

namespace nh::test {

NH_REGISTER(TestLamp, "TestLamp")
    .Field("intensity", &TestLamp::intensity)
    .Field("hinge", &TestLamp::hinge)
    .Field("partner", &TestLamp::partner)
    .Field("peerLamp", &TestLamp::peerLamp)
    .Field("glowFrom", &TestLamp::glowFrom)
    .Field("onLit", &TestLamp::onLit);

// The old root is saved in the initialiser, before SetRoot replaces it.
AssetFolder::AssetFolder() : previousRoot_(Resources::Root()) {
    static std::atomic<int> counter{0};
    // The process id and counter keep parallel test runs, and several folders in one run, apart.
    root_ = (std::filesystem::temp_directory_path() /
             ("nh-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    Resources::SetRoot(root_);
}

AssetFolder::~AssetFolder() {
    Resources::SetRoot(previousRoot_);
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

void AssetFolder::Write(const std::string& relativePath, const std::string& text) const {
    const std::filesystem::path path = std::filesystem::path(root_) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace nh::test
