/*
 * Builds the calibration screen's widgets in code and ties them to a CalibrationController. The
 * controller goes onto the canvas first, so that each label, bar, marker and button made after it
 * can be stored in its fields. A press travels from the button's listener through a handle to a
 * controller method. The layout asset is applied last, when the nodes it places and styles exist.
 */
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

// A label; calibration.json places, styles and words it, or the controller writes to it.
engine::Text& Label(const char* name, engine::GameObject& parent) {
    // Text takes no pointer hits, so a caption doesn't catch a press meant for the button it lies
    // on.
    auto& label = UiNode(name, parent).AddComponent<engine::Text>();
    label.raycastTarget = false;
    return label;
}

// A button with its caption on a child (the layout words it; the step button's the controller).
engine::Handle<engine::Button> Action(const char* name, engine::GameObject& parent,
                                      const engine::Handle<CalibrationController>& screen,
                                      void (CalibrationController::*press)()) {
    engine::GameObject& object = UiNode(name, parent);
    object.AddComponent<engine::Image>();
    auto& button = object.AddComponent<engine::Button>();
    // The listener keeps a handle, not a reference: a press that comes after the controller is
    // gone finds null and does nothing.
    button.onClick.AddListener([screen, press] {
        if (CalibrationController* controller = screen.Get()) (controller->*press)();
    });
    Label("Caption", object);
    return HandleOf(button);
}

}  // namespace

void BuildCalibrationScene() {
    // Lives until the function returns, so the whole tree and its layout are made inside one
    // scope.
    engine::World::BuildScope scope;
    engine::GameObject& canvas = engine::GameObject::Create("Canvas");
    StretchOverParent(canvas.AddComponent<engine::RectTransform>());
    auto& screen = canvas.AddComponent<CalibrationController>();
    const engine::Handle<CalibrationController> handle(&screen);

    Label("Title", canvas);
    screen.txtStep = HandleOf(Label("TxtStep", canvas));
    screen.txtResult = HandleOf(Label("TxtResult", canvas));
    screen.txtTaps = HandleOf(Label("TxtTaps", canvas));
    engine::GameObject& histogram = UiNode("Histogram", canvas);
    // The controller's array sets how many bars there are. The names count from Bar0, so k = 3
    // makes Bar3, and the layout has to use the same names.
    for (std::size_t k = 0; k < screen.bars.size(); ++k) {
        const std::string name = "Bar" + std::to_string(k);
        engine::GameObject& bar = UiNode(name.c_str(), histogram);
        bar.AddComponent<engine::Image>().raycastTarget = false;
        screen.bars[k] = engine::Handle<engine::RectTransform>(bar.GetComponent<engine::RectTransform>());
    }
    engine::GameObject& marker = UiNode("BeatMarker", canvas);
    marker.AddComponent<engine::Image>().raycastTarget = false;
    // Starts switched off. The controller gets the node itself, not its image, so it can switch
    // the whole node.
    marker.SetActive(false);
    screen.marker = engine::Handle<engine::GameObject>(&marker);
    screen.txtOffset = HandleOf(Label("TxtOffset", canvas));
    screen.btnMinus = Action("BtnMinus", canvas, handle, &CalibrationController::btnMinusClick);
    screen.btnPlus = Action("BtnPlus", canvas, handle, &CalibrationController::btnPlusClick);
    Label("Hint", canvas);

    screen.btnStep = Action("BtnStep", canvas, handle, &CalibrationController::btnStepClick);
    screen.btnAccept = Action("BtnAccept", canvas, handle, &CalibrationController::btnAcceptClick);
    screen.btnRetry = Action("BtnRetry", canvas, handle, &CalibrationController::btnRetryClick);
    // The field says Back while the node and the method say Cancel; the layout knows it by the
    // node's name.
    screen.btnBack = Action("BtnCancel", canvas, handle, &CalibrationController::btnCancelClick);

    // Created without a parent, so it stands outside the canvas that the layout is applied to.
    engine::GameObject& metronome = engine::GameObject::Create("Metronome");
    auto& source = metronome.AddComponent<engine::AudioSource>();
    source.SetClip(CalibrationController::MetronomeClip());
    screen.metronome = engine::Handle<engine::AudioSource>(&source);
    ApplyScreenLayout(canvas, "screens/calibration.json");
}

}  // namespace starhop
