/*
 * Builds the calibration screen in code: a canvas carrying the CalibrationController, its labels,
 * beat marker and buttons, and a separate metronome object with the audio source. The controller
 * is created first because the buttons call it through a handle, and its own handles are filled in
 * as the parts appear.
 */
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

engine::Text& Label(const char* name, engine::GameObject& parent, engine::Vector2 at, const char* text, float size) {
    auto& label = UiNode(name, parent, at, {1000, 200}).AddComponent<engine::Text>();
    label.text = text;
    label.fontSize = size;
    label.raycastTarget = false;
    return label;
}

engine::Button& Action(const char* name, const char* caption, engine::GameObject& parent, float x,
                       const engine::Handle<CalibrationController>& screen, void (CalibrationController::*press)()) {
    engine::GameObject& object = UiNode(name, parent, {x, -780}, {300, 130});
    object.AddComponent<engine::Image>();
    auto& button = object.AddComponent<engine::Button>();
    // Both captures are copies, because the caller's handle is a local that is gone by the time a
    // button is pressed. If the controller no longer exists, Get gives null and the press does
    // nothing.
    button.onClick.AddListener([screen, press] {
        if (CalibrationController* controller = screen.Get()) (controller->*press)();
    });
    Label("Caption", object, {0, 0}, caption, 48);
    return button;
}

}  // namespace

void BuildCalibrationScene() {
    // Lives until the function returns, so everything below is created inside the scope.
    engine::World::BuildScope scope;
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    StretchOverParent(canvas.AddComponent<engine::RectTransform>());
    auto& screen = canvas.AddComponent<CalibrationController>();
    const engine::Handle<CalibrationController> handle(&screen);

    Label("Title", canvas, {0, 800}, "Audio timing", 72);
    screen.txtResult = engine::Handle<engine::Text>(&Label("TxtResult", canvas, {0, 560}, "", 48));
    screen.txtTaps = engine::Handle<engine::Text>(&Label("TxtTaps", canvas, {0, 330}, "", 44));
    engine::GameObject& marker = UiNode("BeatMarker", canvas, {0, -100}, {260, 260});
    auto& markerImage = marker.AddComponent<engine::Image>();
    markerImage.sprite = "star_lit.png";
    markerImage.raycastTarget = false;
    // Starts switched off; the controller gets a handle to it just below.
    marker.SetActive(false);
    screen.marker = engine::Handle<engine::GameObject>(&marker);
    Label("Hint", canvas, {0, -420}, "Tap with the clicks. The star flashes on the beat.", 36);

    screen.btnAccept = engine::Handle<engine::Button>(
        &Action("BtnAccept", "Accept", canvas, -340, handle, &CalibrationController::btnAcceptClick));
    // The buttons are 300 wide and 340 apart, which leaves gaps of 40 before the layout is
    // applied. Only Accept is kept on the controller.
    Action("BtnRetry", "Again", canvas, 0, handle, &CalibrationController::btnRetryClick);
    Action("BtnCancel", "Back", canvas, 340, handle, &CalibrationController::btnCancelClick);

    engine::GameObject& metronome = engine::GameObject::Create("Metronome");
    auto& source = metronome.AddComponent<engine::AudioSource>();
    source.SetClip(CalibrationController::MetronomeClip());
    screen.metronome = engine::Handle<engine::AudioSource>(&source);
    // Comes after the canvas nodes are made, since the layout needs them in place. The metronome
    // is not created under this canvas.
    ApplyScreenLayout(canvas, "screens/calibration.json");
}

}  // namespace starhop
