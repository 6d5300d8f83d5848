// The desktop reaches OpenGL through libepoxy; the page's WebGL2 is OpenGL ES 3.0, whose header
// has every call the renderer makes.
#pragma once
#include <GLES3/gl3.h>
