#include "app/EntryPoint.h"

int main(int argc, char** argv) {
  return floeplay::runEntryPoint(argc, argv);
}
