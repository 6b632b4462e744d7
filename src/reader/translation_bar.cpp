/*
 * Produces the translation bar script by filling its two placeholders. In the top-level document,
 * the script gathers readable text nodes and splits them into batches. It sends each batch by
 * navigating to the translation host with the batch id and texts in the query. The program's
 * navigation hook cancels that navigation and later calls window.__zelvraApplyTr with the id and
 * translations, which resolves the batch that is waiting. Batches run one after another, and
 * translated nodes keep their originals so the toggle can switch between languages.
 */
#include "reader/translation_bar.h"

namespace zelvra {

namespace {

// Replaced by the literal true or false, making AUTO_TRANSLATE a boolean. With true, the script
// translates 1100 ms after the page is ready and, 3200 ms later, runs one more pass if new text
// appeared. With false, the bar appears only for a document whose lang is set and does not start
// with "es".
constexpr std::string_view kAutoMark = "__ZELVRA_AUTO_TRANSLATE__";
constexpr std::string_view kHostMark = "__ZELVRA_TRANSLATION_HOST__";

// Worked cases for this script. makeBatches starts a new batch at 6 texts, or when adding a text
// to a non-empty batch would pass 1300 characters: lengths 500, 600 and 300 give [500, 600] then
// [300]. cut keeps 1200 UTF-16 units and drops one more when the 1200th is a high surrogate. apply
// keeps the original's edge whitespace, so "  Hello \n" translated as "Hola" becomes "  Hola \n".
// collect takes text nodes of at least 4 trimmed characters containing three Latin letters in a
// row and not starting with http(s)://. It then adds at the front any h1 text it had not taken.
constexpr std::string_view kScript = R"js((function () {
  try {
    if (window.top !== window) return;
    if (window.__zelvraTrInit) return;
    window.__zelvraTrInit = true;

    var AUTO_TRANSLATE = __ZELVRA_AUTO_TRANSLATE__;
    var HOST = '__ZELVRA_TRANSLATION_HOST__';
    var MAX_TEXTS = 6;
    var MAX_BATCH = 1300;
    var MAX_TEXT = 1200;
    var TIMEOUT_MS = 12000;
    var SKIPPED_PARENTS = {
      SCRIPT: 1, STYLE: 1, NOSCRIPT: 1, CODE: 1, PRE: 1, SVG: 1, TEXTAREA: 1, INPUT: 1, SELECT: 1,
      OPTION: 1, IFRAME: 1
    };

    // A token of this document alone, made before any script of the page runs. It ends every batch
    // id, so an answer meant for an earlier document of this window (the previous article, or the
    // page before its process ended) finds no batch of this one, whose sequence starts at 1 too.
    var documentToken = (function () {
      var token = '';
      try {
        var bytes = new Uint8Array(8);
        window.crypto.getRandomValues(bytes);
        for (var i = 0; i < bytes.length; i++) token += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
      } catch (e) {
        token = '';
      }
      while (token.length < 16) token += Math.floor(Math.random() * 16).toString(16);
      return token;
    })();

    var pending = Object.create(null);
    var tracked = [];
    var showingSpanish = false;
    var running = false;
    var sequence = 0;
    var bar = null;
    var status = null;
    var toggle = null;
    var rest = null;

    var BAR_STYLE = 'position:fixed;right:16px;bottom:16px;z-index:2147483647;display:flex;' +
      'align-items:center;gap:8px;padding:8px 12px;border-radius:999px;' +
      'background:rgba(15,23,42,0.94);color:#f8fafc;border:1px solid rgba(148,163,184,0.32);' +
      'box-shadow:0 10px 28px rgba(0,0,0,0.35);' +
      'font-family:-apple-system,BlinkMacSystemFont,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;' +
      'font-size:12.5px;font-weight:600;line-height:1.2;';
    var TOGGLE_STYLE = 'cursor:pointer;border:0;border-radius:999px;padding:4px 10px;background:#3b82f6;' +
      'color:#fff;font:inherit;font-size:12px;font-weight:700;';
    var REST_STYLE = 'display:none;cursor:pointer;border:1px solid rgba(148,163,184,0.35);' +
      'border-radius:999px;padding:4px 9px;background:transparent;color:#e2e8f0;font:inherit;' +
      'font-size:11.5px;font-weight:600;';
    var CLOSE_STYLE = 'cursor:pointer;border:0;background:transparent;color:#94a3b8;font:inherit;' +
      'font-size:13px;padding:0 4px;';

    // A text cut to MAX_TEXT UTF-16 units, never between the two halves of a surrogate pair.
    var cut = function (text) {
      if (text.length <= MAX_TEXT) return text;
      var end = MAX_TEXT;
      var last = text.charCodeAt(end - 1);
      if (last >= 0xd800 && last <= 0xdbff) end -= 1;
      return text.slice(0, end);
    };

    var setStatus = function (text) { if (status) status.textContent = text; };
    var setToggle = function (text) { if (toggle) toggle.textContent = text; };
    var showRest = function (shown) { if (rest) rest.style.display = shown ? 'inline-block' : 'none'; };

    var ensureBar = function () {
      var body = document.body;
      if (!body) return;
      if (bar && body.contains(bar)) return;
      bar = document.createElement('div');
      bar.id = 'zelvra-tr-bar';
      bar.setAttribute('translate', 'no');
      bar.style.cssText = BAR_STYLE;
      status = document.createElement('span');
      status.textContent = '🌐 Zelvra';
      toggle = document.createElement('button');
      toggle.type = 'button';
      toggle.style.cssText = TOGGLE_STYLE;
      toggle.textContent = 'Traducir (ES)';
      rest = document.createElement('button');
      rest.type = 'button';
      rest.style.cssText = REST_STYLE;
      rest.textContent = '↻ Resto';
      rest.title = 'Traducir nuevos párrafos cargados al bajar';
      var close = document.createElement('button');
      close.type = 'button';
      close.style.cssText = CLOSE_STYLE;
      close.textContent = '✕';
      close.title = 'Ocultar barra de traducción';
      var own = bar;
      toggle.addEventListener('click', function () {
        if (running) return;
        if (showingSpanish) showOriginal();
        else startTranslate();
      });
      rest.addEventListener('click', function () {
        if (!running) runPass();
      });
      close.addEventListener('click', function () { own.remove(); });
      bar.appendChild(status);
      bar.appendChild(toggle);
      bar.appendChild(rest);
      bar.appendChild(close);
      body.appendChild(bar);
    };

    var isForeign = function () {
      var lang = (document.documentElement && document.documentElement.getAttribute('lang')) || '';
      lang = lang.toLowerCase().trim();
      return lang !== '' && lang.indexOf('es') !== 0;
    };

    var LETTERS = /[A-Za-z\u00c0-\u00ff]{3}/;
    var ADDRESS = /^https?:\/\//i;

    var collect = function () {
      var root = document.querySelector('article, main, [role="main"]') || document.body;
      if (!root) return [];
      var nodes = [];
      var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        if (node.__zelvraEs !== undefined) continue;
        var parent = node.parentElement;
        if (!parent) continue;
        if (SKIPPED_PARENTS[parent.tagName]) continue;
        if (bar && bar.contains(parent)) continue;
        var text = node.nodeValue.trim();
        if (text.length < 4 || !LETTERS.test(text) || ADDRESS.test(text)) continue;
        nodes.push(node);
      }
      var headings = document.querySelectorAll('h1');
      for (var h = 0; h < headings.length; h++) {
        var inner = document.createTreeWalker(headings[h], NodeFilter.SHOW_TEXT);
        for (var t = inner.nextNode(); t; t = inner.nextNode()) {
          if (t.__zelvraEs !== undefined) continue;
          if (t.nodeValue.trim().length < 4) continue;
          if (nodes.indexOf(t) !== -1) continue;
          nodes.unshift(t);
        }
      }
      return nodes;
    };

