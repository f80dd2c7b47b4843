// Connects the engine's input (engine/input: what the window's events feed) to the UI event system:
// pointer presses, moves and releases, wheel turns, the keys an input field uses and typed text
// are injected into EventSystem::Get() as they arrive (screen points), and an input field that
// starts or stops editing switches the platform's text entry (Input::StartTextInput / StopTextInput).
//
// The launcher calls ConnectUIInput once after making the engine; DisconnectUIInput undoes it.
// Tests may call either. Main thread only.
#pragma once

#include <cstdint>

namespace engine {

// Returns the token of the input listener (0 when already connected).
std::uint64_t ConnectUIInput();
void DisconnectUIInput();

}  // namespace engine
