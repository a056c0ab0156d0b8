// A played tour as a glTF 2.0 asset: the scene (the reps' node tree with names and
// matrices, meshes, the reps without one as low-poly spheres, materials of their looks
// as ryx-tour draws them), one camera node, and one animation "tour" that moves it, its
// translation and rotation sampled at the tour's frames (LINEAR). The tour's structure
// rides in the animation's extras, under "ryxTour" (docs/export.md lists every field).
// Axes: GltfAxes.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "output/TourSampler.h"
#include "scenario/Scenario.h"

namespace ryxtour::gltf {

struct TourAsset {
  nlohmann::json document;         // the JSON part; its one buffer has no uri
  std::vector<std::uint8_t> data;  // that buffer's bytes
};

struct TourAssetOptions {
  std::string title;  // the model's name: the scene's name and "ryxTour"'s "title"
  double fps = 0;     // > 0: keys at this rate (each the first frame at or after its time)
};

// The tour `sampler` saw of `scenario` (its first tour). The sampler holds at least
// one camera sample.
TourAsset BuildTourAsset(const Scenario& scenario, const TourSampler& sampler,
                         const TourAssetOptions& options);

// The binary file (.glb): header, JSON chunk, binary chunk.
std::vector<std::uint8_t> GlbBytes(const TourAsset& asset);
// The JSON file (.gltf), its buffer inline as a base64 data URI.
std::string GltfText(const TourAsset& asset);

std::string Base64(const std::uint8_t* bytes, std::size_t size);

}  // namespace ryxtour::gltf
