// An input hook library that lacks most of its exports.
extern "C" __attribute__((visibility("default"))) void register_embedder(void*, void*) {}
extern "C" __attribute__((visibility("default"))) void set_input_thread_id(unsigned) {}
