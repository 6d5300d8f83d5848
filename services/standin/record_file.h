#pragma once
// A stand-in's record of what it was asked: JSON lines in the state folder, written on
// a thread of their own. Opened on the first line; every line handed over is on disk after
// Flush(), Close() or destruction (a clean quit).
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/async_line_writer.h"

namespace starhop::standin {

class RecordFile {
public:
    explicit RecordFile(std::string fileName) : fileName_(std::move(fileName)) {}

    void Write(std::string_view line);
    void Flush();
    // Closes the file; the next line opens it again in the state folder of that moment.
    void Close();
    // Where lines go (state folder + file name); empty without a state folder.
    [[nodiscard]] std::filesystem::path Path() const;

private:
    std::string fileName_;
    mutable std::mutex mutex_;
    bool failed_ = false;  // could not open: reported once, lines dropped until Close()
    engine::AsyncLineWriter writer_;
};

}  // namespace starhop::standin
