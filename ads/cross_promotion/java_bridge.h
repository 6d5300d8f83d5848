#pragma once
// A stand-in for the platform's Java bridge: classes with static methods, looked up by their
// fully qualified name, and text messages sent back to a named receiver in the game, which
// collects them on the main thread. The latest calls are kept in memory for tests and tools, at
// most kKeptCalls of them (never logged: their arguments may hold secret keys, so they are not
// kept longer than that either).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace starhop::standin {

class JavaBridgeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JavaBridge {
public:
    static constexpr std::size_t kKeptCalls = 64;
    using StaticMethod = std::function<std::int32_t(const std::vector<std::string>& args)>;
    struct Call {
        std::string className;
        std::string method;
        std::vector<std::string> args;
    };

    static void DefineClass(const std::string& className, std::map<std::string, StaticMethod> methods);
    [[nodiscard]] static bool HasClass(const std::string& className);
    // Throws JavaBridgeError for an unknown class or method.
    static std::int32_t CallStatic(const std::string& className, const std::string& method,
                                   const std::vector<std::string>& args);

    // The latest calls, oldest first.
    [[nodiscard]] static std::vector<Call> Calls();
    static void ClearCalls();

    // May be called from any thread.
    static void SendMessage(const std::string& receiver, const std::string& text);
    // The messages for `receiver` so far, oldest first; they are removed.
    [[nodiscard]] static std::vector<std::string> TakeMessages(std::string_view receiver);

    // The device's advertising identifier; by default this installation's device identifier.
    [[nodiscard]] static std::string AdvertisingIdentifier();
    static void SetAdvertisingIdentifier(std::optional<std::string> identifier);

    // Forgets classes, calls, messages and the identifier override.
    static void Reset();
};

// A handle on a Java class; creating it for an unknown class throws JavaBridgeError.
class JavaClass {
public:
    explicit JavaClass(std::string className);
    template <class... Args>
    // NOLINTNEXTLINE(modernize-use-nodiscard): a call into Java, not a query; callers may drop its status.
    std::int32_t CallStatic(const std::string& method, const Args&... args) const {
        return JavaBridge::CallStatic(className_, method, std::vector<std::string>{std::string(args)...});
    }
    [[nodiscard]] const std::string& className() const { return className_; }

private:
    std::string className_;
};

}  // namespace starhop::standin
