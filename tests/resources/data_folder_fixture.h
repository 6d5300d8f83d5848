#pragma once
// Every test gets a blank engine and a fresh writable data folder.
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "tests/engine/temp_folder.h"

namespace starhop::testing {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FrameLoop::Reset();
        engine::Application::SetDataDirOverride(data.path());
    }
    void TearDown() override {
        engine::FrameLoop::Reset();
        engine::Application::SetDataDirOverride({});
    }
    [[nodiscard]] std::string Folder() const { return data.path().string(); }

    engine::testing::TempFolder data;
};

}  // namespace starhop::testing
