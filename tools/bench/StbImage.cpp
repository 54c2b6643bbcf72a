// SPDX-License-Identifier: GPL-3.0-or-later
// stb_image as Debian ships it (a header), compiled once with the GIF reader only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#include "stb_image.h"
