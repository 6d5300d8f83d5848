/*
 * Answers attribution calls from a loaded configuration and writes a JSON line for each tracking
 * or set-up call. The methods share one line buffer, one record file and the started flag, all
 * guarded by mutex_, so a line is built and written under a single lock. Configure swaps the
 * configuration and the record together and returns the service to its not-started state.
 */
#include "services/standin/attribution_service.h"

#include <stdexcept>

namespace starhop::standin {

AttributionService& AttributionService::Instance() {
    static AttributionService instance;
    return instance;
}

AttributionService::AttributionService() {
    config_ = LoadStandinConfig("attribution_service.json", &ParseAttributionConfig);
    // Must follow the load, because the file name comes from the configuration.
    record_ = std::make_unique<RecordFile>(config_.record_file);
}

void AttributionService::Configure(const AttributionConfig& config) {
    std::lock_guard lock(mutex_);
    // The old record is closed before the next one opens, as both configurations may name the same
    // file. The old RecordFile is then destroyed, so a reference from record() must not be kept
    // across this call.
    record_->Close();
    config_ = config;
    record_ = std::make_unique<RecordFile>(config_.record_file);
    started_ = false;
}

void AttributionService::SetDeveloperKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    // line_ is reused by the other calls, so the lock has to last until Write has taken the text.
    line_.Begin().Key("call").String("set_developer_key").Key("key_given").Bool(!key.empty());
    record_->Write(line_.End().text());
}

void AttributionService::SetAppId(std::string_view appId) {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("set_app_id").Key("app_id").String(appId);
    record_->Write(line_.End().text());
}

void AttributionService::Initialize(std::string_view developerKey) {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("initialize").Key("key_given").Bool(!developerKey.empty());
    line_.Key("started").Bool(!config_.start_fails);
    // Written before the possible throw, so a failed start also leaves a line, with "started"
    // false.
    record_->Write(line_.End().text());
    if (config_.start_fails) throw std::runtime_error(config_.start_error_message);
    // Reached only when the start succeeds; a throw leaves the flag as it was.
    started_ = true;
}

void AttributionService::GetConversionData(std::string_view receiverObjectName) {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("get_conversion_data").Key("receiver").String(receiverObjectName);
    line_.Key("data").BeginObject();
    // The configured conversion data goes into the record line, nested under "data".
    for (const auto& [key, value] : config_.conversion_data) line_.Key(key).String(value);
    line_.EndObject();
    record_->Write(line_.End().text());
}

void AttributionService::TrackAppLaunch() {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("track_app_launch");
    record_->Write(line_.End().text());
}

void AttributionService::TrackRichEvent(std::string_view name, const TextParams& params) {
    std::lock_guard lock(mutex_);
    line_.Begin().Key("call").String("track_rich_event").Key("name").String(name).Key("params").BeginObject();
    // Parameters keep the caller's order.
    for (const auto& [key, value] : params) line_.Key(key).String(value);
    line_.EndObject();
    record_->Write(line_.End().text());
}

bool AttributionService::IsStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

}  // namespace starhop::standin
