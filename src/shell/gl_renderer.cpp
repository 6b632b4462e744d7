#include "shell/gl_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/task_runtime.h"

namespace zelvra {
namespace {

namespace fs = std::filesystem;

// Whether a name in `dir` begins with `prefix`; false when `dir` cannot be read.
bool has_entry_starting(const fs::path& dir, std::string_view prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(prefix)) return true;
  }
  return false;
}

// Whether a DRM device (a card or a render node) is bound to NVIDIA's own kernel driver.
bool drm_device_of_nvidia(const fs::path& root) {
  std::error_code ec;
  for (fs::directory_iterator it(root / "sys/class/drm", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    const fs::path driver = fs::read_symlink(it->path() / "device/driver", link_ec);
    if (!link_ec && driver.filename().string().starts_with("nvidia")) return true;
  }
  return false;
}

}  // namespace

GlDevices gl_devices(const fs::path& root) {
  GlDevices devices;
  devices.render_node = has_entry_starting(root / "dev/dri", "renderD");
  std::error_code ec;
  devices.nvidia = fs::exists(root / "proc/driver/nvidia", ec) || has_entry_starting(root / "dev", "nvidia") ||
                   drm_device_of_nvidia(root);
  return devices;
}

std::optional<std::string> egl_driver_name() {
  const auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) return std::nullopt;
  EGLDisplay display = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return std::nullopt;
  EGLint major = 0;
  EGLint minor = 0;
  if (!eglInitialize(display, &major, &minor)) return std::nullopt;
  std::optional<std::string> name;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  using DriverName = const char* (*)(EGLDisplay);
  const auto driver_name = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName"));
  if (extensions && std::strstr(extensions, "EGL_MESA_query_driver") && driver_name) {
    if (const char* n = driver_name(display)) name = n;
  }
  eglTerminate(display);
  return name;
}

GlRenderer classify_gl_renderer(bool has_device, std::optional<std::string_view> egl_driver) {
  if (!has_device) return GlRenderer::software;
  if (egl_driver && (*egl_driver == "swrast" || *egl_driver == "kms_swrast")) return GlRenderer::software;
  return GlRenderer::hardware;
}

GlRendererLook::GlRendererLook(const GlDevices& devices, EglDriverLook look) {
  if (devices.nvidia) {
    decided_ = GlRenderer::hardware;
  } else if (!devices.render_node) {
    decided_ = GlRenderer::software;
  } else {
    try {
      // A pool worker, detached: a look that never answers holds only that thread and what the
      // task owns (the look and the shared state of the future).
      driver_ = spawn_joinable(std::move(look));
    } catch (...) {
      // No thread for it: the engine keeps its default.
    }
  }
}

std::optional<GlRenderer> GlRendererLook::wait_until(std::chrono::steady_clock::time_point deadline) {
  if (decided_) return decided_;
  if (!driver_.valid() || driver_.wait_until(deadline) != std::future_status::ready) return std::nullopt;
  try {
    const auto driver = driver_.get();
    decided_ = classify_gl_renderer(true, driver ? std::optional<std::string_view>(*driver) : std::nullopt);
  } catch (...) {
    // The look failed: the engine keeps its default.
  }
  return decided_;
}

}  // namespace zelvra
