// The desktop reaches OpenGL through libepoxy; the page's WebGL2 is OpenGL ES 3.0, whose header
// has every call the renderer makes.
#pragma once
#include <GLES3/gl3.h>

// Desktop OpenGL's double-precision depth clear; OpenGL ES has the float one only.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<GLfloat>(depth)); }
