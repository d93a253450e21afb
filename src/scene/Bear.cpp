/*
 * Runs the bear frame by frame: update places the model, bobs the floe, calls the action steps,
 * then the schedulers and last the shade. The schedulers pick a new animation only when a pass has
 * finished and rocketStage is 0. With a ready music player, musicFillIn covers the gaps and
 * musicScheduler starts a track's action from its cue time on; otherwise randomScheduler does both
 * jobs. They communicate through state, the model's animation name and the scene's schedule, whose
 * trackActionDone keeps a cue's action from being started again.
 */
#include "scene/Bear.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "audio/MusicPlayer.h"
#include "core/Random.h"
#include "render/ActiveDevice.h"
#include "scene/Birds.h"
#include "scene/Scene.h"

namespace floeplay {

namespace {

constexpr float kModelScale = 2;
constexpr float kShadeLoadGrowRate = 30;  // units per second, until the first update
constexpr float kShadeGrowRate = 100;
constexpr Vec3 kShadeLoadOffset{0, -13, 0};
constexpr Vec3 kShadeOffset{0, 1, -9};
constexpr float kShadeAhead = 5;  // along the bear's forward axis
constexpr int kBearTimers = 2;

// The pipe trigger's band ahead of the bear, in x.
constexpr float kPipeNear = 250;
constexpr float kPipeFar = 320;
constexpr float kEndingSoon = 3;  // position units before a track's end: idle instead of a fill-in

// The animations with the shade faded to its lighter alpha.
constexpr const char* kLightShadeAnimations[] = {"clear_tree", "wizard", "lights_dance", "firework_dance",
                                                 "bengal_dance"};

// The idle animations and the upper bounds of their draws out of 100.
struct WeightedAnimation {
  // Bounds must ascend, because the first one above the draw wins. A draw of 40 is not below 25
  // but is below 70, so it plays wild_wait; the shares are 25, 45, 15 and 15 of 100.
  int below;
  const char* name;
};
constexpr WeightedAnimation kIdles[] = {{25, "sad_wait"}, {70, "wild_wait"}, {85, "sneeze"}, {100, "cheer_foot"}};
constexpr const char* kHandshakes[] = {"shake_hand_1", "shake_hand_2", "shake_head"};

// What a track's cue starts. Track 5 leaves trackActionDone to the lights sequence, which sets it when it ends.
struct TrackAction {
  // Compared with the player's current track by musicScheduler; the random table holds -1 here, as
  // randomScheduler does not read it.
  int track;
  const char* animation;
  BearState state;
  // Marks the action as done at the moment it starts, not when its animation ends.
  bool setsDone;
  bool startsRocket;  // rocketStage = 0
  bool resetsLatch;
};
constexpr TrackAction kTrackActions[] = {
    {0, "dress_hat", BearState::DressHat, true, false, false},
    {2, "bengal_dance", BearState::BengalDance, true, false, false},
    {3, "clear_tree", BearState::ClearTree, true, false, false},
    {4, "firework_dance", BearState::FireworkDance, true, false, false},
    {5, "lights_on_off", BearState::LightsOn, false, false, false},
    {7, "play_harp", BearState::Harp, true, false, false},
    {8, "play_harp", BearState::Harp, true, false, false},
    {10, "sit_dance", BearState::SitDance, true, false, false},
    {11, "start_wait_rocket", BearState::Rocket, true, true, true},
    {12, "open_champagne", BearState::Champagne, true, false, true},
};

// The random scheduler's actions, tried in this order with one chance in a hundred each.
constexpr TrackAction kRandomActions[] = {
    {-1, "sit_dance", BearState::SitDance, true, false, false},
    {-1, "play_harp", BearState::Harp, true, false, false},
    {-1, "bengal_dance", BearState::BengalDance, true, false, false},
    {-1, "open_champagne", BearState::Champagne, true, false, true},
    {-1, "lights_on_off", BearState::LightsOn, false, false, false},
    {-1, "start_wait_rocket", BearState::Rocket, true, true, true},
    {-1, "firework_dance", BearState::FireworkDance, true, false, false},
};

// The opening sequence of the random scheduler: the tree, the harp, the hat.
struct OpeningAction {
  const char* animation;
  BearState state;
};
constexpr OpeningAction kOpening[] = {
    {"clear_tree", BearState::ClearTree}, {"play_harp", BearState::Harp}, {"dress_hat", BearState::DressHat}};

using AnimationName = char[SkinnedModel::kMaxAnimationName + 1];

// The cue time of the player's current track; a track without one never reaches it.
bool cueReached(MusicPlayer& p, bool strictlyPast) {
  const int t = p.currentTrack;
  if (t < 0 || static_cast<size_t>(t) >= p.cueTimes.size()) return false;
  const float position = p.position();
  // musicFillIn asks for strictly past and musicScheduler for at or past, so the two differ only
  // when the position equals the cue time exactly.
  return strictlyPast ? position > p.cueTimes[t] : position >= p.cueTimes[t];
}

}  // namespace

MusicPlayer& Bear::player() const {
  return music ? *music : musicPlayer();
}

void Bear::load(const char*) {
  // The model, twice its file's size, waving.
  models.push_back(std::make_unique<SkinnedModel>("bear.mdl", Vec3{0, 0, 0}, activeDevice()));
  SkinnedModel& m = *models.back();
  m.scale = Vec3{kModelScale, kModelScale, kModelScale};
  m.play("wave_hand");

  // The shade lies flat on the floe, facing up.
  Sprite& s = appendSprite(sprites3);
  s.setup(0, 0, 0, kShadeHalfSize, kShadeHalfSize, "shade", "tga", 5, 6, 6, 5, 255, 255, 255, kShadeAlpha, 0, 0, 0, 0,
          1, 1.0f, kRepeatForever, 0, 0, 0, 0, 0, 1);
  s.billboard = 0;
  s.frame.turnToward(s.frame.forward, s.frame.position.plus(Vec3{0, 1, 0}));

  shadeGrowRate = kShadeLoadGrowRate;
  shadePosition = frame.position.plus(kShadeLoadOffset);
  clearTreeStage = 0;
  // The resting place: the bob is computed from origin.y, so it cannot drift over time.
  origin = frame.position;
  rocketStage = 0;
  bottleFlying = 0;
  shadeAlphaTarget = kShadeAlpha;
  handshakeWaits = 10;
  harpMusicStarted = 0;
  state = BearState::WaveHand;

  // bobTimer returns the first timer, so the list must be filled before it is set.
  timers.resize(kBearTimers);
  bobTimer().set(kBobPeriod, kRepeatForever);
}

void Bear::update(float dt) {
  SceneObject::update(dt);

  // The model stands where the bear stands (before this frame's bob).
  if (SkinnedModel* m = model()) {
    m->frame.forward = frame.forward;
    m->frame.up = frame.up;
    m->frame.right = frame.right;
    m->frame.position = frame.position;
  }

  // The timer counts through 3.14 s and is doubled, so one period is about one full sine wave.
  // With 0.785 s remaining the sine is about 1 and the bear stands 5 units above origin.y. The
  // test covers a bear that has no timers yet.
  if (!timers.empty()) frame.position.y = std::sin(2 * bobTimer().remaining) * kBobHeight + origin.y;

  // The floe, the tree and its decorations ride and bob with the bear.
  for (auto& o : scene().floeGroup) o->frame.position = frame.position;

  clearTreeStep();
  harpStep();
  hatOnStep();
  wizardStep();
  lightsOnStep();
  lightsOffStep();
  lightsDanceStep();
  fireworkDanceStep();
  sparklerDanceStep();
  sitDanceStep();
  gumTakeStep();
  gumBurstStep(dt);
  champagneStep();
  bottleToss(dt);
  rocketStep(dt);
  pipeStep();
  sneezeSoundStep();
  harpWithMusicStep();
  // Has to precede musicScheduler: it steps back when a cue's action is due and leaves the
  // finished pass to it.
  musicFillIn();
  musicScheduler();
  randomScheduler();
  // Comes last so that the shade's target alpha follows the animation chosen in this same update.
  shadeStep(dt);
}

// Draws an idle animation until it differs from the one that was playing, so the same idle is not
// repeated back to back unless kMaxRedraws runs out.
void Bear::chooseIdle() {
  state = BearState::Idle;
  if (SkinnedModel* m = model()) {
    AnimationName before;
    // A copy is needed because play changes the name that the comparison below reads.
    std::memcpy(before, m->animationName(), sizeof before);
    for (int i = 0; i < kMaxRedraws; ++i) {
      const int r = randomRange(0, 100);
      for (const WeightedAnimation& idle : kIdles) {
        if (r < idle.below) {
          m->play(idle.name);
          break;
        }
      }
      if (std::strcmp(before, m->animationName()) != 0) break;
    }
  }
  scene().schedule.effectLatch = 0;
}

// Starts a new handshake, or lets the current one go on. handshakeWaits counts the finished passes
// of the present handshake, and returning early leaves state and animation untouched.
void Bear::chooseFillIn() {
  ActionSchedule& schedule = scene().schedule;
  if (state == BearState::Handshake) {
    handshakeWaits += 1;
    // The limit is drawn anew on each call and is 2, 3 or 4. The first finished pass therefore
    // always leads to another, and the fourth always ends the handshake.
    if (handshakeWaits < randomRange(0, 3) + 2) return;  // another pass of the same handshake
  }
  handshakeWaits = 0;
  state = BearState::Handshake;
  if (SkinnedModel* m = model()) {
    AnimationName before;
    std::memcpy(before, m->animationName(), sizeof before);
    for (int i = 0; i < kMaxRedraws; ++i) {
      m->play(kHandshakes[randomRange(0, static_cast<int>(std::size(kHandshakes)))]);
      // One draw in twenty replaces the handshake with the gum, which changes state as well as the
      // animation so that the gum's own step can take over.
      if (randomRange(0, 20) == 1) {
        state = BearState::GumTake;
        m->play("gum_take");
        schedule.effectLatch = 0;
      }
      if (std::strcmp(before, m->animationName()) != 0) break;
    }
  }
  schedule.effectLatch = 0;
}

bool Bear::finished() const {
  const SkinnedModel* m = model();
  // Without a model this is false, which also keeps the schedulers from running.
  return m && m->finished;
}

void Bear::setPart(int k, int v) {
  if (SkinnedModel* m = model()) m->selectSubmodel(k, v);
}

void Bear::play(const char* name) {
  if (SkinnedModel* m = model()) m->play(name);
}
bool Bear::playing(const char* name) const {
  const SkinnedModel* m = model();
  return m && std::strcmp(m->animationName(), name) == 0;
}
float Bear::fraction() const {
  const SkinnedModel* m = model();
  if (!m) return 0;
  const float n = m->frameCount();
  // Guards the division for an animation without frames; frame 30 of 120 gives 0.25.
  return n > 0 ? m->currentFrame() / n : 0;
}
bool Bear::inWindow(float a, float b) const {
  const SkinnedModel* m = model();
  if (!m) return false;
  const float f = m->currentFrame(), n = m->frameCount();
  // Both ends belong to the window: with 100 frames, 0.25 to 0.5 means frames 25 to 50. Scaling
  // the bounds avoids dividing by the frame count.
  return a * n <= f && f <= b * n;
}

bool Bear::reached(float a) const {
  const SkinnedModel* m = model();
  return m && m->currentFrame() >= a * m->frameCount();
}
bool Bear::beyond(float a) const {
  const SkinnedModel* m = model();
  return m && m->currentFrame() > a * m->frameCount();
}

// Fills the time between cues whenever a pass ends. The later tests override the earlier ones:
// stopped music forces an idle, track 3 replaces the animation but not the state, and the pipe has
// the last word.
void Bear::musicFillIn() {
  MusicPlayer& p = player();
  if (!p.ready || !finished() || rocketStage != 0) return;
  if (!scene().schedule.trackActionDone && p.isPlaying() && cueReached(p, true)) return;  // the cue's action is due
  if (state == BearState::Handshake) {
    // One finished handshake pass in eight breaks off into an idle; the others go to chooseFillIn,
    // which may still repeat the same handshake.
    if (randomRange(0, 8) == 1)
      chooseIdle();
    else
      chooseFillIn();
  } else if (p.endsWithin(kEndingSoon)) {
    chooseIdle();
  } else {
    chooseFillIn();
  }
  if (!p.isPlaying()) chooseIdle();
  if (p.currentTrack == 3) play("shake_head");
  pipeTrigger();
}

void Bear::musicScheduler() {
  MusicPlayer& p = player();
  if (!p.ready || !finished() || rocketStage != 0) return;
  if (!cueReached(p, false)) return;
  ActionSchedule& schedule = scene().schedule;
  for (const TrackAction& a : kTrackActions) {
    if (a.track != p.currentTrack) continue;
    // The action has already been started for this track, so the animation chosen by the fill-in
    // stays.
    if (schedule.trackActionDone) return;
    if (a.setsDone) schedule.trackActionDone = 1;
    state = a.state;
    play(a.animation);
    if (a.startsRocket) rocketStage = 0;
    if (a.resetsLatch) schedule.effectLatch = 0;
    return;
  }
}

// Makes its choice in layers, each overriding the one before: a fill-in or idle, then the pipe,
// then a rare random action, then the opening sequence.
void Bear::randomScheduler() {
  if (player().ready || !finished() || rocketStage != 0) return;
  ActionSchedule& schedule = scene().schedule;

  if (state == BearState::Handshake && randomRange(0, 8) == 1)
    chooseIdle();
  else
    chooseFillIn();
  pipeTrigger();

  for (const TrackAction& a : kRandomActions) {
    // The first hit ends the loop, so earlier rows are slightly favoured; with seven rows about 7
    // passes in 100 start an action.
    if (randomRange(0, 100) != 1) continue;
    state = a.state;
    play(a.animation);
    if (a.setsDone) schedule.trackActionDone = 1;
    if (a.startsRocket) rocketStage = 0;
    if (a.resetsLatch) schedule.effectLatch = 0;
    break;
  }

  // introStep 0, 1 and 2 make the first three passes play the tree, the harp and the hat whatever
  // was drawn above. At 3, or when negative, the opening is skipped.
  if (schedule.introStep >= 0 && schedule.introStep < static_cast<int>(std::size(kOpening))) {
    const OpeningAction& a = kOpening[schedule.introStep];
    state = a.state;
    play(a.animation);
    schedule.trackActionDone = 1;
    schedule.introStep += 1;
  }
}

void Bear::pipeTrigger() {
  Albatross* bird = scene().albatross();
  // Only a bird in FlyPast with direction -1 counts, and there may be no bird at all.
  if (!bird || bird->albatrossState != AlbatrossState::FlyPast || bird->direction != -1) return;
  const float x = bird->frame.position.x;
  // With the bear at x 0 the bird must be between 250 and 320, ends included. The check runs only
  // when a pass has finished, so a bird can cross the band unnoticed.
  if (x < frame.position.x + kPipeNear || x > frame.position.x + kPipeFar) return;
  state = BearState::BlowDudka;
  play("blow_dudka");
  scene().schedule.effectLatch = 0;
}

void Bear::shadeStep(float dt) {
  // Starts from the standing value each time, so the shade darkens again by itself once a
  // light-shade animation is over.
  shadeAlphaTarget = kShadeAlpha;
  for (const char* name : kLightShadeAnimations)
    if (playing(name)) shadeAlphaTarget = kShadeAlphaDance;
  // Replaces the slower rate that load set.
  shadeGrowRate = kShadeGrowRate;
  shadePosition = frame.position.plus(kShadeOffset).plus(frame.forward.scaled(kShadeAhead));
  Sprite* s = shade();
  if (!s) return;
  float& alpha = s->colour.a;
  // Clamping to the target keeps the alpha from overshooting and swinging around it. Going from 80
  // to 30 at 30 per second takes about 1.7 s.
  if (alpha < shadeAlphaTarget) alpha = std::fmin(alpha + kShadeFadeRate * dt, shadeAlphaTarget);
  if (alpha > shadeAlphaTarget) alpha = std::fmax(alpha - kShadeFadeRate * dt, shadeAlphaTarget);
  // Growth stops at kShadeHalfSize; a shade shrunk to zero would need one second at 100 units per
  // second to get there.
  s->halfWidth = std::fmin(s->halfWidth + dt * shadeGrowRate, kShadeHalfSize);
  s->halfHeight = std::fmin(s->halfHeight + dt * shadeGrowRate, kShadeHalfSize);
  s->frame.position = shadePosition;
}

}  // namespace floeplay
