// Whether this machine draws GL in software. Without a graphics device, or with Mesa's software
// rasteriser behind its GL, the page engine's GPU painting runs on the CPU anyway, through that
// rasteriser: slower than the engine's own CPU painting, more memory, and it has crashed page
// processes. The shell then asks the engine to paint with the CPU (shell.h).
//
// The answer comes from two looks: the machine's device files, which are cheap, and the driver
// Mesa's EGL picks, which loads that driver (tens of milliseconds, and a broken driver may never
// answer). The second runs on a worker thread of its own, beside the program's set-up, and is
// waited for until a deadline only; without its answer by then the engine keeps its default
// painting and the start goes on. A look left behind owns everything it uses and nobody waits for
// it, not even the program's exit.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

enum class GlRenderer { hardware, software };

// How long the start waits for the look at the GL driver, from when that look began.
inline constexpr std::chrono::milliseconds kGlLookLimit{2000};

// What this machine has for drawing.
struct GlDevices {
  bool render_node = false;  // a DRM render node: /dev/dri/renderD*
  // NVIDIA's own driver (not Mesa's): /proc/driver/nvidia, a /dev/nvidia* node, or a DRM device
  // bound to its kernel driver ("nvidia", "nvidia-drm"). Mesa cannot drive such a device and
  // answers "swrast" for it, so Mesa is not asked.
  bool nvidia = false;
};

// Reads them from the file system mounted at `root` ("/" but in tests). Never throws.
GlDevices gl_devices(const std::filesystem::path& root = "/");

// Decides from a render device that Mesa drives and the name of the driver Mesa's EGL picks for
// it, when it tells one (EGL_MESA_query_driver). Without a device GL can only be software; with
// one, Mesa's software drivers ("swrast", "kms_swrast") are; a driver that does not say (not Mesa)
// counts as hardware.
GlRenderer classify_gl_renderer(bool has_render_device, std::optional<std::string_view> egl_driver);

// A look at the driver Mesa's EGL picks: its name, or nothing when it does not tell. It may block.
using EglDriverLook = std::function<std::optional<std::string>()>;

// The look on this machine: EGL on a display without a window system.
std::optional<std::string> egl_driver_name();

// The choice of one start. The devices decide at once where they suffice (none: software; NVIDIA's
// own driver: hardware), without calling `look`; otherwise `look` starts at once on a worker
// thread. Never throws.
class GlRendererLook {
 public:
  GlRendererLook(const GlDevices& devices, EglDriverLook look);

  // The choice, waiting for the look until `deadline` at most. Nothing, meaning the engine's
  // default painting, when the look has not answered by then, failed, or could not be started.
  std::optional<GlRenderer> wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  std::optional<GlRenderer> decided_;
  std::future<std::optional<std::string>> driver_;  // dropping it never waits for the look
};

}  // namespace zelvra
