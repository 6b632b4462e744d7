#include "net/endpoints.h"

#include <gtest/gtest.h>

namespace zelvra {
namespace {

TEST(Endpoints, HostOfABaseAddress) {
  struct Case {
    const char* base;
    const char* host;
  };
  for (const Case c : {Case{"https://news.google.com", "news.google.com"},
                       Case{"http://localhost:4312", "localhost:4312"},
                       Case{"https://api.example.org/v1", "api.example.org"}, Case{"127.0.0.1:80", "127.0.0.1:80"}}) {
    EXPECT_EQ(endpoint_host(c.base), c.host) << c.base;
  }
}

TEST(Endpoints, ProductionTableReachesOutsideHostsOverHttps) {
  const Endpoints& e = default_endpoints();
  for (const std::string* cloud : {&e.google_news, &e.youtube, &e.translate, &e.openai, &e.dashscope, &e.deepseek,
                                   &e.mistral, &e.xai, &e.gemini, &e.anthropic}) {
    EXPECT_EQ(cloud->rfind("https://", 0), 0u) << *cloud;
    EXPECT_NE(cloud->back(), '/') << *cloud;
  }
  EXPECT_EQ(endpoint_host(e.google_news), "news.google.com");
}

}  // namespace
}  // namespace zelvra