    var makeBatches = function (nodes) {
      var batches = [];
      var current = { nodes: [], texts: [], length: 0 };
      for (var i = 0; i < nodes.length; i++) {
        var text = cut(nodes[i].nodeValue.trim());
        if (current.texts.length >= MAX_TEXTS ||
            (current.texts.length > 0 && current.length + text.length > MAX_BATCH)) {
          batches.push(current);
          current = { nodes: [], texts: [], length: 0 };
        }
        current.nodes.push(nodes[i]);
        current.texts.push(text);
        current.length += text.length;
      }
      if (current.texts.length > 0) batches.push(current);
      return batches;
    };

    // Sends one batch and resolves with its answer: per text its translation, or the empty text for
    // a text that failed. When no answer comes in time or the request cannot be made, it resolves
    // with no translation at all, so every text of the batch counts as failed.
    var send = function (texts) {
      return new Promise(function (resolve) {
        sequence += 1;
        var id = 'b' + sequence + '-' + documentToken;
        var timer = null;
        var complete = function (value) {
          if (timer !== null) clearTimeout(timer);
          timer = null;
          resolve(Array.isArray(value) ? value : []);
        };
        timer = setTimeout(function () {
          timer = null;
          if (pending[id]) {
            delete pending[id];
            complete([]);
          }
        }, TIMEOUT_MS);
        pending[id] = complete;
        try {
          var address = 'https://' + HOST + '/?id=' + encodeURIComponent(id) +
            '&q=' + encodeURIComponent(JSON.stringify(texts));
          window.location.href = address;
        } catch (e) {
          delete pending[id];
          complete([]);
        }
      });
    };

