// The ad-blocking script in the reader window of the real shell: ad frames and scripts dropped, ad
// containers hidden by a style that comes back when the page removes it, and whitelisted sites
// (also as "www." and as subdomains) left alone.
#include "reader_fixture.h"

namespace zelvra::testing {
namespace {

constexpr const char* kAdPage =
    "<!doctype html><html lang=\"es\"><head><title>Nota</title></head><body>"
    "<article><p>Texto de la nota principal del diario.</p></article>"
    "<iframe id=\"ad\" src=\"http://ads.test/banner?red=DoubleClick.NET\"></iframe>"
    "<script id=\"ad-script\" src=\"http://ads.test/s.js?taboola.com\"></script>"
    "<iframe id=\"video\" src=\"http://diario.test/vacio\"></iframe>"
    "<div class=\"ad-banner\" id=\"banner\">Publicidad</div>"
    "</body></html>";

// What the script did on the page shown.
constexpr const char* kProbe = R"(
  await new Promise((r) => setTimeout(r, 200));
  const banner = document.getElementById('banner');
  return {
    ad: !!document.getElementById('ad'),
    adScript: !!document.getElementById('ad-script'),
    video: !!document.getElementById('video'),
    style: !!document.getElementById('zelvra-adblock-css'),
    banner: getComputedStyle(banner).display,
  };)";

const nlohmann::json kTreated = {{"ad", false}, {"adScript", false}, {"video", true}, {"style", true},
                                 {"banner", "none"}};
const nlohmann::json kUntouched = {{"ad", true}, {"adScript", true}, {"video", true}, {"style", false},
                                   {"banner", "block"}};

class AdblockTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    start_reader();
    site_->page("/nota", kAdPage);
    site_->page("/vacio", "<!doctype html><p>vídeo</p>");
  }

  nlohmann::json open_and_probe(const std::string& url) {
    const PageResult r = open_article(url, "Nota", nullptr, false);
    EXPECT_TRUE(r.ok) << r.value;
    EXPECT_TRUE(reader_at(url)) << url;
    return in_reader(kProbe);
  }
};

TEST_F(AdblockTest, AdsDroppedAndHiddenAsThePageChanges) {
  EXPECT_EQ(open_and_probe("http://diario.test/nota"), kTreated);

  // Later ad frames go at the next change; the style comes back after the page removed it.
  EXPECT_EQ(reader_wait(R"((() => {
    if (!window.__started) {
      window.__started = true;
      const frame = document.createElement('iframe');
      frame.id = 'late-ad';
      frame.src = 'http://ads.test/x?outbrain.com';
      document.body.appendChild(frame);
      document.getElementById('zelvra-adblock-css').remove();
      document.body.appendChild(document.createElement('div'));
    }
    return !document.getElementById('late-ad') && !!document.getElementById('zelvra-adblock-css');
  })())"),
            true);

  // Elements the page makes: an ad address set by name never sticks; a harmless one does.
  const auto made = in_reader(R"(
    const ad = document.createElement('SCRIPT');
    ad.setAttribute('SRC', 'HTTPS://CDN.Amazon-Adsystem.com/tag.js');
    const frame = document.createElement('iframe');
    frame.setAttribute('src', 'http://diario.test/vacio');
    const other = document.createElement('img');
    other.setAttribute('src', 'http://ads.test/pixel?doubleclick.net');
    return { ad: ad.getAttribute('src'), frame: frame.getAttribute('src'), other: other.getAttribute('src') };)");
  EXPECT_EQ(made, nlohmann::json({{"ad", nullptr},
                                  {"frame", "http://diario.test/vacio"},
                                  {"other", "http://ads.test/pixel?doubleclick.net"}}));
}

TEST_F(AdblockTest, WhitelistedSitesAreLeftAlone) {
  setting("adblock_whitelist", R"([" https://WWW.Diario.test/portada ", "radio.test"])");
  EXPECT_EQ(open_and_probe("http://diario.test/nota"), kUntouched);
  EXPECT_EQ(open_and_probe("http://www.diario.test/nota"), kUntouched);
  EXPECT_EQ(open_and_probe("http://blog.diario.test/nota"), kUntouched);
  // A host that merely ends with the same letters is not the whitelisted site.
  EXPECT_EQ(open_and_probe("http://otrodiario.test/nota"), kTreated);
  EXPECT_EQ(open_and_probe("http://www.radio.test/nota"), kUntouched);
}

TEST_F(AdblockTest, NothingWhenAdBlockingIsOff) {
  setting("adblock_enabled", "false");
  EXPECT_EQ(open_and_probe("http://diario.test/nota"), kUntouched);
  EXPECT_EQ(reader_title(), "Lector Zelvra · Nota");
}

}  // namespace
}  // namespace zelvra::testing
