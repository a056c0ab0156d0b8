// The GL view and projection matrices of a frame: the main viewpoint's camera as the
// viewer shows it, fitted to an image of another size, with its near and far planes.
#pragma once

#include <array>

class Ryx3DViewpoint;

namespace ryxtour::render {

struct ViewerShape {
  float width = 640;  // the viewer's graphic size in pixels
  float height = 480;
  float pixelAspect = 1;  // support A: width of a pixel over its height
};

// A sphere in scene coordinates.
struct Sphere {
  std::array<double, 3> center{};
  double radius = 0;
};

// View and projection matrices (column-major, column vectors, GL's clip conventions).
struct ViewProjection {
  std::array<double, 16> view{};
  std::array<double, 16> projection{};
  std::array<double, 3> eye{};      // the camera's origin
  std::array<double, 3> forward{};  // unit direction of sight
  bool perspective = true;
  double tanHalfHeight = 0;  // perspective: tan of half the vertical field of the image
  double halfHeight = 0;     // parallel: half the field height of the image, scene units
};

// The camera looks from its origin toward its target (along its sight direction when
// the two coincide), its up direction made perpendicular to that line. Perspective
// uses the view angle as the full vertical field, parallel the zoom as the field
// height. The viewer's field (aspect = width / height × pixel aspect) is kept whole in
// an image of `imageWidth` × `imageHeight` square pixels: along the axis where the
// image is relatively larger it shows more. Near and far planes hold the sphere
// (`center`, `radius`) of everything drawn; with the sphere of the element in `focus`
// (may be null) ahead of the eye, the near plane lies between half and nine tenths of
// the way to the focus's nearest point (as close to the scene as that allows): it never
// cuts the focus, and what lies close before the eye, a wall the camera passes
// through, is left out. Nearer than one focus radius to its sphere, or inside it (a
// tween that flies through or past the element, never its framed view, some three
// radii away), the near plane moves from there up to the focus's centre (never nearer
// than half a radius): the element is seen cut open rather than as a wall of its
// colour filling the picture. Degenerate values (a null sight, a non-
// finite angle or zoom) fall back to the host's defaults and never give NaN. The
// support's framing scale (B) only widens the host's reframing margin: it is in the
// camera already and does not change the projection. The projection direction a
// viewpoint may have is kept for the host's tools: the picture looks along the sight.
ViewProjection MakeViewProjection(const Ryx3DViewpoint& viewpoint, const ViewerShape& viewer,
                                  int imageWidth, int imageHeight,
                                  const std::array<double, 3>& center, double radius,
                                  const Sphere* focus = nullptr);

// p (x, y, z) through the matrices to image pixels (x right, y down, top-left origin);
// false when p is behind the eye.
bool ProjectToPixel(const ViewProjection& view, int imageWidth, int imageHeight,
                    const std::array<double, 3>& p, double* x, double* y);

}  // namespace ryxtour::render
