/*
 * Checks the input layer against a scripted source that stands in for the keyboard and mouse. The
 * fixture installs the source, a test sets what it will report, and the free functions are then
 * called as the program would call them. The mouse has to be opened before readings arrive, while
 * keys need no such step.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/Input.h"

namespace floeplay {
namespace {

class ScriptedInput : public InputSource {
 public:
  std::set<int> held;
  bool mouseAvailable = true;
  bool mouseReadable = true;
  input::MouseReading next;
  int opens = 0;

  bool keyDown(int vk) override { return held.count(vk) > 0; }
  bool openMouse() override {
    ++opens;
    return mouseAvailable;
  }
  // The reading is handed over even when the result is false, so zeros after a failed read must
  // come from the caller discarding it.
  bool readMouse(input::MouseReading* out) override {
    *out = next;
    return mouseReadable;
  }
};

class Input : public ::testing::Test {
 protected:
  void SetUp() override { setInputSource(&in); }
  // The source is a member of the fixture, so it is detached before it goes away.
  void TearDown() override { setInputSource(nullptr); }
  ScriptedInput in;
};

TEST_F(Input, MouseRecordFromTheReading) {
  MouseState m;
  m.lX = 7;
  readMouse(&m);  // never opened: left as it was
  EXPECT_EQ(m.lX, 7);

  openMouse();
  in.next.dx = -3;
  in.next.dy = 4;
  in.next.wheel = 120;
  in.next.buttons[1] = true;
  readMouse(&m);
  EXPECT_EQ(m.lX, -3);
  EXPECT_EQ(m.lY, 4);
  EXPECT_EQ(m.lZ, 120);
  EXPECT_EQ(m.rgbButtons[0], 0);
  EXPECT_EQ(m.rgbButtons[1], kButtonDown);

  // A failed read leaves zeros, and the mouse stays lost until it is opened again.
  in.mouseReadable = false;
  readMouse(&m);
  EXPECT_EQ(m.lX, 0);
  EXPECT_EQ(m.rgbButtons[1], 0);
  // The source works again, but without a new openMouse() the record still shows no button.
  in.mouseReadable = true;
  readMouse(&m);
  EXPECT_EQ(m.rgbButtons[1], 0);
  openMouse();
  readMouse(&m);
  EXPECT_EQ(m.rgbButtons[1], kButtonDown);
}

// A failed open leaves the caller's record alone, unlike a failed read, which clears it.
TEST_F(Input, NoMouseMeansTheRecordStaysUnchanged) {
  in.mouseAvailable = false;
  openMouse();
  MouseState m;
  m.rgbButtons[0] = kButtonDown;
  readMouse(&m);
  EXPECT_EQ(m.rgbButtons[0], kButtonDown);
}

TEST_F(Input, KeysAreAskedAtTheCall) {
  EXPECT_FALSE(keyDown(input::kVkEscape));
  in.held = {input::kVkControl, 'F'};
  EXPECT_TRUE(keyDown(input::kVkControl) && keyDown('F'));
  // Releasing the key shows at the very next call, so no earlier answer is kept.
  in.held.erase('F');
  EXPECT_FALSE(keyDown('F'));
}

}  // namespace
}  // namespace floeplay
