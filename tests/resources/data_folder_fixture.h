#pragma once
// Every test gets a blank engine and a fresh writable data folder.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_test.h"

namespace starhop::testing {

class DataFolderTest : public engine::testing::EngineTest {
protected:
    [[nodiscard]] std::string Folder() const { return folder_.path().string(); }
};

}  // namespace starhop::testing
