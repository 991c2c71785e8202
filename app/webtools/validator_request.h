#pragma once

// The two requests of the validator service and the address they go to.
//
//   ValidatorService service;
//   ParseValidatorAddress("http://checker.lan:8888/w3c", service);
//   std::string upload = BuildValidatorPostRequest(page, service);   // POST /w3c/check
//   std::string get = BuildValidatorGetRequest("http://a.test/?q=1 2", service);
//
// All functions are pure and run on any thread.

#include <wx/string.h>

#include <string>

// The public service the program uses until the user sets another.
extern const char kDefaultValidatorAddress[];

// The multipart boundary of an upload (27 hyphens and 29 digits).
extern const char kValidatorBoundary[];

// Where the service listens: "http://" host, an optional port and an
// optional path in front of "/check".
struct ValidatorService {
  std::string host;  // a name or an address literal (IPv6 without brackets)
  std::string port = "80";
  std::string path;  // "" or "/w3c": no trailing "/"

  // "host" on port 80, else "host:port" (IPv6 literals in brackets): what
  // "Host:" and "Referer:" carry.
  std::string Authority() const;
};

// Reads an address of the service: "http://" (any case, may be left out),
// host, ":port" (1 to 65535), a path; query and fragment are not allowed.
// False (service unchanged) for anything else, https included.
bool ParseValidatorAddress(const wxString& address, ValidatorService& service);

// The UTF-8 bytes of text percent-encoded as a query value: every byte but
// letters, digits and "-", ".", "_", "~" becomes %XX.
std::string PercentEncodeQueryValue(const wxString& text);

// The boundary for a body that holds page: kValidatorBoundary, lengthened
// with random digits only while page holds it.
std::string ChooseValidatorBoundary(const std::string& page);

// The upload request of the page bytes (UTF-8) as the "fragment" field.
std::string BuildValidatorPostRequest(const std::string& page, const ValidatorService& service);
// The address request of a page address.
std::string BuildValidatorGetRequest(const wxString& url, const ValidatorService& service);
