#pragma once

#include <filesystem>
#include <string>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavigationSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A world whose navigation writes its cache under a private temporary folder.
class NavFixture : public WorldFixture {
protected:
    NavFixture() {
        static int serial = 0;
        folder_ = (std::filesystem::temp_directory_path() /
                   ("nh-nav-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                      .string();
        NavigationSettings s = NavigationSettings::Defaults();
        s.build.cacheFolder = folder_;
        nav().ApplySettings(s);
    }
    ~NavFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    NavigationSystem& nav() { return NavigationSystem::Of(world()); }
    const std::string& cacheFolder() const { return folder_; }

    // A floor slab whose top is at y = 0, spanning [x0, x1] x [z0, z1].
    static void Floor(NavBuildSource& src, float x0, float x1, float z0, float z1) {
        src.AddBox({(x0 + x1) / 2, -0.25f, (z0 + z1) / 2}, {x1 - x0, 0.5f, z1 - z0});
    }
    void Build(const NavBuildSource& src) { ASSERT_TRUE(nav().Build(src, NavCache::Off)); }

    // Two 6 x 6 m rooms, x in [-8, -2] and [2, 8], joined by a corridor 1.6 m wide.
    static NavBuildSource TwoRooms(bool corridor) {
        NavBuildSource src;
        Floor(src, -8, -2, -3, 3);
        Floor(src, 2, 8, -3, 3);
        if (corridor) Floor(src, -2.5f, 2.5f, -0.8f, 0.8f);
        return src;
    }

private:
    std::string folder_;
};

} // namespace nh::test
