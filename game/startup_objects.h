#pragma once
// The start-up scene's service objects: the remote-config/analytics/messaging wrapper with its
// three modules on, the analytics dispatcher, the user-property tracker, the attribution
// service, the start-up manager with the build settings asset, and the developer console.
// They sit on objects kept across scene loads, so the song list and the levels report through
// the same started services.
namespace starhop {

// Creates them once; a second call (the start-up scene opened again) does nothing.
void EnsureStartupServices();

}  // namespace starhop
