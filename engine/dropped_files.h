#pragma once
// Files the player dropped on the window, oldest first: the platform adds them, the game takes
// them. Safe from any thread.
#include <filesystem>
#include <vector>

namespace engine {

void AddDroppedFile(std::filesystem::path path);
[[nodiscard]] std::vector<std::filesystem::path> TakeDroppedFiles();
[[nodiscard]] bool HasDroppedFiles();

}  // namespace engine
