/*
 * Answers questions about the machine from uname, a firmware file and an identifier kept on disk.
 * The identifier comes from the first source that has it: the cached copy, the file in the data
 * folder, then fresh random bytes, which are written to that file. One mutex guards the cache, in
 * the lookup as in the reset. The model, host and system queries keep no state and ask again on
 * each call.
 */
#include "engine/system_info.h"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"

namespace engine {
namespace {

constexpr std::size_t kIdBytes = 16;
constexpr std::string_view kIdFile = "device_id";

std::mutex idMutex;
std::string cachedId;

bool IsValidId(std::string_view text) {
    // Exactly 32 hex digits in either case, so a line end must be trimmed off first. The cast
    // matters because isxdigit is undefined for negative char values.
    return text.size() == kIdBytes * 2 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

std::string MakeId() {
    std::array<unsigned char, kIdBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        LogError("deviceUniqueIdentifier: no random bytes available");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bytes) {
        // High half first: the byte 0x3f becomes "3f".
        id += kHex[byte >> 4];
        id += kHex[byte & 0xf];
    }
    return id;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.pop_back();
    return text;
}

}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    // Held across the file read and write, so two threads asking first get one identifier instead
    // of making one each.
    std::lock_guard lock(idMutex);
    if (!cachedId.empty()) return cachedId;
    const std::filesystem::path folder = DataDir();
    const std::filesystem::path file = folder.empty() ? std::filesystem::path() : folder / kIdFile;
    std::string stored;
    if (!file.empty() && FileExists(file) && ReadFile(file, stored)) {
        stored = Trimmed(stored);
        if (IsValidId(stored)) return cachedId = stored;
        LogWarning("deviceUniqueIdentifier: " + file.string() + " holds no valid identifier; making a new one");
    }
    std::string id = MakeId();
    // A failure is not cached, so the next call tries again.
    if (id.empty()) return id;
    std::string error;
    if (file.empty() || !WriteFileAtomic(file, id + "\n", &error)) {
        LogError("deviceUniqueIdentifier: cannot keep the identifier: " + (file.empty() ? "no data folder" : error));
    }
    // Cached even when the write failed, so the answer stays the same for the rest of this run.
    return cachedId = id;
}

void SystemInfo::ResetForTests() {
    std::lock_guard lock(idMutex);
    cachedId.clear();
}

std::string SystemInfo::deviceModel() {
    std::string model;
    if (ReadFile("/sys/devices/virtual/dmi/id/product_name", model)) {
        model = Trimmed(model);
        if (!model.empty()) return model;
    }
    utsname name{};
    return ::uname(&name) == 0 ? std::string(name.machine) : std::string("unknown");
}

std::string SystemInfo::deviceName() {
    utsname name{};
    return ::uname(&name) == 0 ? std::string(name.nodename) : std::string("unknown");
}

std::string SystemInfo::operatingSystem() {
    utsname name{};
    if (::uname(&name) != 0) return "unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

}  // namespace engine
