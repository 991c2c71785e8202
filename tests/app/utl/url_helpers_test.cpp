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

namespace {

TEST(UrlHelpersTest, LocalFileUrls) {
  struct Case {
    const char* url;
    bool local;
  };
  const Case cases[] = {
      {"FILE:///home/me/x.htm", true}, {"file:///x.htm", true},  {"/home/me/x.htm", true},
      {"file://srv/x.htm", false},     {"home/me/x.htm", false}, {"", false},
      {"http://host/x.htm", false},    {"C:\\x.htm", false},     {"file:/x.htm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(utl::IsLocalFileUrl(c.url), c.local);
  }
}

TEST(UrlHelpersTest, LocalHostUrls) {
  EXPECT_TRUE(utl::IsLocalHostUrl("http://LocalHost:8080/"));
  EXPECT_TRUE(utl::IsLocalHostUrl("http://127.0.0.1/x"));
  EXPECT_TRUE(utl::IsLocalHostUrl("http://example.com/about-localhost.html"));
  EXPECT_FALSE(utl::IsLocalHostUrl("http://127.0.0.2/"));
  EXPECT_FALSE(utl::IsLocalHostUrl(""));
}

// Paths to file addresses and back: every name survives the round trip,
// also those with "%", "?" and bytes beyond ASCII.
TEST(UrlHelpersTest, PathsAndFileUrlsRoundTrip) {
  struct Case {
    const wchar_t* path;
    const char* url;
  };
  const Case cases[] = {
      {L"/home/me/My Site/a&b.htm", "file:///home/me/My%20Site/a%26b.htm"},
      {L"/srv/50%.html", "file:///srv/50%25.html"},
      {L"/srv/a?.html", "file:///srv/a%3F.html"},
      {L"/srv/caf\u00e9.html", "file:///srv/caf%C3%A9.html"},
      {L"/srv/!#$'().html", "file:///srv/%21%23%24%27%28%29.html"},
      {L"/srv/back\\slash.html", "file:///srv/back%5Cslash.html"},
      {L"/srv/%20.html", "file:///srv/%2520.html"},
      {L"/srv/\U0001F600.html", "file:///srv/%F0%9F%98%80.html"},
      {L"/srv/plain-name_1.2~x.html", "file:///srv/plain-name_1.2~x.html"},
      {L"relative/page.htm", "file:///relative/page.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    wxString url;
    utl::PathToFileUrl(url, c.path);
    EXPECT_EQ(url, c.url);
    wxString path;
    utl::FileUrlToPath(path, url);
    const wxString expected = wxString(c.path).StartsWith("/") ? wxString(c.path) : "/" + wxString(c.path);
    EXPECT_EQ(path, expected);
  }
}

TEST(UrlHelpersTest, FileUrlToPathCases) {
  struct Case {
    const char* url;
    const wchar_t* path;
  };
  const Case cases[] = {
      {"file:///home/me/a%20b/", L"/home/me/a b"},
      {"FILE:///home/caf%c3%a9.html", L"/home/caf\u00e9.html"},
      {"file:///home/%ff.html", L"/home/\uFFFD.html"},
      {"file:///home/50%.html", L"/home/50%.html"},
      {"file:///home/caf\u00e9.html", L"/home/caf\u00e9.html"},
      // A path stays as it is: its "%" belongs to its name.
      {"/home/me/a%20b.html", L"/home/me/a%20b.html"},
      {"/home/me/dir/", L"/home/me/dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    wxString path;
    utl::FileUrlToPath(path, wxString::FromUTF8(c.url));
    EXPECT_EQ(path, wxString(c.path));
  }
}

TEST(UrlHelpersTest, StripPrefixAndScheme) {
  wxString text = "HTTP://Host/";
  EXPECT_TRUE(utl::StripPrefixNoCase("http://", text));
  EXPECT_EQ(text, "Host/");
  EXPECT_FALSE(utl::StripPrefixNoCase("ftp://", text));
  EXPECT_EQ(text, "Host/");

  struct Case {
    const char* url;
    const char* stripped;
  };
  const Case cases[] = {
      {"FTPS://Srv/Dir/", "Srv/Dir"},
      {"http://Host/Page//", "Host/Page/"},
      {"https://Host", "Host"},
      {"file:///home/me/x.htm", "home/me/x.htm"},
      {"mailto:x@y", "mailto:x@y"},
      {"Host/Page", "Host/Page"},
      {"/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(utl::StripUrlScheme(c.url), c.stripped);
  }
}

TEST(UrlHelpersTest, FlatNames) {
  struct Case {
    const char* url;
    const char* name;
  };
  const Case cases[] = {
      {"ftp://srv/dir/page.htm//", "srv_dir_page.htm"},
      {"http://Host/a\\b/", "Host_a_b"},
      {"file:///home/me/page.html", "home_me_page.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    wxString name;
    utl::UrlToFlatName(name, c.url);
    EXPECT_EQ(name, c.name);
  }
}

TEST(UrlHelpersTest, EnsureUrlSchemeKeepsTheCase) {
  struct Case {
    const char* url;
    const char* result;
  };
  const Case cases[] = {
      {"srv/page.htm", "http://srv/page.htm"},
      {"Srv/Page.HTM", "http://Srv/Page.HTM"},
      {"ftp://x", "ftp://x"},
      {"FTP://x", "FTP://x"},
      {"HTTPS://X/Y", "HTTPS://X/Y"},
      {"File:///a", "File:///a"},
      {"", "http://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    wxString url = c.url;
    utl::EnsureUrlScheme(url);
    EXPECT_EQ(url, c.result);
  }
}

}  // namespace
