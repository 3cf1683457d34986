// What the raster tests share: a scripted dialogs backend, and a check at the end of every test
// that no drawing-surface handle was left behind and no section was released before its context.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/surface.h"
#include "testing/scripted_dialogs.h"
#include "testing/target_pixel.h"

namespace ripper::raster {

class RasterTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (platform::HDC target : targets) platform::ReleaseTargetSurface(target);
        EXPECT_EQ(platform::LiveContexts(), contexts);
        EXPECT_EQ(platform::LiveSections(), sections);
        EXPECT_EQ(platform::LiveTargets(), liveTargets);
        EXPECT_EQ(platform::RefusedDeletes(), refused);
    }

    // A black target surface, released at the end of the test.
    platform::HDC Target(std::int32_t width, std::int32_t height) {
        targets.push_back(platform::CreateTargetSurface(width, height));
        return targets.back();
    }

    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope{dialogs};
    std::vector<platform::HDC> targets;
    const std::size_t contexts = platform::LiveContexts();
    const std::size_t sections = platform::LiveSections();
    const std::size_t liveTargets = platform::LiveTargets();
    const std::size_t refused = platform::RefusedDeletes();
};

}  // namespace ripper::raster
