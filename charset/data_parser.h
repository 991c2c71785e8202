#pragma once

// The statement parser of the brace data format: reads one UTF-16 text into
// a DataNode tree and collects diagnostics as texts. Used only through
// DataNode::readStream; one parser per parse, on the caller's thread.
//
// Positions in diagnostics are the line and column (both from 1) of the next
// unread character, counted after the white space at the very start of the
// text.

#include <memory>

#include "charset/data_node.h"
#include "charset/u16_input_stream.h"

namespace tools {

class DataParser {
 public:
  DataParser(U16InputStream& in, DataMessages* messages) : in_(in), messages_(messages) {}
  DataParser(const DataParser&) = delete;
  DataParser& operator=(const DataParser&) = delete;

  std::unique_ptr<DataNode> parseDocument();

 private:
  using String = DataNode::String;

  int take();
  void putBack(int c);
  int peek();
  int fetch();
  void readEscape();
  void skipComments();
  void skipWhitespace();
  void readName();
  void readValue();
  void readQuoted(int quote);
  template <class Stop>
  void readBare(Stop stop);
  String takeToken();
  void warnAtPosition(const char16_t* text);

  U16InputStream& in_;
  DataMessages* messages_;
  String token_;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace tools
