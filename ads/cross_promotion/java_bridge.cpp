/*
 * Keeps one process-wide table of classes, recent calls, waiting messages and the identifier
 * override, all behind a single mutex. A call is recorded, looked up and then run; the method it
 * runs may queue messages, which stay until their receiver takes them.
 */
#include "ads/cross_promotion/java_bridge.h"

#include <deque>

#include "engine/system_info.h"

namespace starhop::standin {

namespace {

struct BridgeState {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, JavaBridge::StaticMethod>> classes;
    std::deque<JavaBridge::Call> calls;
    // The transparent comparison lets TakeMessages search with a string_view without building a
    // string.
    std::multimap<std::string, std::string, std::less<>> messages;  // receiver → text, in arrival order per receiver
    std::optional<std::string> advertisingId;
};

BridgeState& State() {
    // Created on first use, which C++ makes thread-safe, so no order of static initialisation
    // matters.
    static BridgeState state;
    return state;
}

}  // namespace

void JavaBridge::DefineClass(const std::string& className, std::map<std::string, StaticMethod> methods) {
    std::lock_guard lock(State().mutex);
    // Replaces the whole method table of a class already defined; nothing is merged.
    State().classes[className] = std::move(methods);
}

bool JavaBridge::HasClass(const std::string& className) {
    std::lock_guard lock(State().mutex);
    return State().classes.contains(className);
}

std::int32_t JavaBridge::CallStatic(const std::string& className, const std::string& method,
                                    const std::vector<std::string>& args) {
    StaticMethod target;
    {
        std::lock_guard lock(State().mutex);
        // Drops the oldest entry at the limit: with 64 kept, the 65th call pushes out the first.
        if (State().calls.size() == kKeptCalls) State().calls.pop_front();
        // Recorded before the lookup, so calls that fail with an unknown class or method show up
        // in Calls() as well.
        State().calls.push_back(Call{className, method, args});
        const auto found = State().classes.find(className);
        if (found == State().classes.end()) throw JavaBridgeError("java.lang.ClassNotFoundException: " + className);
        const auto entry = found->second.find(method);
        if (entry == found->second.end())
            throw JavaBridgeError("java.lang.NoSuchMethodError: " + className + "." + method);
        // Copied so that it stays valid after the lock is released, even if the class is redefined
        // meanwhile.
        target = entry->second;
    }
    return target(args);  // outside the lock: the method may send messages
}

std::vector<JavaBridge::Call> JavaBridge::Calls() {
    std::lock_guard lock(State().mutex);
    return {State().calls.begin(), State().calls.end()};
}

void JavaBridge::ClearCalls() {
    std::lock_guard lock(State().mutex);
    State().calls.clear();
}

void JavaBridge::SendMessage(const std::string& receiver, const std::string& text) {
    std::lock_guard lock(State().mutex);
    State().messages.emplace(receiver, text);
}

std::vector<std::string> JavaBridge::TakeMessages(std::string_view receiver) {
    std::lock_guard lock(State().mutex);
    std::vector<std::string> taken;
    if (State().messages.empty()) return taken;  // the usual frame: no allocation
    const auto [first, last] = State().messages.equal_range(receiver);
    for (auto it = first; it != last; ++it) taken.push_back(std::move(it->second));
    State().messages.erase(first, last);
    return taken;
}

std::string JavaBridge::AdvertisingIdentifier() {
    {
        std::lock_guard lock(State().mutex);
        // An override set to an empty string is returned as it is; only std::nullopt brings back
        // the device identifier.
        if (State().advertisingId) return *State().advertisingId;
    }
    return engine::SystemInfo::deviceUniqueIdentifier();
}

void JavaBridge::SetAdvertisingIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(State().mutex);
    State().advertisingId = std::move(identifier);
}

void JavaBridge::Reset() {
    std::lock_guard lock(State().mutex);
    State().classes.clear();
    State().calls.clear();
    State().messages.clear();
    State().advertisingId.reset();
}

JavaClass::JavaClass(std::string className) : className_(std::move(className)) {
    // Checked just at creation. The handle keeps only the name, so after a Reset its calls throw
    // from CallStatic instead.
    if (!JavaBridge::HasClass(className_)) throw JavaBridgeError("java.lang.ClassNotFoundException: " + className_);
}

}  // namespace starhop::standin
