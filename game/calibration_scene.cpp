#include "game/calibration_scene.h"

#include <string>

#include "engine/audio_source.h"
#include "engine/game_object.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_rect_transform.h"
#include "engine/ui_text.h"
#include "game/scene_nodes.h"
#include "game/screen_layouts.h"
#include "screens/calibration_controller.h"

namespace starhop {

namespace {

engine::Text& Label(const char* name, engine::GameObject& parent, engine::Vector2 at, const char* text, float size) {
    auto& label = UiNode(name, parent, at, {1000, 200}).AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = size;
    label.raycastTarget = false;
    return label;
}

engine::Handle<engine::Button> Action(const char* name, const char* caption, engine::GameObject& parent,
                                      engine::Vector2 at, const engine::Handle<CalibrationController>& screen,
                                      void (CalibrationController::*press)()) {
    engine::GameObject& object = UiNode(name, parent, at, {300, 130});
    object.AddComponent<engine::Image>();
    auto& button = object.AddComponent<engine::Button>();
    button.onClick.AddListener([screen, press] {
        if (CalibrationController* controller = screen.Get()) (controller->*press)();
    });
    Label("Caption", object, {0, 0}, caption, 48);
    return HandleOf(button);
}

}  // namespace

void BuildCalibrationScene() {
    engine::World::BuildScope scope;
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    StretchOverParent(canvas.AddComponent<engine::RectTransform>());
    auto& screen = canvas.AddComponent<CalibrationController>();
    const engine::Handle<CalibrationController> handle(&screen);

    Label("Title", canvas, {0, 800}, "Audio timing", 72);
    screen.txtStep = HandleOf(Label("TxtStep", canvas, {0, 700}, "", 40));
    screen.txtResult = HandleOf(Label("TxtResult", canvas, {0, 560}, "", 48));
    screen.txtTaps = HandleOf(Label("TxtTaps", canvas, {0, 330}, "", 44));
    engine::GameObject& histogram = UiNode("Histogram", canvas, {0, 150}, {560, 200});
    for (std::size_t k = 0; k < screen.bars.size(); ++k) {
        const std::string name = "Bar" + std::to_string(k);
        engine::GameObject& bar =
            UiNode(name.c_str(), histogram, {-240.0F + 60.0F * static_cast<float>(k), 0}, {40, 6});
        bar.AddComponent<engine::Image>().raycastTarget = false;
        screen.bars[k] = engine::Handle<engine::RectTransform>(bar.GetComponent<engine::RectTransform>());
    }
    engine::GameObject& marker = UiNode("BeatMarker", canvas, {0, -100}, {260, 260});
    auto& markerImage = marker.AddComponent<engine::Image>();
    markerImage.sprite = "star_lit.png";
    markerImage.raycastTarget = false;
    marker.SetActive(false);
    screen.marker = engine::Handle<engine::GameObject>(&marker);
    screen.txtOffset = HandleOf(Label("TxtOffset", canvas, {0, -330}, "", 48));
    screen.btnMinus = Action("BtnMinus", "-1", canvas, {-340, -330}, handle, &CalibrationController::btnMinusClick);
    screen.btnPlus = Action("BtnPlus", "+1", canvas, {340, -330}, handle, &CalibrationController::btnPlusClick);
    Label("Hint", canvas, {0, -420}, "Tap with the clicks. The star flashes on the beat.", 36);

    screen.btnStep = Action("BtnStep", "VISUAL >", canvas, {0, -620}, handle, &CalibrationController::btnStepClick);
    screen.btnAccept =
        Action("BtnAccept", "Accept", canvas, {-340, -780}, handle, &CalibrationController::btnAcceptClick);
    screen.btnRetry = Action("BtnRetry", "Again", canvas, {0, -780}, handle, &CalibrationController::btnRetryClick);
    screen.btnBack = Action("BtnCancel", "Back", canvas, {340, -780}, handle, &CalibrationController::btnCancelClick);

    engine::GameObject& metronome = engine::GameObject::Create("Metronome");
    auto& source = metronome.AddComponent<engine::AudioSource>();
    source.SetClip(CalibrationController::MetronomeClip());
    screen.metronome = engine::Handle<engine::AudioSource>(&source);
    ApplyScreenLayout(canvas, "screens/calibration.json");
}

}  // namespace starhop
