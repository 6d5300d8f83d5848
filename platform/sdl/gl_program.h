#pragma once
// Compiling and linking GLSL 3.30 programs from source pieces (shared helpers first).
#include <initializer_list>
#include <string>

namespace platform::sdl {

// The program's id, or 0 with `error` holding the compiler's or linker's log.
[[nodiscard]] unsigned LinkProgram(std::initializer_list<const char*> vertexParts,
                                   std::initializer_list<const char*> fragmentParts, std::string* error);

}  // namespace platform::sdl
