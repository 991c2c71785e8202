#pragma once

// The test engine's initialisation parameters: one "key=value" per line
// (the bytes of its browser entry, handed to InitializePlugin). Unknown keys
// are ignored; a line without "=" is a key with an empty value.
//
//   name=Test Engine            browser name of the version summary
//   short_name=Test             short browser name
//   mobile=1                    report a mobile engine (default 0)
//   hook_click=0|1|none         answer of query 1007 (none: no answer); default 1
//   page_size_query=0|1         query 1006, and whether QueryPageSize measures
//                               (0: it answers 0 and 0); default 1
//   page_size=W,H               size of the fixed page at zoom 1; default 1024,2048
//   ping_miss_limit=N           answer of query 1008; default 60
//   delay_ms=N                  every report and answer comes N ms later
//   never_ready=1               browsers never report that they are ready
//   no_answer=1                 script and page-size answers are kept, never
//                               given (the host answers empty when the browser ends)
//   fail_init=TEXT              InitializePlugin fails with TEXT (may be empty)
//   hang=ENTRY                  the entry point named ENTRY blocks for hang_ms
//   hang_ms=N                   default 3600000
//   crash=ENTRY                 the entry point named ENTRY ends the process abnormally
//   throw=ENTRY                 the entry point named ENTRY throws std::runtime_error

#include <istream>
#include <string>

namespace testengine {

struct engine_options {
  std::string name = "Test Engine";
  std::string short_name = "Test";
  bool mobile = false;
  int hook_click = 1;  // 0, 1, or -1 for no answer
  bool page_size_query = true;
  int page_width = 1024;
  int page_height = 2048;
  int ping_miss_limit = 60;
  int delay_ms = 0;
  bool never_ready = false;
  bool no_answer = false;
  bool fail_init = false;
  std::string fail_text;
  std::string hang;
  int hang_ms = 3600000;
  std::string crash;
  std::string throw_in;
};

engine_options read_engine_options(std::istream& parameters);

}  // namespace testengine
