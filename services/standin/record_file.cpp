/*
 * Lines pass under one mutex to an asynchronous writer that the first Write() opens, so a record
 * that gets no lines opens no file.
 */
#include "services/standin/record_file.h"

#include "engine/log.h"
#include "engine/paths.h"

namespace starhop::standin {

std::filesystem::path RecordFile::Path() const { return engine::DataDir() / fileName_; }

void RecordFile::Write(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (!writer_.IsOpen()) {
        if (failed_) return;
        std::string error;
        if (!writer_.Open(Path(), &error)) {
            // Later lines now return at the check above, without another attempt to open or
            // another log entry.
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
