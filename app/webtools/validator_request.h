#pragma once

// The three requests of the validator service and the address they go to:
// a page's address, a page uploaded as the file it is (its own bytes, its
// name and the media type and charset its server gave, as the service's
// own file form sends it), and a piece of HTML text uploaded as the
// service's direct input (always UTF-8 there).
//
//   ValidatorService service;
//   ParseValidatorAddress("http://checker.lan:8888/w3c", service);
//   std::string get = BuildValidatorGetRequest("http://a.test/?q=1 2", service);
//   std::string file = BuildValidatorFileRequest(bytes, "a.html", "text/html; charset=windows-1250",
//                                                service);                  // POST /w3c/check
//   std::string text = BuildValidatorPostRequest(utf8, service);          // the "fragment" field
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
// The upload request of a page's own bytes as the file field
// "uploaded_file" with fileName and contentType (ValidatorUploadFileName,
// ValidatorUploadContentType), then the fields "charset" "(detect
// automatically)", "doctype" "Inline" and "group" "0".
std::string BuildValidatorFileRequest(const std::string& page, const std::string& fileName,
                                      const std::string& contentType, const ValidatorService& service);
// The file name an upload of the page at url carries (UTF-8): the last
// segment of its path, percent-decoded, without query or fragment;
// "index.html" when that is empty. Quotes, backslashes and control
// characters become "_", so the name cannot leave its header field.
std::string ValidatorUploadFileName(const wxString& url);
// The media type an upload of the page at url carries: what its server gave
// (served, a Content-Type value, its charset included) when that is a plain
// "type/subtype" with parameters of printable characters; else by the
// name's extension ("application/xhtml+xml" for .xhtml and .xht,
// "image/svg+xml" for .svg, "application/xml" for .xml), else "text/html".
std::string ValidatorUploadContentType(const wxString& url, const std::string& served);
// The address request of a page address.
std::string BuildValidatorGetRequest(const wxString& url, const ValidatorService& service);
