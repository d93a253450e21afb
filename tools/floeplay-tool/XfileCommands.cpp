// floeplay-tool xfile ...: looks into X files with the same reader the mesh store uses.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Commands.h"
#include "platform/xfile/XMesh.h"

namespace floeplay::tool {

namespace {

// One line of JSON: counts, then each material's diffuse colour (0..1) and texture name or null.
void xfileInfo(const std::string& path) {
  xfile::XMesh mesh;
  xfile::XLoadError error;
  if (!xfile::loadXFile(path, &mesh, &error)) throw ToolError{path + ": " + error.message};
  nlohmann::ordered_json out;
  out["vertices"] = mesh.vertices.size();
  out["faces"] = mesh.faceCount();
  out["subsets"] = mesh.subsets.size();
  nlohmann::ordered_json materials = nlohmann::ordered_json::array();
  for (const xfile::XMaterial& m : mesh.materials) {
    const gfx::ColorValue& d = m.material.diffuse;
    nlohmann::ordered_json entry;
    entry["diffuse"] = {d.r, d.g, d.b, d.a};
    entry["texture"] = m.texture.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(m.texture);
    materials.push_back(std::move(entry));
  }
  out["materials"] = std::move(materials);
  std::printf("%s\n", out.dump().c_str());
}

}  // namespace

void registerXfileCommands(CLI::App& app) {
  CLI::App* group = app.add_subcommand("xfile", "Inspect X-file meshes");
  group->require_subcommand(1);
  CLI::App* info = group->add_subcommand("info", "Print the vertex, face, subset and material counts as JSON");
  auto path = std::make_shared<std::string>();
  info->add_option("FILE", *path, "The X file")->required();
  info->callback([path] { xfileInfo(*path); });
}

}  // namespace floeplay::tool
