/*
 * Checks the verdict main_window_navigation gives for a URI, given whether it asks for a new
 * window and whether a user gesture caused it. From the table: the app's own origin (matched
 * case-insensitively) and about:blank are allowed in place, and one embed host is allowed in place
 * only over https. Blob URLs of the own origin become downloads, while file, javascript and data
 * URLs, other origins' blobs and unparseable text are refused.
 */
#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

namespace zelvra {
namespace {

TEST(MainWindowNavigation, Verdicts) {
  using V = NavigationVerdict;
  struct Case {
    const char* uri;
    bool new_window;
    bool gesture;
    V verdict;
  };
  // An outside https address loaded in place opens outside with a gesture and is refused without
  // one. A new-window request opens outside even without a gesture, but the own origin in a new
  // window is refused.
  const Case cases[] = {
      {"zelvra://localhost/", false, false, V::allow},
      {"zelvra://localhost/historia/?id=abc", false, true, V::allow},
      {"ZELVRA://LOCALHOST/guia/", false, false, V::allow},
      {"zelvra://otro/", false, true, V::refuse},
      {"https://www.youtube-nocookie.com/embed/xyz", false, false, V::allow},
      {"https://www.youtube.com/embed/xyz", false, false, V::refuse},
      {"http://www.youtube-nocookie.com/embed/xyz", false, true, V::open_externally},
      {"about:blank", false, false, V::allow},
      {"https://www.emol.com/", false, true, V::open_externally},
      {"https://ads.ejemplo.com/frame", false, false, V::refuse},
      {"mailto:a@b.cl", false, true, V::open_externally},
      {"tel:+56222222222", false, true, V::open_externally},
      {"file:///etc/passwd", false, true, V::refuse},
      {"javascript:alert(1)", false, true, V::refuse},
      {"data:text/html,hola", false, false, V::refuse},
      {"data:image/png;base64,iVBORw0KGgo=", false, true, V::refuse},
      {"data:image/png;base64,iVBORw0KGgo=", true, true, V::refuse},
      {"blob:zelvra://localhost/6f1c0d1e-2b1a-4c55-9d0e-0a1b2c3d4e5f", false, true, V::download},
      {"blob:zelvra://localhost/6f1c0d1e-2b1a-4c55-9d0e-0a1b2c3d4e5f", false, false, V::download},
      {"blob:https://www.youtube-nocookie.com/6f1c0d1e", false, true, V::refuse},
      {"blob:zelvra://otro/6f1c0d1e", false, true, V::refuse},
      {"https://www.emol.com/", true, false, V::open_externally},
      {"zelvra://localhost/guia/", true, true, V::refuse},
      {"file:///tmp/x", true, true, V::refuse},
      {"no es una dirección", false, true, V::refuse},
  };
  // The flags are printed because some URIs appear in several rows with different flags.
  for (const auto& c : cases) {
    EXPECT_EQ(main_window_navigation(c.uri, c.new_window, c.gesture), c.verdict)
        << c.uri << " new_window=" << c.new_window << " gesture=" << c.gesture;
  }
}

}  // namespace
}  // namespace zelvra
