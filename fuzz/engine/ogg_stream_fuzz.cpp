/*
 * Runs the input bytes through the shared FuzzStream routine, with OggStream::Open as the opener.
 */
#include "engine/ogg_stream.h"
#include "fuzz/engine/stream_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzStream(data, size, "stream.ogg",
                      [](const std::string& path, std::string* error) { return engine::OggStream::Open(path, error); });
}
