#pragma once
// Scenes registered by name and build index. A load requested during a frame happens at the
// end of that frame: every object of the old scene is destroyed (but those kept alive across
// loads), then the new scene's builder creates its objects, which wake up together.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Scene {
    std::string name;
    int buildIndex = -1;
    int id = 0;  // unique per load
    [[nodiscard]] bool IsValid() const { return buildIndex >= 0; }
};

class SceneManager {
public:
    using Builder = std::function<void()>;
    static void Register(std::string name, int buildIndex, Builder build);
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    [[nodiscard]] static const Scene& GetActiveScene() { return active_; }
    [[nodiscard]] static int sceneCountInBuildSettings() { return static_cast<int>(registered_.size()); }
    [[nodiscard]] static bool HasPendingLoad() { return pending_ >= 0; }

    // Frame loop only.
    static void ProcessPendingLoad();
    static bool LoadNow(int buildIndex);
    static void Reset();

private:
    struct Entry {
        std::string name;
        int buildIndex;
        Builder build;
    };
    static const Entry* FindByIndex(int buildIndex);
    static inline std::vector<Entry> registered_;
    static inline Scene active_;
    static inline int pending_ = -1;
    static inline int nextId_ = 1;
};

}  // namespace engine
