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
//   hold_file=PATH              a report or answer that falls due while the file
//                               PATH exists waits until it is gone (in order)
//   pageless=TEXT               a load whose address contains TEXT (not empty)
//                               ends before it has a page, as one that failed
//                               or was given up: only OnDocumentComplete is
//                               reported, and the page shown stays
//   late_completion=TEXT        a load whose address contains TEXT (not empty)
//                               reports its completion only after the next load's
//                               navigation (or, for a load without a page, its
//                               completion), as an engine that ends a replaced
//                               load late; with complete_after_injections 0
//   unnumbered=1                report navigations and completions without their
//                               load numbers, as a plugin built before them
//   never_ready=1               browsers never report that they are ready
//   no_answer=1                 script and page-size answers are kept, never
//                               given (the host answers empty when the browser ends)
//   inject_answer=TEXT          what an injection of the page script answers once
//                               inject_fail is used up; default OK. Only "OK" (any
//                               case) makes the page's _QV usable; "ERR" or any
//                               other text (empty included) leaves it undefined
//   inject_fail=N               the first N injections of each page answer empty;
//                               default 0. Every injection is journalled as
//                               "Inject <handle> <answer>"
//   complete_after_injections=N a page reports its document complete only once
//                               the page script was injected into it N times;
//                               default 0: at once, right after its navigation
//   ie_version=N                answer of query 1001 (a float: the version that
//                               conditional comments compare with); with N > 0
//                               query 1002 answers true (1 as a float): the
//                               engine expands conditional comments; default 0
//   wait_for_document=0|1       answer of query 1003 (the page script is injected
//                               only once the document is complete); default 0
//   fail_init=TEXT              InitializePlugin fails with TEXT (may be empty)
//   hang=ENTRY                  the entry point named ENTRY blocks for hang_ms
//   hang_ms=N                   default 3600000
//   crash=ENTRY                 the entry point named ENTRY ends the process abnormally
//   throw=ENTRY                 the entry point named ENTRY throws std::runtime_error
//   journal_file=PATH           every journal line is also appended to the file
//                               PATH (created when missing) and flushed at once,
//                               so a test outside the host reads it as it grows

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
  std::string hold_file;
  std::string pageless;
  std::string late_completion;
  bool unnumbered = false;
  bool never_ready = false;
  bool no_answer = false;
  std::u16string inject_answer = u"OK";
  int inject_fail = 0;
  bool wait_for_document = false;
  float ie_version = 0.0f;
  int complete_after_injections = 0;
  bool fail_init = false;
  std::string fail_text;
  std::string hang;
  int hang_ms = 3600000;
  std::string crash;
  std::string throw_in;
  std::string journal_file;
};

engine_options read_engine_options(std::istream& parameters);

}  // namespace testengine
