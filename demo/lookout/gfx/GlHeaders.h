// OpenGL 3.3 core entry points, linked directly from the vendor-neutral libOpenGL.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
