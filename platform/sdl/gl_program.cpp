/*
 * Builds an OpenGL program from pieces of GLSL text. Each stage is compiled with the platform's
 * preamble in front, then both are linked; a failure at either step frees what was created, fills
 * the error text if the caller wants it, and returns 0.
 */
#include "platform/sdl/gl_program.h"

#include <epoxy/gl.h>

#include <vector>

namespace platform::sdl {

namespace {
// The same shaders compile as GLSL 3.30 on the desktop and as GLSL ES 3.00 in WebGL2.
#ifdef __EMSCRIPTEN__
constexpr const char* kShaderPreamble = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr const char* kShaderPreamble = "#version 330 core\n";
#endif

GLuint Compile(GLenum type, std::initializer_list<const char*> parts, std::string* error) {
    // GLSL wants the version line before any other code, so the preamble leads and the parts must
    // not bring their own.
    std::vector<const char*> sources = {kShaderPreamble};
    sources.insert(sources.end(), parts.begin(), parts.end());
    const GLuint shader = glCreateShader(type);
    // Null lengths mean that each piece is read up to its terminating zero.
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error != nullptr) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

unsigned LinkProgram(std::initializer_list<const char*> vertexParts, std::initializer_list<const char*> fragmentParts,
                     std::string* error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexParts, error);
    if (vs == 0) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentParts, error);
    if (fs == 0) {
        // No program owns the vertex shader yet, so it has to be deleted here.
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion; it goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        if (error != nullptr) *error = std::string("shader program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace platform::sdl
