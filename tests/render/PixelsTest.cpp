// Offscreen frames of tiny scenes checked by their pixels: the background at the
// corners, a lone part inside its projected sphere and nothing outside it (both
// projections, and a viewer wider than the image), the part in focus in its own
// colour and a ghosted part blended as the ghost's opacity says, during a highlighted
// tour and after it; a ghost's edges, faint, hidden behind a nearer ghost.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <cmath>
#include <memory>

#include "RenderScene.h"
#include "RyxApplication.h"
#include "RyxOrvPlayController.h"

namespace {

using ryxtour::render::Image;

constexpr int kBackground = 51;  // RenderScene's flat background, 0.2

bool IsBackground(const Image& image, int x, int y) {
  const auto c = image.Rgb(x, y);
  return std::abs(c[0] - kBackground) <= 1 && std::abs(c[1] - kBackground) <= 1 &&
         std::abs(c[2] - kBackground) <= 1;
}

void ExpectColor(const Image& image, double x, double y, std::array<int, 3> expected,
                 int tolerance) {
  const auto c = image.Rgb(static_cast<int>(x), static_cast<int>(y));
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(c[k], expected[k], tolerance) << "channel " << k << " at " << x << ", " << y;
}

void ExpectCornersAreBackground(const Image& image) {
  const int xs[2] = {0, image.width - 1}, ys[2] = {0, image.height - 1};
  for (int x : xs)
    for (int y : ys)
      EXPECT_TRUE(IsBackground(image, x, y)) << "corner " << x << ", " << y;
}

struct LoneCase {
  const char* name;
  float viewerWidth, viewerHeight;  // the viewer's graphic size (the image is 160x120)
  int projection;                   // 1 perspective (angle pi/6), 0 parallel (zoom 4)
  double expectedRadius;            // of the sphere's disc in image pixels
  bool turned;                      // seen from (0, -8, 6), up z, rather than down -z
};
// Test names and failures name the case.
void PrintTo(const LoneCase& c, std::ostream* os) {
  *os << c.name;
}

// A sphere of radius 1 at distance 10: perspective, its silhouette's half angle is
// asin(0.1), so the disc's radius is 60 × tan(asin 0.1) / tan(pi/12); parallel, the
// 4-unit field holds 2 units of sphere in 120 pixels. A viewer twice as wide (in
// aspect) as the image keeps its whole field: the image shows twice as much.
const double kPerspectiveRadius = 60 * std::tan(std::asin(0.1)) / std::tan(3.14159265358979 / 12);
const LoneCase kLoneCases[] = {
    {"Perspective", 160, 120, 1, kPerspectiveRadius, false},
    {"Parallel", 160, 120, 0, 30, false},
    {"WiderViewerPerspective", 320, 120, 1, kPerspectiveRadius / 2, false},
    {"WiderViewerParallel", 320, 120, 0, 15, false},
    {"TurnedCameraPerspective", 160, 120, 1, kPerspectiveRadius, true},
    {"TurnedCameraParallel", 160, 120, 0, 30, true},
};

class LonePart : public RenderScene, public ::testing::WithParamInterface<LoneCase> {};

TEST_P(LonePart, DrawnInsideItsProjectedSphereOnly) {
  const LoneCase& c = GetParam();
  View(c.viewerWidth, c.viewerHeight, 10, c.projection, 4);
  if (c.turned) {
    viewer->GetMain3DViewpoint().SetOrigin(RyxMathPointf(0, -8, 6));
    viewer->GetMain3DViewpoint().SetUpDirection(RyxMathDirectionf(0, 0, 1));
  }
  Ryx3DRep* part = Ball(0, 0, 0, 1);
  Paint(part, 1, 0, 0);
  viewer->GetMain3DViewpoint().AddRep(Bag({part}));
  const Image image = Draw(160, 120);
  ASSERT_EQ(image.width, 160);
  ExpectCornersAreBackground(image);
  // Lit by the headlight: full colour where the surface faces the eye.
  ExpectColor(image, 80, 60, {255, 0, 0}, 2);
  int inside = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const double d = std::hypot(x + 0.5 - 80, y + 0.5 - 60);
      if (d > c.expectedRadius + 1.5) {
        ASSERT_TRUE(IsBackground(image, x, y)) << "drawn outside the sphere at " << x << ", " << y;
      }
      if (d < c.expectedRadius - 1.5) inside += !IsBackground(image, x, y);
    }
  EXPECT_GT(inside, 0);
}

