#pragma once

// Whether a page address names a page of this machine or of a private
// network, judged from the address alone (no name is looked up): such a
// page is not sent to the validation service unasked.
//
//   IsPrivatePageAddress("file:///home/me/a.html");   // true
//   IsPrivatePageAddress("http://intranet/");         // true: a single-label name
//   IsPrivatePageAddress("http://[fd00::1]:8080/");   // true: unique-local
//   IsPrivatePageAddress("https://example.com/");     // false
//
// Pure; any thread.

#include <wx/string.h>

// True for a file address or a path; for a scheme other than http and
// https; and for an http(s) address whose host is empty, "localhost" or a
// name under ".localhost" or ".local", a name of one label, or an address
// literal that is loopback, unspecified, private (10/8, 172.16/12,
// 192.168/16, 100.64/10), link-local (169.254/16, fe80::/10), unique-local
// (fc00::/7), site-local (fec0::/10) or an IPv4-mapped one of those. An
// address without a scheme is read as http. IPv4 literals are read as the
// system reads them ("127.1", "0x7f000001" and "2130706433" are loopback).
bool IsPrivatePageAddress(const wxString& url);
