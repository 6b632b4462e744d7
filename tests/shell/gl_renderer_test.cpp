// The painting choice of a start: what the device files say, which machines ask Mesa's EGL, and a
// look at the driver that does not answer in time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shell/gl_renderer.h"
#include "support/gate.h"
#include "support/temp_dir.h"

namespace zelvra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(GlRendererLook, DevicesDecideOrMesaAnswersInTime) {
  enum class Look { named, unnamed, throws, never };
  struct Case {
    const char* name;
    GlDevices devices;
    Look look;
    const char* driver;  // what a named look answers
    std::chrono::milliseconds limit;
    std::optional<GlRenderer> expected;
    bool asks;
  };
  const GlDevices none{};
  const GlDevices render{.render_node = true};
  const GlDevices nvidia{.render_node = true, .nvidia = true};
  const GlDevices nvidia_without_node{.nvidia = true};
  const Case cases[] = {
      {"no device", none, Look::named, "iris", 30s, GlRenderer::software, false},
      // NVIDIA's own driver: Mesa would say swrast for a device it cannot drive.
      {"NVIDIA's driver", nvidia, Look::named, "swrast", 30s, GlRenderer::hardware, false},
      {"NVIDIA's driver without a render node", nvidia_without_node, Look::named, "swrast", 30s,
       GlRenderer::hardware, false},
      {"Mesa's swrast", render, Look::named, "swrast", 30s, GlRenderer::software, true},
      {"Mesa's kms_swrast", render, Look::named, "kms_swrast", 30s, GlRenderer::software, true},
      {"Mesa's iris", render, Look::named, "iris", 30s, GlRenderer::hardware, true},
      {"Mesa's radeonsi", render, Look::named, "radeonsi", 30s, GlRenderer::hardware, true},
      {"a driver that does not say", render, Look::unnamed, "", 30s, GlRenderer::hardware, true},
      {"a look that fails", render, Look::throws, "", 30s, std::nullopt, true},
      {"a look that does not answer in time", render, Look::never, "swrast", 50ms, std::nullopt, true},
  };
  for (const auto& c : cases) {
    auto asked = std::make_shared<std::atomic<int>>(0);
    // A look that never answers is held until let go.
    test::Gate gate;
    EglDriverLook look = [asked, held = gate.waiter(), kind = c.look,
                          driver = std::string(c.driver)]() -> std::optional<std::string> {
      ++*asked;
      if (kind == Look::throws) throw std::runtime_error("EGL");
      if (kind == Look::never) held();
      if (kind == Look::unnamed) return std::nullopt;
      return driver;
    };
    // The choice and everything it made are gone before the look that never answered is let go:
    // nothing waits for it on the way out.
    const auto got = GlRendererLook(c.devices, look).wait_until(std::chrono::steady_clock::now() + c.limit);
    gate.open();
    EXPECT_EQ(got, c.expected) << c.name;
    if (!c.asks) {
      EXPECT_EQ(asked->load(), 0) << c.name;
    }
  }
}

TEST(GlRendererLook, DeviceFilesOfTheMachine) {
  struct Case {
    const char* name;
    std::vector<std::string> files;                            // created empty, under the root
    std::vector<std::pair<std::string, std::string>> links;  // link -> target
    bool render_node;
    bool nvidia;
  };
  const Case cases[] = {
      {"nothing", {}, {}, false, false},
      {"a card without a render node", {"dev/dri/card0"}, {}, false, false},
      {"a render node", {"dev/dri/card0", "dev/dri/renderD128"}, {}, true, false},
      {"Mesa's driver for an Intel card",
       {"dev/dri/renderD128"},
       {{"sys/class/drm/renderD128/device/driver", "../../../../bus/pci/drivers/i915"}},
       true,
       false},
      {"NVIDIA's driver, seen in /proc", {"proc/driver/nvidia/version"}, {}, false, true},
      {"NVIDIA's driver, seen by its nodes", {"dev/nvidiactl", "dev/nvidia0"}, {}, false, true},
      {"NVIDIA's driver behind a render node",
       {"dev/dri/renderD128"},
       {{"sys/class/drm/renderD128/device/driver", "../../../../bus/pci/drivers/nvidia"}},
       true,
       true},
      {"NVIDIA's DRM driver behind a card",
       {"dev/dri/card1"},
       {{"sys/class/drm/card1/device/driver", "../../../bus/platform/drivers/nvidia-drm"}},
       false,
       true},
      // Mesa's own driver for NVIDIA cards is not NVIDIA's.
      {"nouveau",
       {"dev/dri/renderD128"},
       {{"sys/class/drm/renderD128/device/driver", "../../../../bus/pci/drivers/nouveau"}},
       true,
       false},
  };
  for (const auto& c : cases) {
    testing::TempDir root;
    for (const auto& file : c.files) {
      fs::create_directories((root.path() / file).parent_path());
      std::ofstream(root.path() / file).put('\n');
    }
    for (const auto& [link, target] : c.links) {
      fs::create_directories((root.path() / link).parent_path());
      fs::create_symlink(target, root.path() / link);
    }
    const GlDevices got = gl_devices(root.path());
    EXPECT_EQ(got.render_node, c.render_node) << c.name;
    EXPECT_EQ(got.nvidia, c.nvidia) << c.name;
  }
  EXPECT_FALSE(gl_devices("/no/such/root").render_node);
}

}  // namespace
}  // namespace zelvra
