// FLAC and MP3 through libsndfile, whatever the bytes.
#include "engine/sndfile_stream.h"
#include "fuzz/engine/stream_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzStream(data, size, "stream.bin", [](const std::string& path, std::string* error) {
        return engine::SndfileStream::Open(path, error);
    });
}
