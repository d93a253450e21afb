// Links every layer library whole (each of their objects, used or not), so a function defined in two layers stops
// the build with "multiple definition" instead of linking whichever copy the link order reaches first.
int main() {
  return 0;
}
