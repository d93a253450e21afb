/*
 * Checks that parseWindowId reads decimal or 0x/0X hex up to 32 bits, and gives 0 for signs,
 * spaces, stray characters and overflow.
 */
#include "platform/window/HostWindow.h"

#include <gtest/gtest.h>

namespace floeplay::win {
namespace {

TEST(HostWindow, WindowIdsInTheFormsHostsWriteThem) {
  struct Case {
    const char* text;
    // Zero also stands for refusal, so "0" and bad text look alike.
    uint64_t id;
  } cases[] = {
      {"0x400008", 0x400008},
      {"0X1a2B", 0x1a2b},
      {"4194312", 4194312},
      {"0xffffffff", 0xffffffffu},
      {"", 0},
      {"0x", 0},
      {"0", 0},
      {"12ab", 0},
      {"-5", 0},
      {" 42", 0},
      {"0x100000000", 0},
      {"99999999999999999999999", 0},
      {"0xg", 0},
      {"42 ", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseWindowId(c.text), c.id) << '"' << c.text << '"';
}

}  // namespace
}  // namespace floeplay::win
