#pragma once
// Runs an independent command-line tool (openssl, python3) to check our byte formats against.
#include <cstdio>
#include <optional>
#include <string>

#include "engine/files.h"
#include "tests/support/temp_folder.h"

namespace starhop::testing {

[[nodiscard]] inline bool HasTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Standard output of `command`, fed `input` on standard input; none when it fails.
[[nodiscard]] inline std::optional<std::string> RunTool(const std::string& command, const std::string& input = {}) {
    engine::testing::TempFolder folder;
    const auto inputFile = folder / "input";
    if (!engine::WriteFileAtomic(inputFile, input)) return std::nullopt;
    FILE* pipe = ::popen((command + " < '" + inputFile.string() + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
    if (::pclose(pipe) != 0) return std::nullopt;
    return output;
}

}  // namespace starhop::testing
