#pragma once
// Wraps the analytics, remote-configuration and messaging service: dependency check, the three
// module switches, event logging with typed parameters, fetch and activation of remote values,
// and the messaging handlers. The service answers on worker threads; those answers reach the
// main thread only through DoOnMainThread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listener_list.h"
#include "services/analytic_params.h"
#include "services/singletons.h"
#include "services/standin/cloud_service.h"

namespace starhop {

class FirebaseManager : public ComponentSingleton<FirebaseManager> {
public:
    // Editor values.
    bool enableFirebaseCloudMessage = false;
    bool enableFirebaseRemoteConfig = false;
    bool enableFirebaseAnalytic = false;
    float remoteConfigFetchTimeExpire = 0;  // hours

    static constexpr std::string_view topic = "TestTopic";
    // Raised on the main thread: readiness (true) and the end of each fetch (whether it worked).
    static inline engine::ListenerList<bool> onCheckFirebaseDependencyFinish;
    static inline engine::ListenerList<bool> onRemoteConfigFetchComplete;

    FirebaseManager();

    // Starts the dependency check. Main thread.
    void Init();
    void FetchRemoteDataData(bool isTest);
    void InitFirebaseProperties() {}

    [[nodiscard]] bool IsFirebaseAnalyticInitSuccess() const { return shared_->analyticsReady.load(); }
    [[nodiscard]] standin::DependencyStatus dependencyStatus() const { return shared_->status.load(); }

    void LogEvent(std::string_view eventName);
    void LogEvent(std::string_view eventName, std::span<const standin::ServiceParameter> para);
    void LogEvent(std::string_view eventName, const AnalyticParams& para);

    [[nodiscard]] std::int32_t GetIntValueRemoteConfig(std::string_view name) const;
    [[nodiscard]] float GetFloatValueRemoteConfig(std::string_view name) const;
    [[nodiscard]] std::string GetStringValueRemoteConfig(std::string_view name) const;
    [[nodiscard]] bool GetBoolValueRemoteConfig(std::string_view name) const;
    void DisplayAllKeys() const;

    // Messaging notifications; they run on the service's delivering thread and only log.
    virtual void OnMessageReceived(const standin::ReceivedMessage& e);
    virtual void OnTokenReceived(const std::string& token);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // What the worker-thread completions touch; it outlives the component if need be.
    struct Shared {
        std::atomic<bool> analyticsReady{false};
        // The player's analytics consent, set on the main thread, read where the service starts.
        std::atomic<bool> analyticsConsent{false};
        std::atomic<standin::DependencyStatus> status{standin::DependencyStatus::UnavailableOther};
        bool enableMessage = false;
        bool enableRemoteConfig = false;
        bool enableAnalytic = false;
        float fetchExpireHours = 0;
    };

    static void Initialise(const std::shared_ptr<Shared>& shared);
    static void StartFetch(float expireHours);
    static void HandleFetchResult(bool isError);
    void DetachHandlers();
    void PassConsent();

    std::shared_ptr<Shared> shared_;
    int messageHandler_ = 0;
    int tokenHandler_ = 0;
    engine::ListenerId consentHandler_ = 0;
    std::vector<standin::ServiceParameter> params_;  // reused for every event
    std::string name_;
};

}  // namespace starhop
