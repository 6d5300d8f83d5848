/*
 * Process-wide services behind static functions: folder lookups forwarded to the path helpers, a
 * quit flag, and handing web and mail addresses to an outside program. Quit ends nothing by
 * itself; it raises a flag that stays up until ClearQuitRequest, so a loop has to poll it.
 */
#include "engine/application.h"

#include <spawn.h>
#include <sys/wait.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/paths.h"

extern char** environ;

namespace engine {
namespace {

std::atomic<bool> quitRequested{false};

std::mutex& OpenerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to shared state, so callers hold OpenerMutex for as long as they use it.
std::string& Opener() {
    static std::string opener = "xdg-open";
    return opener;
}

bool HasSchemePrefix(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(b)) == a; });
}

}  // namespace

std::string Application::persistentDataPath() { return DataDir().string(); }
std::string Application::streamingAssetsPath() { return StreamingAssetsDir().string(); }
void Application::SetDataDirOverride(const std::filesystem::path& folder) { engine::SetDataDirOverride(folder); }
void Application::SetAssetsRootOverride(const std::filesystem::path& folder) { engine::SetAssetsRootOverride(folder); }

bool Application::IsOpenableUrl(std::string_view url) {
    // Control characters and spaces never belong in an address and could confuse the opener.
    const bool clean =
        std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
    // Requiring one of these prefixes also keeps file paths, empty text and anything starting with
    // a dash from reaching the opener as its argument.
    return clean &&
           (HasSchemePrefix(url, "http://") || HasSchemePrefix(url, "https://") || HasSchemePrefix(url, "mailto:"));
}

void Application::SetUrlOpener(std::string program) {
    std::lock_guard lock(OpenerMutex());
    Opener() = std::move(program);
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        LogWarning("OpenURL refused \"" + std::string(url) + "\": only http, https and mailto addresses open");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page has no programs to start: the browser opens the address in a new tab.
    const std::string address(url);
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address.c_str());
    return true;
#else
    std::string program;
    {
        // Copied under the lock so that SetUrlOpener can change the setting while the spawn below
        // works on its own string.
        std::lock_guard lock(OpenerMutex());
        program = Opener();
    }
    // argv needs writable, null-terminated text, which a string_view does not promise. No shell is
    // involved, so characters such as & in an address reach the program unchanged.
    std::string argument(url);
    std::vector<char*> argv = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // Returns the error number itself instead of setting errno, hence strerror(result). Success
    // means only that the opener started.
    const int result = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) {
        LogError("OpenURL: cannot start " + program + ": " + std::strerror(result));
        return false;
    }
    // Some openers wait for the browser to close: reap the child off the calling thread.
    std::thread([child] {
        // The thread outlives this call, so it holds the process id by value. The exit status is
        // dropped: an opener that fails later goes unreported.
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
#endif
}

void Application::Quit() { quitRequested.store(true); }
bool Application::IsQuitRequested() { return quitRequested.load(); }
void Application::ClearQuitRequest() { quitRequested.store(false); }

std::string_view Application::version() { return STARHOP_VERSION; }
std::string_view Application::identifier() { return "com.starhop.game"; }
std::string_view Application::productName() { return "Starhop"; }

}  // namespace engine
