// Builds the precompiled header of the program's tests; does nothing.
int main() {
  return 0;
}
