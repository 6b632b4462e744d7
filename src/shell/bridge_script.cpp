/*
 * Builds the page-side script by writing the run key into a fixed template, and builds reply
 * envelopes. The script does nothing when the handler is absent or __ZELVRA__ already exists. It
 * defines the interface as frozen, non-writable and non-configurable, so later page code cannot
 * replace invoke.
 */
#include "shell/bridge_script.h"

#include <algorithm>
#include <stdexcept>

#include "core/json_writer.h"

namespace zelvra {
namespace {

constexpr std::string_view kKeyMark = "@KEY@";

// The answer is parsed twice: once for the envelope, then its "value" string. For example,
// {"ok":true,"value":"[1,2]"} resolves to [1,2].
constexpr std::string_view kScript = R"js(
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.zelvra;
  if (!channel || window.__ZELVRA__) return;
  var key = '@KEY@';
  var post = channel.postMessage.bind(channel);
  var textOf = function (e) { return String(e && e.message !== undefined ? e.message : e); };
  var invoke = function (cmd, args) {
    return new Promise(function (resolve, reject) {
      var sent;
      try {
        sent = post({ cmd: String(cmd), args: args === undefined ? {} : args, key: key });
      } catch (e) {
        reject(textOf(e));
        return;
      }
      Promise.resolve(sent).then(function (text) {
        var answer;
        try {
          answer = JSON.parse(text);
        } catch (e) {
          reject('Invalid answer from the shell');
          return;
        }
        if (!answer.ok) {
          reject(String(answer.error));
          return;
        }
        try {
          resolve(JSON.parse(answer.value));
        } catch (e) {
          reject('Invalid answer from the shell');
        }
      }, function (e) {
        reject(textOf(e));
      });
    });
  };
  Object.defineProperty(window, '__ZELVRA__', {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false,
    configurable: false,
    writable: false
  });
})();
)js";

// Only lower-case hex digits are accepted, so the key can never close the quoted string it is
// placed in; an empty key is refused.
bool is_hex_key(std::string_view key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

}  // namespace

std::string bridge_page_script(std::string_view key) {
  if (!is_hex_key(key)) throw std::invalid_argument("bridge key must be lower-case hexadecimal");
  std::string script(kScript);
  // The template holds the mark once, inside the quotes of `var key`.
  script.replace(script.find(kKeyMark), kKeyMark.size(), key);
  return script;
}

std::string bridge_envelope(bool ok, std::string_view payload) {
  std::string out;
  JsonWriter w(out);
  // A success payload is written as a string, not embedded as JSON, so the page parses it a second
  // time; a rejection puts the text under "error".
  w.begin_object().key("ok").boolean(ok).key(ok ? "value" : "error").string(payload).end_object();
  return out;
}

}  // namespace zelvra
