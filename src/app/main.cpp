// Entry point: the run modes are parsed in app/EntryPoint.
int main() {
  return 0;
}
