#pragma once
// The audio-offset calibration screen, reached from the song list.
namespace starhop {

void BuildCalibrationScene();

}  // namespace starhop
