#include "scene/Bear.h"

namespace floeplay {

void Bear::clearTreeStep() {}
void Bear::harpStep() {}
void Bear::hatOnStep() {}
void Bear::wizardStep() {}
void Bear::lightsOnStep() {}
void Bear::lightsOffStep() {}
void Bear::lightsDanceStep() {}
void Bear::fireworkDanceStep() {}
void Bear::sparklerDanceStep() {}
void Bear::sitDanceStep() {}
void Bear::gumTakeStep() {}
void Bear::gumBurstStep(float) {}
void Bear::champagneStep() {}
void Bear::bottleToss(float) {}
void Bear::pipeStep() {}
void Bear::sneezeSoundStep() {}
void Bear::harpWithMusicStep() {}
void Bear::musicFillIn() {}
void Bear::musicScheduler() {}
void Bear::randomScheduler() {}
void Bear::shadeStep(float) {}
void Bear::pipeTrigger() {}

}  // namespace floeplay
