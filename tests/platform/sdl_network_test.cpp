// Which download servers count as reachable without a network.
#include "platform/sdl/network.h"

#include <gtest/gtest.h>

namespace murattal {
namespace {

TEST(LoopbackUrl, OnlyThisMachine) {
  struct Case {
    const char* url;
    bool loopback;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8714/", true},      {"http://127.1.2.3/", true},
      {"https://localhost/x", true},         {"http://LOCALHOST:80", true},
      {"http://[::1]:8080/", true},          {"http://user@127.0.0.1/", true},
      {"http://127.0.0.1.example.org/", false}, {"http://128.0.0.1/", false},
      {"http://example.org/127.0.0.1", false},  {"http://[::2]/", false},
      {"127.0.0.1", false},                  {"", false},
      {"http://127.0.0.256/", false},        {"http://evil.org@127.0.0.1.evil.org/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_loopback_url(c.url), c.loopback) << c.url;
}

}  // namespace
}  // namespace murattal
