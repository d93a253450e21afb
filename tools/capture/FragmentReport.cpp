/*
 * Turns the per-draw fragment counts of one frame into a Markdown table, and its per-pixel counts
 * into a coloured picture. For the table, each draw's texture name is mapped to a part of the
 * scene, the counts of draws sharing a part are summed, and the rows are printed in order of first
 * drawing with a total last. The picture is made separately, by blending between fixed colour
 * stops. Nothing is kept between calls.
 */
#include "FragmentReport.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace floeplay::capture {

std::string partOfScene(const std::string& name, bool screen) {
  struct Part {
    const char* prefix;
    const char* part;
  };
  // The first prefix that fits names the part.
  static const Part kParts[] = {
      {"clouds", "sky layers"},
      {"water1_", "wavy sea"},
      {"snow.jpg", "far sea"},
      {"floe", "floe"},
      {"berg", "ice floes and bergs"},
      {"ice", "ice floes and bergs"},
      {"bark", "tree"},
      {"needles", "tree"},
      {"snowcap", "tree"},
      {"toys", "toys"},
      {"bulb", "tree lights"},
      {"bear_", "bear"},
      {"shade", "bear's shade"},
      {"alba_", "albatross"},
      {"gull_", "gulls"},
      {"cessna", "aircraft"},
      {"heli", "aircraft"},
      {"prop", "aircraft"},
      {"rotor", "aircraft"},
      {"rocket", "rocket"},
      {"bottle", "props"},
      {"gum", "props"},
      {"gold", "props"},
      {"dark", "props"},
      {"exp_", "sprites: explosions"},
      {"bengal_", "sprites: sparklers"},
      {"star", "sprites: stars"},
      {"feather", "sprites: feathers"},
      {"tree_snow_", "sprites: tree snow"},
      {"snow.tga", "sprites: snow"},
      {"font", "text"},
      {"intro", "loading screen"},
      {"load_line", "loading screen"},
  };
  // rfind at position 0 can match only at the start of the name, so "tree_snow_" files are not
  // caught by a "snow" entry.
  for (const Part& p : kParts)
    if (name.rfind(p.prefix, 0) == 0) return p.part;
  // No prefix is empty, so an untextured draw always gets here; only then does the screen flag
  // matter.
  if (name.empty()) return screen ? "screen quads, untextured" : "untextured";
  // A texture the table does not know gets a row of its own under its file name.
  return name;
}

std::string fragmentTable(const std::vector<gfx::GlDevice::DrawFragments>& draws, int width, int height) {
  struct Sum {
    int order = 0, draws = 0;
    uint64_t produced = 0, passed = 0, survived = 0;
    bool blended = false;
  };
  std::map<std::string, Sum> parts;
  Sum total;
  for (const auto& d : draws) {
    const std::string part = partOfScene(gfx::GlDevice::textureName(d.texture), d.screen);
    auto [it, fresh] = parts.try_emplace(part);
    // The size already includes the new entry, so parts are numbered 1, 2, 3 as they first appear.
    if (fresh) it->second.order = static_cast<int>(parts.size());
    Sum& s = it->second;
    ++s.draws;
    s.produced += d.produced;
    s.passed += d.passed;
    s.survived += d.survived;
    // One blended draw is enough to mark the whole part as blended.
    s.blended = s.blended || d.blended;
    ++total.draws;
    total.produced += d.produced;
    total.passed += d.passed;
    total.survived += d.survived;
  }
  // The map iterates by name, so its entries are copied out to be sorted by first appearance.
  std::vector<std::pair<std::string, Sum>> rows(parts.begin(), parts.end());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
  // A double, so the ratios keep their fractions: at 320 x 200, 96000 fragments print as 1.50.
  const double screen = double(width) * height;
  std::string out =
      "| Part of the scene | Draws | Blended | Fragments | × screen | Drawn (passed depth) | × screen | Survive to the "
      "picture | × screen | Share of drawn |\n"
      "|---|---|---|---|---|---|---|---|---|---|\n";
  char line[256];
  auto row = [&](const std::string& name, const Sum& s, const char* blended) {
    // The last column is survived over passed, or 0 when nothing passed, which avoids dividing by
    // zero.
    std::snprintf(line, sizeof line, "| %s | %d | %s | %llu | %.2f | %llu | %.2f | %llu | %.2f | %.0f %% |\n",
                  name.c_str(), s.draws, blended, static_cast<unsigned long long>(s.produced), s.produced / screen,
                  static_cast<unsigned long long>(s.passed), s.passed / screen,
                  static_cast<unsigned long long>(s.survived), s.survived / screen,
                  s.passed ? 100.0 * double(s.survived) / double(s.passed) : 0.0);
    out += line;
  };
  for (const auto& [name, s] : rows) row(name, s, s.blended ? "yes" : "no");
  row("**all**", total, "");
  return out;
}

std::vector<uint8_t> heatMap(const std::vector<uint8_t>& perPixel) {
  struct Stop {
    int count;
    uint8_t r, g, b;
  };
  static const Stop kStops[] = {{0, 0, 0, 0},     {1, 0, 0, 255}, {2, 0, 255, 255},  {3, 0, 255, 0},
                                {4, 255, 255, 0}, {6, 255, 0, 0}, {8, 255, 255, 255}};
  std::vector<uint8_t> rgba(perPixel.size() * 4);
  for (size_t i = 0; i < perPixel.size(); ++i) {
    const int n = perPixel[i];
    Stop a = kStops[0], b = kStops[0];
    // Finds the stops on either side of n: 5 gives a = 4 and b = 6, while 3 gives that stop for
    // both. Above 8 the loop runs out with both on the last stop, so the colour stays white.
    for (const Stop& s : kStops) {
      if (s.count <= n) a = s;
      if (s.count >= n) {
        b = s;
        break;
      }
      b = s;
    }
    // Equal stops would divide by zero, so t is 0 there. For n = 5 it is 0.5, giving red 255,
    // green 127, blue 0.
    const double t = b.count > a.count ? double(n - a.count) / (b.count - a.count) : 0;
    rgba[i * 4] = static_cast<uint8_t>(a.r + (b.r - a.r) * t);
    rgba[i * 4 + 1] = static_cast<uint8_t>(a.g + (b.g - a.g) * t);
    rgba[i * 4 + 2] = static_cast<uint8_t>(a.b + (b.b - a.b) * t);
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

}  // namespace floeplay::capture
