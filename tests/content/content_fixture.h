#pragma once
// Small helpers the content tests share: MIDI bytes by hand, temporary files, outside commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "content/midi_writer.h"
#include "tests/support/temp_folder.h"

namespace starhop::test {

using Bytes = std::vector<std::uint8_t>;

// A file of one track holding exactly these bytes (no end-of-track added).
inline Bytes OneTrackFile(std::initializer_list<std::uint8_t> trackBytes, std::uint16_t division = 480) {
    MidiWriter writer(0, division);
    writer.AddTrack().Raw(Bytes(trackBytes));
    return writer.Bytes();
}

// One folder for the whole test run, removed with everything in it when the run ends.
inline std::filesystem::path TempDir() {
    static const engine::testing::TempFolder dir;
    return dir.path();
}

inline std::filesystem::path WriteTemp(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = TempDir() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct CommandResult {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Runs a fixed command line of the test's own making; nothing of it comes from outside.
inline CommandResult Run(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, count);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool HasCommand(const std::string& name) { return Run("command -v " + name + " >/dev/null").status == 0; }

inline std::filesystem::path AssetsDir() {
    const char* assets = std::getenv("STARHOP_ASSETS");
    return assets != nullptr ? std::filesystem::path(assets) : std::filesystem::path("assets");
}

}  // namespace starhop::test
