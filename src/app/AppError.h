// The framework's result codes and the fixed texts shown for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

using gfx::Result;

constexpr Result kErrNoDirect3D = static_cast<Result>(0x82000001u);
constexpr Result kErrNoCompatibleDevices = static_cast<Result>(0x82000003u);
constexpr Result kErrNoWindowableDevices = static_cast<Result>(0x82000004u);
constexpr Result kErrNoHardwareDevice = static_cast<Result>(0x82000005u);
constexpr Result kErrHalNotCompatible = static_cast<Result>(0x82000006u);
constexpr Result kErrNoWindowedHal = static_cast<Result>(0x82000007u);
constexpr Result kErrNoDesktopHal = static_cast<Result>(0x82000008u);
constexpr Result kErrNoHalThisMode = static_cast<Result>(0x82000009u);
constexpr Result kErrNonZeroRefCount = static_cast<Result>(0x8200000Au);
constexpr Result kErrResetFailed = static_cast<Result>(0x8200000Cu);
constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kErrOutOfVideoMemory = static_cast<Result>(0x8876017Cu);

inline bool failed(Result r) {
  return r < 0;
}

enum ErrorKind : int {
  kErrorFatal = 1,           // the program ends after the box
  kErrorSwitchingToRef = 2,  // warning: the software renderer was chosen instead
  kErrorWarning = 0,         // any other kind: a plain warning
};

constexpr size_t kErrorTextCapacity = 512;  // bytes, the terminator included

// The message for a code ("Generic application error..." for codes without their own).
const char* errorMessage(Result code);
// The full text shown for code and kind, cut to fit kErrorTextCapacity - 1 characters.
void formatErrorText(Result code, int kind, char (&out)[kErrorTextCapacity]);
// The same with the system's own reason (SDL's or OpenGL's words) after the message, before the kind's sentence.
void formatErrorText(Result code, int kind, std::string_view reason, char (&out)[kErrorTextCapacity]);

}  // namespace floeplay
