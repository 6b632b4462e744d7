/*
 * Produces the ad-blocking page script by putting the whitelist, as JSON array text, in place of a
 * placeholder in a fixed script. In the page, the script returns early on a whitelisted host.
 * Otherwise it wraps Document.prototype.createElement so that script and iframe elements made
 * through it ignore a setAttribute of a src naming an ad network. It also adds one hiding style
 * element, removes script and iframe elements whose src names an ad network, and repeats the style
 * and removal steps on every DOM change a MutationObserver reports.
 */
#include "reader/adblock_script.h"

#include <string_view>

#include "core/json_writer.h"

namespace zelvra {

namespace {

// Placeholder for the whitelist. It sits where the script expects an expression, so the JSON array
// put in its place becomes an array literal. It occurs once in kScript, and adblock_script
// replaces only the first occurrence that find locates.
constexpr std::string_view kWhitelistMark = "__ZELVRA_WHITELIST__";

// The page host is compared with each whitelist entry, then with the entry as a parent domain.
// Ad networks are matched as plain substrings of the lower-cased address: ad servers and
// exchanges, sponsored-content widgets, an audience-measurement network and pop-up networks.
// The observer watches the document itself: at document start the document element does not exist
// yet, and observing it would fail.
constexpr std::string_view kScript = R"js(
(function () {
  try {
    var whitelist = __ZELVRA_WHITELIST__;
    var host = String(location.hostname || '').toLowerCase();
    if (host.indexOf('www.') === 0) host = host.slice(4);
    for (var w = 0; w < whitelist.length; w++) {
      var entry = whitelist[w];
      if (host === entry || host.endsWith('.' + entry)) return;
    }

    var adDomains = [
      'doubleclick.net', 'googlesyndication.com', 'googleadservices.com', 'adservice.google.com',
      'amazon-adsystem.com', 'adnxs.com', 'criteo.com', 'criteo.net', 'rubiconproject.com',
      'pubmatic.com', 'openx.net', 'casalemedia.com', 'smartadserver.com', 'adform.net', 'teads.tv',
      'taboola.com', 'outbrain.com', 'mgid.com', 'revcontent.com', 'zergnet.com',
      'scorecardresearch.com', 'popads.net', 'popcash.net', 'propellerads.com', 'adsterra.com',
      'exoclick.com'
    ];
    var isAd = function (src) {
      if (typeof src !== 'string' || src === '') return false;
      var lower = src.toLowerCase();
      for (var i = 0; i < adDomains.length; i++) {
        if (lower.indexOf(adDomains[i]) !== -1) return true;
      }
      return false;
    };

    var createElement = Document.prototype.createElement;
    Document.prototype.createElement = function (tagName) {
      var element = createElement.apply(this, arguments);
      var tag = String(tagName).toLowerCase();
      if (tag === 'script' || tag === 'iframe') {
        var setAttribute = element.setAttribute;
        element.setAttribute = function (name, value) {
          if (String(name).toLowerCase() === 'src' && isAd(value)) return;
          return setAttribute.apply(this, arguments);
        };
      }
      return element;
    };

    var selectors = [
      'ins.adsbygoogle', '[id^="google_ads_iframe"]', '[id^="div-gpt-ad"]', '[id*="taboola"]',
      '[class*="taboola"]', '.OUTBRAIN', '.ob-widget', '[data-widget-id*="outbrain"]',
      'iframe[src*="doubleclick.net"]', 'iframe[src*="googlesyndication"]', 'iframe[src*="taboola"]',
      'iframe[src*="outbrain"]', 'iframe[src*="criteo"]', 'iframe[src*="mgid"]',
      'iframe[src*="amazon-adsystem"]', 'iframe[src*="teads.tv"]', '[data-ad-slot]',
      '[data-google-query-id]', '[aria-label="advertisement" i]', '[aria-label="publicidad" i]',
      '.ad-slot', '.ad-banner', '.ad-container', '.ads-container', '.ad-wrapper', '.ads-wrapper',
      '.advertisement', '.advertising', '.publicidad', '.banner-publicidad', '.bloque-publicidad',
      '.sticky-ad', '.ad-sticky'
    ];
    var css = selectors.join(',') + ' { display: none !important; visibility: hidden !important; ' +
      'height: 0 !important; min-height: 0 !important; max-height: 0 !important; ' +
      'overflow: hidden !important; pointer-events: none !important; }';
    var injectStyle = function () {
      if (document.getElementById('zelvra-adblock-css')) return;
      var parent = document.head || document.documentElement;
      if (!parent) return;
      var style = document.createElement('style');
      style.id = 'zelvra-adblock-css';
      style.textContent = css;
      parent.appendChild(style);
    };
    var scrub = function () {
      try {
        var nodes = document.querySelectorAll('iframe,script');
        for (var i = 0; i < nodes.length; i++) {
          if (isAd(nodes[i].getAttribute('src') || '')) nodes[i].remove();
        }
      } catch (e) {}
    };
    var treat = function () {
      try {
        injectStyle();
        scrub();
      } catch (e) {}
    };

    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', treat);
    } else {
      treat();
    }
    new MutationObserver(treat).observe(document.documentElement || document, { childList: true, subtree: true });
  } catch (e) {}
})();)js";

}  // namespace

std::string adblock_script(const std::vector<std::string>& hosts) {
  std::string list;
  JsonWriter(list).string_list(hosts);
  std::string script(kScript);
  // Swaps exactly the placeholder's characters for the list, leaving the leading line feed and the
  // rest of the script as they are.
  script.replace(script.find(kWhitelistMark), kWhitelistMark.size(), list);
  return script;
}

}  // namespace zelvra