    var apply = function (node, translation) {
      if (node.__zelvraOrig === undefined) {
        node.__zelvraOrig = node.nodeValue;
        tracked.push(node);
      }
      var original = node.__zelvraOrig;
      var lead = original.match(/^\s*/)[0];
      var trail = original.slice(lead.length).match(/\s*$/)[0];
      node.__zelvraEs = lead + translation + trail;
      node.nodeValue = node.__zelvraEs;
    };

    var showTranslated = function () {
      setStatus('🌐 Traducido al español');
      setToggle('Ver original');
      showRest(true);
    };

    // A run that translated nothing. With no earlier translation on the page, the page is back to its
    // original and the toggle tries again; with earlier translations still shown, the toggle keeps
    // switching back to the original and the rest button tries again.
    var showFailed = function () {
      setStatus('🌐 No se pudo traducir');
      if (tracked.length > 0) {
        setToggle('Ver original');
        showRest(true);
        return;
      }
      showingSpanish = false;
      setToggle('Traducir (ES)');
      showRest(false);
    };

    var runPass = async function () {
      if (running) return;
      ensureBar();
      var nodes = collect();
      if (nodes.length === 0) {
        showingSpanish = true;
        showTranslated();
        return;
      }
      running = true;
      showingSpanish = true;
      var translated = 0;
      var failed = 0;
      try {
        var batches = makeBatches(nodes);
        setToggle('Traduciendo…');
        showRest(false);
        for (var k = 0; k < batches.length; k++) {
          setStatus('🌐 Traduciendo (' + (k + 1) + '/' + batches.length + ')…');
          var result = await send(batches[k].texts);
          for (var j = 0; j < batches[k].nodes.length; j++) {
            var translation = result[j];
            if (typeof translation === 'string' && translation !== '') {
              apply(batches[k].nodes[j], translation);
              translated += 1;
            } else {
              failed += 1;
            }
          }
        }
      } finally {
        running = false;
        if (translated === 0 && failed > 0) showFailed();
        else showTranslated();
      }
    };

    var showOriginal = function () {
      for (var i = 0; i < tracked.length; i++) tracked[i].nodeValue = tracked[i].__zelvraOrig;
      showingSpanish = false;
      ensureBar();
      setStatus('🌐 Texto original');
      setToggle('Traducir (ES)');
      showRest(false);
    };

    var startTranslate = function () {
      for (var i = 0; i < tracked.length; i++) {
        if (typeof tracked[i].__zelvraEs === 'string') tracked[i].nodeValue = tracked[i].__zelvraEs;
      }
      return runPass().catch(function () {});
    };

    window.__zelvraApplyTr = function (id, translations) {
      var complete = pending[id];
      if (!complete) return;
      delete pending[id];
      complete(translations);
    };
    window.__zelvraStartTranslate = function () { startTranslate(); };

    var boot = function () {
      try {
        if (AUTO_TRANSLATE) {
          ensureBar();
          setStatus('🌐 Preparando traducción…');
          setTimeout(function () {
            startTranslate();
            setTimeout(function () {
              try {
                if (showingSpanish && !running && collect().length > 0) runPass().catch(function () {});
              } catch (e) {}
            }, 3200);
          }, 1100);
        } else if (isForeign()) {
          ensureBar();
          setStatus('🌐 Idioma extranjero');
          setToggle('Traducir (ES)');
        }
      } catch (e) {}
    };

    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', boot);
    else boot();
  } catch (e) {}
})();)js";

// Replaces only the first occurrence of mark. Each mark occurs exactly once in kScript; a missing
// mark would make find return npos and replace throw std::out_of_range.
void replace_mark(std::string& text, std::string_view mark, std::string_view value) {
  text.replace(text.find(mark), mark.size(), value);
}

}  // namespace

// The script begins with "(function" and no line feed, and reader_init_script puts one before it.
// It does nothing in a frame (the window.top check) and sets itself up once per document through
// the __zelvraTrInit flag, even if it is injected twice.
std::string translation_bar_script(bool auto_translate) {
  std::string script(kScript);
  // The order of the two replacements does not matter: the marks share no text, and filling one
  // cannot create the other.
  replace_mark(script, kAutoMark, auto_translate ? "true" : "false");
  // Every request to this host carries an id of the form b{n}-{token}. The token is 16 hex digits
  // from 8 random bytes, or from Math.random when crypto fails. An answer meant for an earlier
  // document therefore finds no pending entry and is ignored, and a batch with no answer resolves
  // empty after 12000 ms.
  replace_mark(script, kHostMark, kTranslationHost);
  return script;
}

}  // namespace zelvra
