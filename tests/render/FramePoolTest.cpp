// Frames drawn side by side on several GL contexts (render/FramePool.h): they come
// back in the order given and with the pixels one context draws; a frame that cannot
// be drawn fails in its place alone; a pool dropped with frames pending joins its
// workers. And a tour's pictures are the same bytes whatever the number of contexts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Commands.h"
#include "RenderScene.h"
#include "TestFiles.h"
#include "output/PictureOutput.h"
#include "render/FramePool.h"

namespace {

using ryxtour::render::FramePool;
using ryxtour::render::FrameScene;
using ryxtour::render::Image;

class FramePoolTest : public RenderScene {
 protected:
  // A ghosted bag and a solid ball in focus amid it, moved to frame `k`'s place.
  void Scene() {
    View(160, 120);
    moving = Bag({Ball(0, 0, 0, 1)});
    Ryx3DBagRep* ghosts = Bag({Ball(-1, 0.5f, -1, 1.5f), Ball(1.2f, -0.4f, -2, 1.2f)});
    ghosts->SetGraphicAttributeA(1);
    ghosts->SetGraphicAttributeC(255, 255, 255, 12);
    ghosts->SetInheritanceMode(4096);
    viewer->GetMain3DViewpoint().AddRep(ghosts);
    viewer->GetMain3DViewpoint().AddRep(moving);
  }
  FrameScene At(int k) {
    Translate(moving, -1.5 + 0.3 * k, 0.1 * k, 0);
    return ryxtour::render::CaptureFrame(*viewer, 160, 120, settings);
  }
  Ryx3DBagRep* moving = nullptr;
};

TEST_F(FramePoolTest, FramesComeBackInOrderAsOneContextDrawsThem) {
  Scene();
  constexpr int kFrames = 10;
  std::vector<Image> one;
  for (int k = 0; k < kFrames; ++k) {
    At(k);
    one.push_back(Draw(160, 120));
  }
  std::string error;
  std::unique_ptr<FramePool> pool = FramePool::Create(3, settings, &error);
  ASSERT_NE(pool, nullptr) << error;
  EXPECT_EQ(pool->Contexts(), 3);
  for (int k = 0; k < kFrames; ++k)
    pool->Submit(At(k), 160, 120);
  EXPECT_EQ(pool->Pending(), kFrames);
  for (int k = 0; k < kFrames; ++k) {
    Image image;
    ASSERT_EQ(pool->TakeOldest(true, &image, &error), FramePool::Taken::kFrame) << k << error;
    EXPECT_TRUE(image.rgba == one[static_cast<std::size_t>(k)].rgba) << "frame " << k;
  }
  EXPECT_FALSE(one[0].rgba == one[kFrames - 1].rgba) << "the frames differ";
  Image none;
  EXPECT_EQ(pool->TakeOldest(true, &none, &error), FramePool::Taken::kNone);
  EXPECT_EQ(pool->Pending(), 0);
  EXPECT_EQ(pool->FramesDrawn(), kFrames);
}

TEST_F(FramePoolTest, AFrameThatCannotBeDrawnFailsAloneInItsPlace) {
  Scene();
  std::string error;
  std::unique_ptr<FramePool> pool = FramePool::Create(2, settings, &error);
  ASSERT_NE(pool, nullptr) << error;
  pool->Submit(At(0), 160, 120);
  pool->Submit(At(1), 0, 120);  // no frame of no width
  pool->Submit(At(2), 160, 120);
  Image image;
  EXPECT_EQ(pool->TakeOldest(true, &image, &error), FramePool::Taken::kFrame);
  error.clear();
  EXPECT_EQ(pool->TakeOldest(true, &image, &error), FramePool::Taken::kFailed);
  EXPECT_NE(error.find("cannot be drawn"), std::string::npos) << error;
  EXPECT_EQ(pool->TakeOldest(true, &image, &error), FramePool::Taken::kFrame);
  EXPECT_EQ(image.width, 160);
  EXPECT_EQ(pool->TakeOldest(false, &image, &error), FramePool::Taken::kNone);
}

TEST_F(FramePoolTest, DroppedWithFramesPendingItJoinsItsWorkers) {
  Scene();
  std::string error;
  std::unique_ptr<FramePool> pool = FramePool::Create(3, settings, &error);
  ASSERT_NE(pool, nullptr) << error;
  for (int k = 0; k < 12; ++k)
    pool->Submit(At(k), 160, 120);
  Image image;
  EXPECT_EQ(pool->TakeOldest(true, &image, &error), FramePool::Taken::kFrame);
  pool.reset();  // must return: every worker stops, pending frames are dropped
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The frames of a short highlighted tour, drawn on one context and on three.
TEST(FramePoolTour, PicturesAreTheSameBytesWhateverTheContexts) {
  const std::string scenario = ProcessTempPath("pool-scenario.json");
  std::ofstream(scenario) << R"({"viewer": {"size": [320, 240]},
    "scene": [{"name": "a", "kind": "bag", "children": [{"name": "p", "kind": "rep", "model": ["RyxIImmUITreeNode"],
               "material": {"color": [0.9, 0.3, 0.1]},
               "sphere": {"center": [0, 0, 0], "radius": 1}}]},
              {"name": "b", "kind": "bag", "children": [{"name": "q", "kind": "rep", "model": ["RyxIImmUITreeNode"],
               "material": {"color": [0.2, 0.5, 0.9]},
               "sphere": {"center": [3, 0, 0], "radius": 1}}]}],
    "tour": {"paths": [["a", "p"], ["b", "q"]], "highlight": true}})";
  std::vector<std::string> dirs;
  for (int contexts : {1, 3}) {
    const std::string dir = ProcessTempPath("pool-frames-" + std::to_string(contexts));
    std::system(("rm -rf '" + dir + "'").c_str());
    ryxtour::RunRequest run;
    run.trace = ProcessTempPath("pool-trace.jsonl");
    run.pictures.options.pngDir = dir;
    run.pictures.options.fps = 4;
    run.pictures.options.contexts = contexts;
    run.pictures.size = "80x60";
    ASSERT_EQ(ryxtour::RunCommand(scenario, run), ryxtour::kExitOk);
    dirs.push_back(dir);
  }
  char name[32];
  int frames = 0;
  for (;; ++frames) {
    std::snprintf(name, sizeof name, "/frame-%05d.png", frames);
    const std::string one = Bytes(dirs[0] + name);
    if (one.empty()) break;
    EXPECT_EQ(one, Bytes(dirs[1] + name)) << name;
  }
  EXPECT_GT(frames, 40);
  std::snprintf(name, sizeof name, "/frame-%05d.png", frames);
  EXPECT_TRUE(Bytes(dirs[1] + name).empty()) << "as many frames";
}

}  // namespace
