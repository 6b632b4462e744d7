// Whether this machine draws GL in software. Without a graphics device, or with Mesa's software
// rasteriser behind its GL, the page engine's GPU painting runs on the CPU anyway, through that
// rasteriser: slower than the engine's own CPU painting, more memory, and it has crashed page
// processes. The shell then asks the engine to paint with the CPU (shell.h).
#pragma once

#include <optional>
#include <string_view>

namespace zelvra {

enum class GlRenderer { hardware, software };

// Decides from what the machine has: a render device (/dev/dri/renderD*, /dev/nvidia*) and the
// name of the driver Mesa's EGL picks for it, when it tells one (EGL_MESA_query_driver). Without a
// device GL can only be software; with one, Mesa's software drivers ("swrast", "kms_swrast") are;
// a driver that does not say (not Mesa) counts as hardware.
GlRenderer classify_gl_renderer(bool has_render_device, std::optional<std::string_view> egl_driver);

// Looks at this machine. Starts EGL only where a render device exists (tens of milliseconds while
// the driver loads), so call it away from the start-up path's main thread.
GlRenderer detect_gl_renderer();

}  // namespace zelvra
