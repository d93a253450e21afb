/*
 * Keeps one process-wide hook for model failures; a null hook stands for printing and exiting, so
 * that path does not return to the reader.
 */
#include "objects/ModelError.h"

#include <cstdio>
#include <cstdlib>

namespace floeplay {

namespace {
void printAndExit(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  std::exit(1);
}
ModelErrorHook gHook = nullptr;
}  // namespace

ModelErrorHook setModelErrorHook(ModelErrorHook hook) {
  ModelErrorHook old = gHook;
  gHook = hook;
  return old;
}

void reportModelError(const std::string& line) {
  (gHook ? gHook : printAndExit)(line);
}

}  // namespace floeplay
