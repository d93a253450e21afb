// The options reader on arbitrary bytes: the file image through the cipher and checksum, and the same bytes as a
// plain text through the field parser. Whatever is read must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/options/OptionsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace floeplay;
  static const OptionsFile file;
  const std::span<const uint8_t> bytes(data, size);

  Options values;
  if (file.decode(bytes, values) == OptionsReadResult::Ok) {
    Options again;
    if (file.decode(file.encode(values), again) != OptionsReadResult::Ok || !(again == values)) __builtin_trap();
  }

  Options parsed;
  parseOptionsText(std::string_view(reinterpret_cast<const char*>(data), size), parsed);
  Options reparsed;
  parseOptionsText(optionsText(parsed), reparsed);
  if (!(reparsed == parsed)) __builtin_trap();
  return 0;
}
