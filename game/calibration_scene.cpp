#include "game/calibration_scene.h"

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

// A label the code writes to; calibration.json places and styles it.
engine::Text& Label(const char* name, engine::GameObject& parent) {
    auto& label = UiNode(name, parent).AddComponent<engine::Text>();
    label.raycastTarget = false;
    return label;
}

engine::Button& Action(const char* name, engine::GameObject& parent,
                       const engine::Handle<CalibrationController>& screen, void (CalibrationController::*press)()) {
    engine::GameObject& object = UiNode(name, parent);
    object.AddComponent<engine::Image>();
    auto& button = object.AddComponent<engine::Button>();
    button.onClick.AddListener([screen, press] {
        if (CalibrationController* controller = screen.Get()) (controller->*press)();
    });
    return button;
}

}  // namespace

void BuildCalibrationScene() {
    engine::World::BuildScope scope;
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    StretchOverParent(canvas.AddComponent<engine::RectTransform>());
    auto& screen = canvas.AddComponent<CalibrationController>();
    const engine::Handle<CalibrationController> handle(&screen);

    screen.txtResult = engine::Handle<engine::Text>(&Label("TxtResult", canvas));
    screen.txtTaps = engine::Handle<engine::Text>(&Label("TxtTaps", canvas));
    engine::GameObject& marker = UiNode("BeatMarker", canvas);
    marker.AddComponent<engine::Image>().raycastTarget = false;
    marker.SetActive(false);
    screen.marker = engine::Handle<engine::GameObject>(&marker);

    screen.btnAccept =
        engine::Handle<engine::Button>(&Action("BtnAccept", canvas, handle, &CalibrationController::btnAcceptClick));
    Action("BtnRetry", canvas, handle, &CalibrationController::btnRetryClick);
    Action("BtnCancel", canvas, handle, &CalibrationController::btnCancelClick);

    engine::GameObject& metronome = engine::GameObject::Create("Metronome");
    auto& source = metronome.AddComponent<engine::AudioSource>();
    source.SetClip(CalibrationController::MetronomeClip());
    screen.metronome = engine::Handle<engine::AudioSource>(&source);
    ApplyScreenLayout(canvas, "screens/calibration.json");
}

}  // namespace starhop
