// Where the program reaches outside services. One table with the production addresses as defaults;
// tests pass a table that points at their loopback servers instead. Nothing at run time (no
// setting, flag or environment variable) changes it.
//
// Every address is a base address: scheme, host and optional port, without a trailing "/". Callers
// append the fixed paths of each service. Host names that recognise a service's own addresses
// typed by the user come as lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvra {

struct Endpoints {
  std::string google_news = "https://news.google.com";     // search feeds (/rss/search)
  std::string youtube = "https://www.youtube.com";         // channel feeds (/feeds/videos.xml)
  // An address whose host contains one of these is taken for a YouTube address (discovery).
  std::vector<std::string> youtube_domains = {"youtube.com", "youtu.be"};
  std::string translate = "https://translate.googleapis.com";  // /translate_a/single
  std::string openai = "https://api.openai.com";
  std::string dashscope = "https://dashscope-intl.aliyuncs.com";
  std::string deepseek = "https://api.deepseek.com";
  std::string mistral = "https://api.mistral.ai";
  std::string xai = "https://api.x.ai";
  std::string gemini = "https://generativelanguage.googleapis.com";
  std::string anthropic = "https://api.anthropic.com";
  std::string ollama = "http://localhost:11434";   // default of the ollama_url setting
  std::string lmstudio = "http://localhost:1234";  // default of the lmstudio_url setting
};

// The production table.
const Endpoints& default_endpoints();

// The host part of a base address (host and port, as written): "news.google.com" for
// "https://news.google.com". This is what feed addresses are tested against ("contains").
std::string_view endpoint_host(std::string_view base);

}  // namespace zelvra
