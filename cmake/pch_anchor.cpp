// The anchor program of a shared set of precompiled headers (see
// qv_add_pch_set in QvHelpers.cmake): compiling it compiles the set.
int main() {
  return 0;
}
