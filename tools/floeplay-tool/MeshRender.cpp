/*
 * Loads one mesh through the process-wide mesh store and draws a single frame of it into a hidden
 * window's device, whose pixels become the PNG. The store finds meshes relative to the current
 * folder, so that folder is switched before the mesh is attached and put back when the scope ends,
 * also when a ToolError passes through. The mesh's bounds then set the camera's distance and its
 * near and far planes, so models of very different sizes fill the picture alike.
 */
#include "MeshRender.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "Commands.h"
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PngWriter.h"
#include "platform/window/Window.h"
#include "render/MeshRecord.h"

namespace floeplay::tool {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBackground = 0xFF5A6470;  // a neutral slate grey

// The mesh store reads from "xfiles" under the current folder: stand in a folder whose "xfiles" is the mesh's own.
class XFolderContext {
 public:
  explicit XFolderContext(const fs::path& file) {
    old_ = fs::current_path();
    const fs::path dir = fs::absolute(file).parent_path();
    // For /m/xfiles/a.x the current folder becomes /m; for /m/b/a.x it becomes a temporary folder
    // whose "xfiles" links to /m/b. The link's target must be absolute, as a relative one would be
    // resolved from the temporary folder.
    if (dir.filename() == "xfiles") {
      fs::current_path(dir.parent_path());
    } else {
      char tmpl[] = "/tmp/floeplay-render-XXXXXX";
      if (!::mkdtemp(tmpl)) throw ToolError{"render: cannot make a temporary folder"};
      temp_ = tmpl;
      fs::create_directory_symlink(dir, temp_ / "xfiles");
      fs::current_path(temp_);
    }
  }
  ~XFolderContext() {
    // The error_code overloads keep the destructor from throwing. An empty temp_ means no folder
    // was made here; otherwise remove_all deletes the link itself, not the mesh's folder behind
    // it.
    std::error_code ec;
    fs::current_path(old_, ec);
    if (!temp_.empty()) fs::remove_all(temp_, ec);
  }

 private:
  fs::path old_, temp_;
};

gfx::Light directional(float x, float y, float z, float r, float g, float b) {
  gfx::Light l;
  l.type = gfx::kLightDirectional;
  l.diffuse = {r, g, b, 1};
  const float len = std::sqrt(x * x + y * y + z * z);
  l.direction = {x / len, y / len, z / len};
  l.range = 100000;
  return l;
}

}  // namespace

void renderMeshToPng(const std::string& path, const std::string& out, int width, int height) {
  if (width < 16 || height < 16 || width > 4096 || height > 4096)
    throw ToolError{"render: the size must be between 16x16 and 4096x4096"};
  if (!fs::exists(path)) throw ToolError{"render: cannot open " + path};
  std::string error;
  win::WindowOptions wo;
  wo.kind = win::WindowKind::Hidden;
  wo.width = width;
  wo.height = height;
  wo.swapInterval = 0;
  auto window = win::Window::create(wo, &error);
  if (!window) throw ToolError{"render: no window: " + error};
  auto device = gfx::GlDevice::create(*window, width, height, &error);
  if (!device) throw ToolError{"render: no OpenGL device: " + error};

  XFolderContext folder(path);
  meshStore().rebuild(device.get());
  MeshRecord mesh;
  mesh.attach(fs::path(path).filename().c_str());

  const StaticMesh* m = mesh.mesh();
  if (!m || !m->vertexBuffer) throw ToolError{"render: the mesh has no vertices"};
  const float lo[3] = {m->boundsMin.x, m->boundsMin.y, m->boundsMin.z};
  const float hi[3] = {m->boundsMax.x, m->boundsMax.y, m->boundsMax.z};
  float centre[3], radius = 0.001f;
  // The radius is half the longest side: a 2 x 4 x 1 box gives 2, hence planes at 0.1 and 40. The
  // 0.001 floor keeps the eye apart from the centre, and the planes apart, when the mesh is a
  // single point.
  for (int k = 0; k < 3; ++k) {
    centre[k] = (lo[k] + hi[k]) / 2;
    radius = std::max(radius, (hi[k] - lo[k]) / 2);
  }
  // The loader turned the mesh half a turn, so its file's front (-z) now faces +z: look at it from +z, a little
  // from above and to the side.
  const float eye[3] = {centre[0] + radius * 1.2f, centre[1] + radius * 0.9f, centre[2] + radius * 2.4f};
  const float up[3] = {0, 1, 0};
  device->setTransform(gfx::Transform::View, matrixLookAtLH(eye, centre, up));
  device->setTransform(
      gfx::Transform::Projection,
      matrixPerspectiveFovLH(0.7853982f, static_cast<float>(width) / height, radius * 0.05f, radius * 20));
  device->setLight(0, directional(-0.6f, -0.5f, -0.6f, 1.0f, 0.95f, 0.85f));
  device->lightEnable(0, true);
  device->setLight(1, directional(0.7f, -0.2f, 0.3f, 0.35f, 0.4f, 0.55f));
  device->lightEnable(1, true);
  device->setRenderState(gfx::RenderState::Ambient, 0xFF505860);
  device->clear(gfx::kClearTarget | gfx::kClearZBuffer, kBackground, 1.0f, 0);
  device->beginScene();
  mesh.draw(*device);
  device->endScene();
  std::vector<uint8_t> pixels;
  if (!device->readPixels(&pixels)) throw ToolError{"render: cannot read the picture back"};
  // Releases the store while the device it was rebuilt with still exists.
  meshStore().release();
  if (!gfx::writePng(out, width, height, pixels.data(), &error)) throw ToolError{"render: " + error};
}

}  // namespace floeplay::tool
