#pragma once
// A song file of any bytes streamed as the audio backend does: open, read in queue-sized pieces,
// seek back, read again. It either plays or is refused; it never crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

template <typename Open>
int FuzzStream(const std::uint8_t* data, std::size_t size, const char* fileName, Open open) {
    static const engine::testing::TempFolder folder;
    const std::string path = (folder / fileName).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string error;
    if (auto stream = open(path, &error)) {
        std::vector<std::int16_t> pcm(2048 * static_cast<std::size_t>(stream->channels()));
        std::int64_t total = 0;
        for (int pieces = 0; pieces < 64; ++pieces) {
            const std::int64_t got = stream->Read(pcm);
            if (got < 0 || got > 2048) __builtin_trap();
            if (got == 0) break;
            total += got;
        }
        if (stream->position() < total) __builtin_trap();
        (void)stream->Seek(stream->frames() / 2);
        (void)stream->Read(pcm);
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
