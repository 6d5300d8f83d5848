#include "services/standin/record_file.h"

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/xdg_folders.h"

namespace starhop::standin {

std::filesystem::path RecordFile::Path() const {
    // Without a state folder there is no place for the record; never the working folder.
    const std::filesystem::path folder = engine::StateDir();
    return folder.empty() ? folder : folder / fileName_;
}

void RecordFile::Write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!writer_.IsOpen()) {
        // Lines after a failed open end here, with no new attempt and no second error.
        if (failed_) return;
        std::string error;
        const std::filesystem::path path = Path();
        if (path.empty()) {
            failed_ = true;
            if (!engine::IsDataDirDisabled()) {
                engine::LogError("Service record " + fileName_ + ": no state folder; lines are dropped");
            }
            return;
        }
        if (!writer_.Open(path, &error)) {
            failed_ = true;
            engine::LogError("Service record " + fileName_ + ": " + error);
            return;
        }
        writer_.SetRotation(engine::kRecordRotation);
    }
    writer_.Write(line);
}

void RecordFile::Flush() {
    std::lock_guard lock(mutex_);
    writer_.Flush();
}

void RecordFile::Close() {
    std::lock_guard lock(mutex_);
    writer_.Close();
    failed_ = false;
}

}  // namespace starhop::standin
