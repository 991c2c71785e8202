#include "engine/catalogue/catalogue_messages.h"

namespace qvengine {

void write_query_value(payload_writer& out, const query_value& value) {
  switch (value.type) {
    case query_value_type::bool_value:
      out.u8(value.bool_value);
      break;
    case query_value_type::int_value:
      out.i32(value.int_value);
      break;
    case query_value_type::float_value:
      out.f32(value.float_value);
      break;
    case query_value_type::string_value:
      out.wstring(value.string_value);
      break;
    default:
      break;
  }
}

bool read_query_value(payload_reader& in, query_value& value) {
  switch (value.type) {
    case query_value_type::bool_value:
      return in.u8(value.bool_value);
    case query_value_type::int_value:
      return in.i32(value.int_value);
    case query_value_type::float_value:
      return in.f32(value.float_value);
    case query_value_type::string_value:
      value.string_value.clear();
      return in.wstring(value.string_value);
    default:
      return true;
  }
}

void write_load_plugin_reply(payload_writer& out, const load_plugin_reply& reply) {
  out.u8(reply.ok);
  if (!reply.ok) out.wstring(reply.error_text);
}

bool read_load_plugin_reply(payload_reader& in, load_plugin_reply& reply) {
  reply.error_text.clear();
  if (!in.u8(reply.ok)) return false;
  if (reply.ok) return true;
  return in.wstring(reply.error_text);
}

void write_query_get_reply(payload_writer& out, const query_get_reply& reply) {
  out.u8(reply.found);
  if (reply.found) write_query_value(out, reply.value);
}

bool read_query_get_reply(payload_reader& in, query_get_reply& reply) {
  if (!in.u8(reply.found)) return false;
  if (!reply.found) return true;
  return read_query_value(in, reply.value);
}

}  // namespace qvengine
