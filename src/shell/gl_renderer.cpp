#include "shell/gl_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelvra {
namespace {

bool has_render_device() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return std::filesystem::exists("/dev/nvidiactl", ec);
}

// The driver Mesa's EGL uses on a display without a window system, or nothing when EGL does not
// start or does not tell.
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

}  // namespace

GlRenderer classify_gl_renderer(bool has_device, std::optional<std::string_view> egl_driver) {
  if (!has_device) return GlRenderer::software;
  if (egl_driver && (*egl_driver == "swrast" || *egl_driver == "kms_swrast")) return GlRenderer::software;
  return GlRenderer::hardware;
}

GlRenderer detect_gl_renderer() {
  if (!has_render_device()) return GlRenderer::software;
  const auto driver = egl_driver_name();
  return classify_gl_renderer(true, driver ? std::optional<std::string_view>(*driver) : std::nullopt);
}

}  // namespace zelvra
