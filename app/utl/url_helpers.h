#pragma once

// Address helpers of the program: file paths and file addresses, schemes,
// flat names. All functions are pure and run on any thread.
//
//   wxString url;
//   utl::PathToFileUrl(url, "/home/me/My Site/50%.html");   // "file:///home/me/My%20Site/50%25.html"
//   wxString path;
//   utl::FileUrlToPath(path, url);                           // "/home/me/My Site/50%.html"
//   utl::LowerSchemeAndHost("HTTP://Example.COM/Docs/A.html") // "http://example.com/Docs/A.html"
//
// Paths use "/" (the design's backslash). Paths and queries keep their case:
// file systems and most web servers tell "A.html" from "a.html". Where the
// program compares or stores addresses without regard to case, it
// lower-cases with LowerSchemeAndHost, never the whole address.

#include <wx/string.h>

namespace utl {

// True for "file:///..." (scheme in any case) and for an absolute path
// ("/..."); false for an empty text and for "file://host/...". There are no
// drive letters on this platform.
bool IsLocalFileUrl(const wxString& url);

// True when the text contains "localhost" or "127.0.0.1", in any case,
// anywhere.
bool IsLocalHostUrl(const wxString& url);

// url = "file://" + the path (made absolute with a leading "/" when it has
// none), with these percent-encoded: " " ! # $ & ' ( ) % ? and "\", and every
// byte above 0x7F of the path's UTF-8 form. FileUrlToPath inverts it.
void PathToFileUrl(wxString& url, const wxString& path);

// When text begins with prefix, compared without regard to case, removes
// that many characters from its front and returns true; else false and text
// unchanged.
bool StripPrefixNoCase(const wxString& prefix, wxString& text);

// The address without one trailing "/" and then without the first of
// "http://", "https://", "ftp://", "ftps://", "file:///" that it begins
// with (any case); the rest keeps its case.
wxString StripUrlScheme(const wxString& url);

// The path of a file address: "file:///a/b%20c" gives "/a/b c"; every %XX
// is decoded and the bytes are read as UTF-8 (bytes that are no UTF-8 become
// U+FFFD). One trailing "/" is dropped. An absolute path comes back as it
// is (without one trailing "/"): its "%" are part of its name. Other
// addresses lose their scheme as with StripUrlScheme and are decoded.
void FileUrlToPath(wxString& path, const wxString& url);

// A name usable as one file name: the address without its scheme, without
// every trailing "/" and "\", with every "/" and "\" replaced by "_".
void UrlToFlatName(wxString& name, const wxString& url);

// Prefixes "http://" when the address begins (in any case) with none of
// "http://", "https://", "ftp://", "ftps://", "file:///". The address keeps
// its case.
void EnsureUrlScheme(wxString& url);

// The address with its scheme and host in lower case; user name, password,
// port, path, query and fragment unchanged. Text without a scheme comes
// back unchanged; a scheme without "//" has only its scheme lower-cased.
wxString LowerSchemeAndHost(const wxString& url);

}  // namespace utl
