#include "level/song.h"

#include "engine/json_reader.h"
#include "engine/text_assets.h"

namespace starhop {

void ReadJsonFields(const engine::JsonReader& reader, Song& record) {
    reader.Field("id", record.id);
    reader.Field("s_Name", record.s_Name);
    reader.Field("name_bin", record.name_bin);
    std::string kind(TypeSongName(record.typeSong));
    reader.Field("typeSong", kind);
    const std::optional<TypeSong> type = ParseTypeSong(kind);
    if (!type) reader.Fail("typeSong \"" + kind + "\" is not Default, Ad or Currency_Soft");
    record.typeSong = *type;
    reader.Field("s_TimeBeat", record.s_TimeBeat);
    reader.Field("distanceBeat", record.distanceBeat);
    reader.Field("audio", record.audio);
    reader.Field("bpm", record.bpm);
    reader.Field("seconds", record.seconds);
    reader.Field("difficulty", record.difficulty);
}

void ReadJsonFields(const engine::JsonReader& reader, DataSong& record) { reader.Field("songs", record.songs); }

DataSong ReadDataSong(std::string_view text, std::string_view source) {
    return engine::ReadJsonRecord<DataSong>(text, source);
}

std::optional<DataSong> LoadDataSong(std::string_view relativePath, std::string* error) {
    std::optional<engine::TextAsset> asset = engine::LoadTextAsset(relativePath, error);
    if (!asset) return std::nullopt;
    try {
        return ReadDataSong(asset->text, relativePath);
    } catch (const engine::JsonError& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace starhop
