// Address helpers.
#include "app/utl/url_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlHelpersTest, LowerSchemeAndHostKeepsTheRest) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"HTTP://Example.COM/Docs/A.html", "http://example.com/Docs/A.html"},
      {"Https://User:PassWord@WWW.Example.com:8080/P?Q=A#F",
       "https://User:PassWord@www.example.com:8080/P?Q=A#F"},
      {"FILE:///Home/Me/A.html", "file:///Home/Me/A.html"},
      {"ftp://[FE80::1]:21/Dir", "ftp://[fe80::1]:21/Dir"},
      {"HTTP://Host.ORG", "http://host.org"},
      {"HTTP://Host.ORG?X=Y", "http://host.org?X=Y"},
      {"MailTo:Someone@Example.COM", "mailto:Someone@Example.COM"},
      {"Example.COM/Page", "Example.COM/Page"},
      {"/Home/Me/A.html", "/Home/Me/A.html"},
      {"", ""},
      {"1http://X/", "1http://X/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(utl::LowerSchemeAndHost(c.in), c.out);
  }
}

}  // namespace
