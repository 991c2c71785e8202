#pragma once

// The load the program asked for, which the page it replaces cannot undo.
// WebKit gives up a load still waiting for its document whenever the page
// shown navigates itself, a change of its own fragment included: a page
// that sets location.hash every few milliseconds kept every typed address
// from ever showing. So from the moment an address goes to WebKit until
// its load has a document (or ends without one), the page's own
// navigations are cancelled in the page (navigation_hold_script), and the
// hold ends with the page (a committed document is a new page) or, when
// the load ended without a document or was stopped, by the release
// (navigation_release_script).
//
// Loads are told apart by WebKit's count of loads begun, which the browser
// keeps: a load that ends after an address was asked for but began before
// it is an older one's end (WebKit ends the load under way before it
// begins the next) and leaves the hold in place.
//
//   asked_load asked;
//   asked.ask("http://a/", 4);      // true: hold the page's navigations
//   asked.finished(4);              // false: the load before it ended
//   asked.committed(5);             // its document: the old page is gone
//   asked.finished(5);              // false: nothing is held any more
//
// Threads: the GTK thread, as the browser.

#include <string>

namespace webkit_plugin {

class asked_load {
 public:
  // An address goes to WebKit when loadsBegun loads have begun: true when
  // the page's own navigations are to be held for it (a script address
  // begins no load and holds nothing).
  bool ask(const std::string& address, unsigned loadsBegun);
  // WebKit committed load number load: a new document, without a hold.
  void committed(unsigned load);
  // Load number load finished: true when the hold is to be released (the
  // load asked for ended without a document).
  bool finished(unsigned load);
  // The load asked for was stopped: true when the hold is to be released.
  bool stop();
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
  // Loads begun when the address was asked for: a higher number is its.
  unsigned before_ = 0;
};

}  // namespace webkit_plugin
