// Drawing a skeletal model into a PNG through the OpenGL device, headless.
#pragma once

#include <string>

namespace floeplay::tool {

struct ModelRenderOptions {
  std::string model;  // path of the main ".mdl" file; its companion files and textures are looked up beside it
  std::string out;    // PNG path
  int width = 512, height = 512;  // one picture (one cell of a sheet)
  std::string animation;          // empty: the model's own start ("idle" or sequence 0)
  float frame = 0;
  int body = 0;  // body number
  int skin = 0;
  bool sheet = false;  // a grid of frames across the whole animation
};

// Throws ToolError with one line on failure. A refused model ends the process with its message and exit code 1.
void renderModelToPng(const ModelRenderOptions& options);

}  // namespace floeplay::tool
