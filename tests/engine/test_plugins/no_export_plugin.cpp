// A library that loads but does not describe itself.
extern "C" __attribute__((visibility("default"))) int SomethingElse() {
  return 1;
}
