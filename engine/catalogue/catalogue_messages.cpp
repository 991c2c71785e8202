/*
 * Writes and reads the payloads whose shape depends on their content: a value in one of four
 * types, and replies with a part present only on success or only on failure. Each writer is paired
 * with a reader that must take the same fields in the same order, since nothing in the payload
 * names them.
 */
#include "engine/catalogue/catalogue_messages.h"

namespace qvengine {

void write_query_value(tools::ipc::omessage& out, const query_value& value) {
  switch (value.type) {
    case query_value_type::bool_value:
      out.append<bool>(value.bool_value);
      break;
    case query_value_type::int_value:
      out.append<std::int32_t>(value.int_value);
      break;
    case query_value_type::float_value:
      out.append<float>(value.float_value);
      break;
    case query_value_type::string_value:
      out.append_wstring(value.string_value);
      break;
    default:
      break;
  }
}

void read_query_value(const tools::ipc::imessage& in, query_value& value) {
  switch (value.type) {
    case query_value_type::bool_value:
      value.bool_value = in.read<bool>();
      break;
    case query_value_type::int_value:
      value.int_value = in.read<std::int32_t>();
      break;
    case query_value_type::float_value:
      value.float_value = in.read<float>();
      break;
    case query_value_type::string_value:
      // read_wstring appends, so a reused value would keep its old text in front.
      value.string_value.clear();
      in.read_wstring(value.string_value);
      break;
    default:
      break;
  }
}

tools::ipc::omessage make_load_plugin_reply(const load_plugin_reply& reply) {
  tools::ipc::omessage message;
  message.append<bool>(reply.ok);
  if (!reply.ok) message.append_wstring(reply.error_text);
  return message;
}

bool read_load_plugin_reply(const tools::ipc::imessage& in, load_plugin_reply& reply) {
  reply.error_text.clear();
  reply.ok = in.read<bool>();
  // A missing flag byte also reads as false; the truncated check keeps that from passing for a
  // failure with a text.
  if (!reply.ok && !in.truncated()) in.read_wstring(reply.error_text);
  return !in.truncated();
}

tools::ipc::omessage make_script_result_reply(const script_result_reply& reply) {
  tools::ipc::omessage message;
  if (reply.failed) {
    // Length 0 leaves just the closing 0 unit: a failure "ab" travels as 0, a, b, 0, a result "ab"
    // as a, b, 0.
    message.append_wstring(u"", 0);
    message.append_wstring(reply.error_text);
  } else {
    message.append_wstring(reply.result);
  }
  return message;
}

void read_script_result_reply(const tools::ipc::imessage& in, script_result_reply& reply) {
  reply.result.clear();
  reply.error_text.clear();
  in.read_wstring(reply.result);
  // Anything appended to a successful reply would turn it into a failure here.
  reply.failed = in.remaining() != 0;
  if (reply.failed) in.read_wstring(reply.error_text);
}

tools::ipc::omessage make_query_get_reply(const query_get_reply& reply) {
  tools::ipc::omessage message;
  message.append<bool>(reply.found);
  if (reply.found) write_query_value(message, reply.value);
  return message;
}

bool read_query_get_reply(const tools::ipc::imessage& in, query_get_reply& reply) {
  reply.found = in.read<bool>();
  // With value.type left at 0, nothing is read and the call still returns true.
  if (reply.found) read_query_value(in, reply.value);
  return !in.truncated();
}

}  // namespace qvengine
