/*
 * Builds the objects that scenes share: the developer console, the Services object with its
 * components, and the sound holder with one audio source for music and one for each effect that
 * loads. Each of the two Ensure functions first looks for a living instance and returns if it
 * finds one, so any scene may call them. Sound effects pass through a process-wide cache of
 * decoded clips, so a sound holder built again reuses them. A settings asset or effect that fails
 * to load is logged, and building goes on.
 */
#include "game/startup_objects.h"

#include <filesystem>
#include <map>
#include <string>

#include "console/developer_console.h"
#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/text_assets.h"
#include "game/save_trouble_notice.h"
#include "level/sound_manager.h"
#include "screens/fps_display.h"
#include "services/analytic_service.h"
#include "services/apps_flyer_service.h"
#include "services/firebase_manager.h"
#include "services/game_initial_manager.h"
#include "services/initial_setting_data.h"
#include "services/user_properties_tracker.h"

namespace starhop {

namespace {
std::string FrameRateAnswer() { return FPSDisplay::Shown() ? "Frame-rate overlay on" : "Frame-rate overlay off"; }

// The game's own switches beside the console's commands.
void AddGameCommands(console::CommandRegistry& registry) {
    // Fps is registered twice: this form takes no parameter and flips the overlay, the next one
    // takes the wanted state.
    registry.Add("Fps", "Show or hide the frame-rate overlay in levels (the choice is kept)", [] {
        FPSDisplay::SetShown(!FPSDisplay::Shown());
        return FrameRateAnswer();
    });
    registry.Add("Fps", console::CommandParameter{"on|off"}, "Show (on) or hide (off) the frame-rate overlay",
                 [](const std::string& value) {
                     // The match is exact: any other value gets this hint back and leaves the
                     // overlay as it was.
                     if (value != "on" && value != "off") return std::string("Fps takes on or off");
                     FPSDisplay::SetShown(value == "on");
                     return FrameRateAnswer();
                 });
}
}  // namespace

void EnsureStartupServices() {
    // The GameInitialManager added below doubles as the mark that the services exist, so a
    // repeated call leaves here before a second console or Services object is made.
    if (engine::FindFirstObjectByType<GameInitialManager>() != nullptr) return;
    engine::World::BuildScope scope;

    engine::GameObject& console = engine::GameObject::Create("GMCommand");
    AddGameCommands(console.AddComponent<DeveloperConsole>().registry());
    engine::DontDestroyOnLoad(console);

    engine::GameObject& services = engine::GameObject::Create("Services");
    auto& firebase = services.AddComponent<FirebaseManager>();
    firebase.enableFirebaseAnalytic = true;
    firebase.enableFirebaseRemoteConfig = true;
    firebase.enableFirebaseCloudMessage = true;
    services.AddComponent<AnalyticService>();
    services.AddComponent<UserPropertiesTracker>();
    services.AddComponent<AppsFlyerService>();
    services.AddComponent<SaveTroubleNotice>();
    auto& startup = services.AddComponent<GameInitialManager>();
    std::string error;
    startup.settingJson = engine::LoadTextAsset(std::string(kBuildSettingsAsset), &error);
    // A failed load leaves settingJson empty; the error is logged and the rest of the set-up still
    // runs.
    if (!startup.settingJson) engine::LogError("start-up: " + error);
    startup.gmCommand = console;
    engine::DontDestroyOnLoad(services);
}

namespace {
// Loading and decoding can each fail; both log a warning and give null, so the caller can carry on
// without that sound.
std::shared_ptr<const engine::AudioClip> DecodeSoundEffect(std::string_view file) {
    std::string error;
    std::optional<engine::TextAsset> bytes = engine::LoadTextAsset(file, &error);
    if (!bytes) {
        engine::LogWarning("sound effect: " + error);
        return nullptr;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->text.data());
    auto clip = engine::AudioClip::DecodeOggVorbis(std::span<const std::uint8_t>(data, bytes->text.size()),
                                                   std::string(file), &error);
    if (!clip) engine::LogWarning("sound effect: " + error);
    return clip;
}

// Effects are short: decoded whole once, so playing one costs nothing. Once a process: the
// clips never change, and a process that builds many levels (a score server's verifier) would
// otherwise spend a fifth of each run decoding them again.
std::shared_ptr<const engine::AudioClip> LoadSoundEffect(std::string_view file) {
    static std::map<std::filesystem::path, std::shared_ptr<const engine::AudioClip>> decoded;
    // The assets root is part of the key, so the same file name under another root is decoded
    // afresh.
    const std::filesystem::path key = engine::AssetsRoot() / file;
    if (const auto found = decoded.find(key); found != decoded.end()) return found->second;
    std::shared_ptr<const engine::AudioClip> clip = DecodeSoundEffect(file);
    // A failure is not remembered: null stays out of the map, and the next call tries the file
    // again.
    if (clip) decoded.emplace(key, clip);
    return clip;
}
}  // namespace

void EnsureSoundManager(const std::shared_ptr<const DataSong>& catalogue) {
    // While a manager is alive, the catalogue passed in is ignored.
    if (SoundManager::Instance() != nullptr) return;
    engine::World::BuildScope scope;
    engine::GameObject& holder = engine::GameObject::Create("SoundManager");
    holder.AddComponent<engine::AudioSource>();
    auto& sound = holder.AddComponent<SoundManager>();
    sound.dataSong = catalogue;
    sound.music = engine::Handle<engine::AudioSource>(holder.GetComponent<engine::AudioSource>());
    for (std::size_t i = 0; i < kSoundEffectFiles.size(); ++i) {
        const std::shared_ptr<const engine::AudioClip> clip = LoadSoundEffect(kSoundEffectFiles[i]);
        // The slot of an effect that failed is skipped, not closed up: if file 1 is missing, file
        // 2 still lands in effects[2], so indices keep matching kSoundEffectFiles.
        if (!clip) continue;
        engine::GameObject& player = engine::GameObject::Create(std::string(kSoundEffectFiles[i]), &holder.transform());
        auto& source = player.AddComponent<engine::AudioSource>();
        source.SetClip(clip);
        sound.effects[i] = engine::Handle<engine::AudioSource>(&source);
    }
    sound.ApplyVolumes();
}

}  // namespace starhop
