// Drawing an X-file mesh into a PNG through the OpenGL device, headless, exactly as the mesh store loads and draws
// it: centred, lit by a low key light and a soft fill, on a neutral background.
#pragma once

#include <string>

namespace floeplay::tool {

// Throws ToolError with one line on failure; a mesh the reader refuses ends with its message and exit code 1.
void renderMeshToPng(const std::string& path, const std::string& out, int width, int height);

}  // namespace floeplay::tool
