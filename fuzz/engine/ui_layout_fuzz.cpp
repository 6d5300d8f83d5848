// Any bytes either read as a layout or raise JsonError; a layout read is laid onto a small widget
// tree and either lays or names what it could not lay. Nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/frame_loop.h"
#include "engine/game_object.h"
#include "engine/json_reader.h"
#include "engine/ui_button.h"
#include "engine/ui_layout.h"
#include "engine/ui_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::Layout layout = engine::ReadLayout(text, "fuzz.json");
        engine::GameObject& root = engine::GameObject::Create("Canvas");
        engine::GameObject& card = engine::GameObject::Create("Card", &root.transform());
        engine::GameObject& button = engine::GameObject::Create("BtnTiming", &card.transform());
        button.AddComponent<engine::Button>();
        engine::GameObject::Create("Caption", &button.transform()).AddComponent<engine::Text>();
        (void)engine::ApplyLayout(root, layout);
        engine::FrameLoop::Reset();
    } catch (const engine::JsonError&) {}
    return 0;
}
