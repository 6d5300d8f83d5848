#pragma once
// Stand-in for the install-attribution service, configured from
// assets/services/attribution_service.json (whether it starts, the conversion data it reports)
// and recording every call as JSON lines. The developer key is never recorded, only whether
// one was given.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/standin/json_line.h"
#include "services/standin/record_file.h"
#include "services/standin/standin_config.h"

namespace starhop::standin {

// Text parameters of a rich event, in the order given.
using TextParams = std::vector<std::pair<std::string, std::string>>;

class AttributionService {
public:
    static AttributionService& Instance();

    void Configure(const AttributionConfig& config);

    void SetDeveloperKey(std::string_view key);
    void SetAppId(std::string_view appId);
    // Throws std::runtime_error when the configuration says the service does not start.
    void Initialize(std::string_view developerKey);
    // Records the request; the conversion data goes to the named receiver object.
    void GetConversionData(std::string_view receiverObjectName);
    void TrackAppLaunch();
    void TrackRichEvent(std::string_view name, const TextParams& params);

    [[nodiscard]] bool IsStarted() const;
    [[nodiscard]] RecordFile& record() { return *record_; }

private:
    AttributionService();

    mutable std::mutex mutex_;
    AttributionConfig config_;
    std::unique_ptr<RecordFile> record_;
    JsonLine line_;
    bool started_ = false;
};

}  // namespace starhop::standin
