#pragma once

// The addresses a new view is asked to load, held while its first load has
// not begun. WebKit begins a view's first load only once the view's web
// process is up; given a second address before that, it sometimes begins
// that load, fetches its page and never finishes it (the view stays blank
// and loading). So a second address waits until WebKit reports the first
// load's progress (or until the holder gives up waiting), and only the
// latest of several waits. An address dropped so (or forgotten by a stop)
// never becomes a load of WebKit's, but the host counts the end of every
// load it asked for: the holder ends each dropped one as a load that ended
// without a page:
//
//   first_load_gate gate;
//   gate.ask("http://a/");     // true: to WebKit now
//   gate.ask("http://b/");     // false: held
//   gate.ask("http://c/");     // false: held instead of b
//   gate.take_dropped();       // 1: b is never loaded
//   gate.load_reported();      // WebKit began a
//   gate.take_held();          // "http://c/", to WebKit now
//   gate.ask("http://d/");     // true: the view is under way

#include <string>
#include <utility>

namespace webkit_plugin {

class first_load_gate {
 public:
  // An address asked for: true when it goes to WebKit now (any held one is
  // then forgotten), false when it is held. A script address always goes
  // at once and holds nothing back: WebKit begins no load for it.
  bool ask(const std::string& address);
  // WebKit reported the progress of a load: the first one has begun.
  void load_reported();
  // The held address, no longer held; empty when none is.
  std::string take_held();
  bool holding() const { return !held_.empty(); }
  // A stop: the held address is forgotten, and WebKit has no load of
  // the view's to begin, so the next address goes at once.
  void stop();
  // How many held addresses were dropped (replaced by a newer one or
  // forgotten by a stop) since the last call.
  unsigned take_dropped() { return std::exchange(dropped_, 0u); }

 private:
  bool asked_ = false;
  bool begun_ = false;
  std::string held_;
  unsigned dropped_ = 0;
};

}  // namespace webkit_plugin
