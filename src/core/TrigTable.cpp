#include "core/TrigTable.h"

#include <cmath>
#include <numbers>

namespace floeplay {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kSineStep = kTwoPi / kSineSteps;
constexpr float kAcosStep = 0.00002f;  // the float nearest 0.00002, about 1.99999995e-5

TrigTable gTrigTable;
}  // namespace

TrigTable& trigTable() {
  return gTrigTable;
}

void TrigTable::build() {
  for (int k = 0; k < kSineSteps; ++k) sine_[k] = float(std::sin(k * kSineStep));
  sine_[kSineSteps] = 0;
  for (int k = 0; k < kAcosSteps; ++k) acos_[k] = float(std::acos(-1.0 + k * double(kAcosStep)));
  acos_[kAcosSteps] = acos_[kAcosSteps - 1];
}

float TrigTable::fastSin(float x) const {
  double a = x - std::trunc(x / kTwoPi) * kTwoPi;
  if (a < 0) a += kTwoPi;
  double k = std::floor(a * kSineSteps / kTwoPi);
  // The index is in range for every finite angle; the guard only keeps a NaN or infinity inside the table.
  if (!(k >= 0)) k = 0;
  if (k > kSineSteps) k = kSineSteps;
  return sine_[int(k)];
}

float TrigTable::fastAcos(float x) const {
  double k = std::floor((double(x) + 1) * (kAcosSteps / 2));
  if (!(k >= 0)) k = 0;
  if (k > kAcosSteps) k = kAcosSteps;
  return acos_[int(k)];
}

}  // namespace floeplay