INSTANTIATE_TEST_SUITE_P(Projections, LonePart, ::testing::ValuesIn(kLoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same scene, camera and size give the same pixels, from the same renderer and
// from a new one on a new context.
TEST_F(RenderScene, FramesAreDeterministic) {
  View(160, 120);
  Ryx3DRep* glass = Ball(0.3f, 0, 0, 1);
  RyxGraphicMaterial* clear = Paint(glass, 0.3, 0.5, 1.0);
  clear->SetCoefficient(3, 0.5);
  clear->SetMaterialPropertiesActivation(1);
  viewer->GetMain3DViewpoint().AddRep(Bag({Ball(-0.5f, 0.2f, -1, 1), glass}));
  const Image first = Draw(160, 120);
  const Image again = Draw(160, 120);
  renderer.reset();
  context.reset();
  const Image fresh = Draw(160, 120);
  EXPECT_TRUE(first.rgba == again.rgba);
  EXPECT_TRUE(first.rgba == fresh.rgba);
}

// Pipelined read-back: the frames come back from the pixel buffers oldest first and
// as the synchronous read gives them, also when more are started than are in flight
// (the oldest is then handed back by StartRead).
TEST_F(RenderScene, PipelinedReadsGiveTheFramesInOrder) {
  View(160, 120);
  Ryx3DBagRep* bag = Bag({Ball(0, 0, 0, 1)});
  viewer->GetMain3DViewpoint().AddRep(bag);
  std::vector<Image> drawn;
  for (int k = 0; k < 4; ++k) {
    Translate(bag, -1.5 + k, 0, 0);
    drawn.push_back(Draw(160, 120));
    Image overflow;
    const bool handed = renderer->StartRead(&overflow);
    EXPECT_EQ(handed, k >= ryxtour::render::Renderer::kReadsInFlight) << k;
    if (handed) {
      EXPECT_TRUE(overflow.rgba ==
                  drawn[static_cast<std::size_t>(k - ryxtour::render::Renderer::kReadsInFlight)].rgba)
          << k;
    }
  }
  EXPECT_FALSE(drawn[0].rgba == drawn[1].rgba) << "the frames differ";
  for (int k = 4 - ryxtour::render::Renderer::kReadsInFlight; k < 4; ++k) {
    Image read;
    ASSERT_TRUE(renderer->TakeRead(&read));
    EXPECT_TRUE(read.rgba == drawn[static_cast<std::size_t>(k)].rgba) << k;
  }
  Image none;
  EXPECT_FALSE(renderer->TakeRead(&none));
  EXPECT_EQ(renderer->PendingReads(), 0);
}

// A highlighted orbit tour of two parts under two top-level bags, paused during the
// first element, seen from a fixed camera above.
class HighlightedTour : public RenderScene {
 protected:
  void SetUp() override {
    RyxApplication::SetMainApplication(&app);
    View(160, 120, 12);
    a = Ball(0, 0, 0, 1);
    Paint(a, 1, 0, 0);
    b = Ball(0, 0, 0, 1);
    Paint(b, 0, 0, 1);
    for (Ryx3DRep* part : {a, b})  // what makes a rep a displayed leaf of a path
      part->SetModelIdentificator(
          new RyxModelIdentificator(new RyxModelObject({"RyxIImmUITreeNode"})));
    bagA = Bag({a});
    Translate(bagA, -2, 0, 0);
    bagB = Bag({b});
    Translate(bagB, 2.5, 0, 0);
    viewer->GetMain3DViewpoint().AddRep(bagA);
    viewer->GetMain3DViewpoint().AddRep(bagB);
    controller = RyxOrvPlayController::GetController();
    ASSERT_NE(controller, nullptr);
  }
  void TearDown() override {
    RyxRunExitFunctions();  // the controller goes, as at process exit
    RenderScene::TearDown();
    RyxApplication::SetMainApplication(nullptr);
  }
  void Start() {
    paths.Append(new RyxRepPath({bagA, a}));
    paths.Append(new RyxRepPath({bagB, b}));
    ASSERT_EQ(controller->Play(&paths, viewer.get(), 0, 1, RyxOrvPlayController::NavigationMode(1)),
              S_OK);
    app.RunUntil(4000);  // the first element's orbit
    ASSERT_EQ(controller->Pause(), S_OK);
    // A camera of the test's own, above both parts.
    Ryx3DViewpoint& c = viewer->GetMain3DViewpoint();
    c.SetOrigin(RyxMathPointf(0, 0, 12));
    c.SetTarget(RyxMathPointf(0, 0, 0));
    c.SetUpDirection(RyxMathDirectionf(0, 1, 0));
    float angle = 0.5235988f;
    c.SetAngle(angle);
    c.SetProjectionType(1);
  }
  void Pixel(double x, double* px, double* py) {
    const auto frame = ryxtour::render::CaptureFrame(*viewer, 160, 120, settings);
    ASSERT_TRUE(ryxtour::render::ProjectToPixel(frame.matrices, 160, 120, {x, 0, 0}, px, py));
  }

  RyxApplication app{RyxClockMode::Virtual};
  RyxOrvPlayController* controller = nullptr;
  list<RyxRepPath> paths;
  Ryx3DRep *a = nullptr, *b = nullptr;
  Ryx3DBagRep *bagA = nullptr, *bagB = nullptr;
};

TEST_F(HighlightedTour, FocusInItsOwnColourAndTheRestGhosted) {
  Start();
  const Image image = Draw(160, 120);
  ExpectCornersAreBackground(image);
  double ax, ay, bx, by;
  Pixel(-2, &ax, &ay);
  Pixel(2.5, &bx, &by);
  // The leaf in focus is drawn solid, in its own red, over its own ghost.
  ExpectColor(image, ax, ay, {255, 0, 0}, 2);
  // The other part is a white ghost of opacity 12/255 facing the eye: its front face
  // blends white over what is behind (a ghost shows no back faces).
  const double keep = 1 - 12.0 / 255;
  const int ghost = static_cast<int>(std::lround(kBackground * keep + 255 * (1 - keep)));
  ExpectColor(image, bx, by, {ghost, ghost, ghost}, 2);
  EXPECT_GT(image.Rgb(static_cast<int>(bx), static_cast<int>(by))[0], kBackground + 5);
}

TEST_F(HighlightedTour, AfterTheEndEveryPartHasItsOwnColoursAgain) {
  Start();
  ASSERT_EQ(controller->End(), S_OK);
  Ryx3DViewpoint& c = viewer->GetMain3DViewpoint();  // End put the tour's start camera back
  c.SetOrigin(RyxMathPointf(0, 0, 12));
  c.SetTarget(RyxMathPointf(0, 0, 0));
  c.SetUpDirection(RyxMathDirectionf(0, 1, 0));
  const Image image = Draw(160, 120);
  double ax, ay, bx, by;
  Pixel(-2, &ax, &ay);
  Pixel(2.5, &bx, &by);
  ExpectColor(image, ax, ay, {255, 0, 0}, 2);
  ExpectColor(image, bx, by, {0, 0, 255}, 2);
}

}  // namespace

namespace {

// A box mesh of half sides 1, counter-clockwise seen from outside, `surface` given.
std::shared_ptr<const RyxMesh> ClosedBox(bool inward, RyxMeshSurface surface = {}) {
  std::vector<float> p;
  for (int i = 0; i < 8; ++i)
    p.insert(p.end(), {(i & 1 ? 1.0f : -1.0f), (i & 2 ? 1.0f : -1.0f), (i & 4 ? 1.0f : -1.0f)});
  std::vector<std::uint32_t> t = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  if (inward)
    for (std::size_t i = 0; i < t.size(); i += 3)
      std::swap(t[i + 1], t[i + 2]);
  return RyxMesh::Make(p, {}, t, std::move(surface));
}

// One square facing +z (toward a camera at +z), open.
std::shared_ptr<const RyxMesh> Square(bool singleSided) {
  RyxMeshSurface surface;
  surface.singleSided = singleSided;
  return RyxMesh::Make({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {}, {0, 1, 2, 0, 2, 3},
                       std::move(surface));
}

struct SidesCase {
  const char* name;
  int shape;        // 0 closed box wound outward, 1 wound inward, 2 square, 3 single-sided square
  float eyeZ;       // the camera on the z axis looking at the origin
  bool seeThrough;  // the background at the image's centre
};
void PrintTo(const SidesCase& c, std::ostream* os) {
  *os << c.name;
}
const SidesCase kSidesCases[] = {
    {"ClosedBoxFromInsideShowsTheBackground", 0, 0.5f, true},
    {"ClosedBoxFromOutsideIsDrawn", 0, 6, false},
    // A closed box wound inward is not one solid seen from outside: both sides drawn.
    {"InwardBoxFromInsideIsDrawn", 1, 0.5f, false},
    {"OpenSquareFromBehindIsDrawn", 2, -4, false},
    {"SingleSidedSquareFromBehindShowsTheBackground", 3, -4, true},
    {"SingleSidedSquareFromTheFrontIsDrawn", 3, 4, false},
};

class Sides : public RenderScene, public ::testing::WithParamInterface<SidesCase> {};

TEST_P(Sides, BackFacesOfSingleSidedAndClosedMeshesAreNotDrawn) {
  const SidesCase& c = GetParam();
  View(160, 120, c.eyeZ);
  Ryx3DViewpoint& camera = viewer->GetMain3DViewpoint();
  float angle = 1.2f;
  camera.SetAngle(angle);
  if (c.eyeZ < 0) camera.SetSightDirectionAs(RyxMathDirectionf(0, 0, 1));
  Ryx3DRep* part = Keep(Ryx3DRep::CreateRep());
  part->SetMesh(c.shape <= 1 ? ClosedBox(c.shape == 1) : Square(c.shape == 3));
  Paint(part, 0.9, 0.2, 0.1);
  camera.AddRep(Bag({part}));
  const Image image = Draw(160, 120);
  ASSERT_EQ(image.width, 160);
  EXPECT_EQ(IsBackground(image, 80, 60), c.seeThrough);
}

INSTANTIATE_TEST_SUITE_P(Meshes, Sides, ::testing::ValuesIn(kSidesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ghosted as a highlighted tour ghosts a top-level bag: see-through, white, 12/255.
void Ghost(Ryx3DBagRep* bag) {
  bag->SetGraphicAttributeA(1);
  bag->SetGraphicAttributeC(255, 255, 255, 12);
  bag->SetInheritanceMode(4096);
}

// Seen straight on in parallel: a ghosted box (half sides 1) and behind it a ghosted
// box half its size. The front box's outline is its edges, drawn faintly over the
// ghost; the small box's edges lie behind the front box's face, the nearest ghost
// surface there, and do not show through it.
TEST_F(RenderScene, GhostEdgesShowWhereNoNearerGhostHidesThem) {
  View(160, 120, 10, 0, 4);  // 30 pixels a unit, the origin at pixel (80, 60)
  Ryx3DRep* front = Keep(Ryx3DRep::CreateRep());
  front->SetMesh(ClosedBox(false));
  Ryx3DRep* back = Keep(Ryx3DRep::CreateRep());
  back->SetMesh(ClosedBox(false));
  Ryx3DBagRep* frontBag = Bag({front});
  Ryx3DBagRep* backBag = Bag({back});
  Ryx4x4Matrix half;
  half(0, 0) = half(1, 1) = half(2, 2) = 0.5;
  half(3, 2) = -3;
  backBag->SetMatrix(half);
  for (Ryx3DBagRep* bag : {frontBag, backBag}) {
    Ghost(bag);
    viewer->GetMain3DViewpoint().AddRep(bag);
  }
  const Image image = Draw(160, 120);
  ASSERT_EQ(image.width, 160);
  const auto level = [&](int x) { return image.Rgb(x, 60)[0]; };
  const int inside = level(80);
  EXPECT_GT(inside, kBackground) << "the front box is a ghost over the background";
  EXPECT_NEAR(level(72), inside, 2);
  // The front box's left and right edges, at x 50 and 110.
  for (int border : {50, 110}) {
    int brightest = 0;
    for (int x = border - 2; x <= border + 2; ++x)
      brightest = std::max(brightest, level(x));
    EXPECT_GT(brightest, inside + 15) << "no edge near x " << border;
  }
  // The small box's edges, at x 65 and 95, hidden by the front box's face.
  for (int x = 62; x <= 98; ++x)
    EXPECT_NEAR(level(x), inside, 3) << "at x " << x;
}

}  // namespace
