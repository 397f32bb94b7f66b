// The map's fingerprint test and its writer stay as they were written, with the surface's
// header where it lay before the platform layer had folders.
#pragma once

#include "platform/model/graphics_surface.h"
