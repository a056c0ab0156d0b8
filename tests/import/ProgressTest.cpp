// The import's progress line: each stage shown in turn, rewritten in place as its
// percent grows, and wiped at the end, for assimp's formats and CAD files alike.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CadSamples.h"
#include "GlbWriter.h"
#include "ImportSupport.h"
#include "import/ImportProgress.h"
#include "import/ModelImport.h"

namespace {

constexpr const char* kRewrite = "\r\033[K";

// What `write` writes to a progress descriptor, read back from a pipe.
std::string ProgressOf(const std::function<void(int fd)>& write) {
  int ends[2];
  EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
  fcntl(ends[1], F_SETFL, O_NONBLOCK);  // a full pipe loses progress, never hangs the test
  write(ends[1]);
  close(ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  return text;
}

// The lines shown, in order ("FILE: stage N%"), and whether the last write wiped them.
struct Shown {
  std::vector<std::string> lines;
  bool wiped = false;
};
Shown Split(const std::string& text) {
  Shown shown;
  std::size_t at = 0;
  while (text.compare(at, 4, kRewrite) == 0) {
    const std::size_t next = text.find(kRewrite, at + 4);
    const std::string line = text.substr(at + 4, next == std::string::npos ? next : next - at - 4);
    if (line.empty() && next == std::string::npos) shown.wiped = true;
    else shown.lines.push_back(line);
    if (next == std::string::npos) return shown;
    at = next;
  }
  ADD_FAILURE() << "not a progress line: " << text.substr(at);
  return shown;
}

// The stages in the order first shown, each with its percents non-decreasing.
std::vector<std::string> Stages(const Shown& shown, const std::string& file) {
  std::vector<std::string> stages;
  int last = -1;
  for (const std::string& line : shown.lines) {
    EXPECT_EQ(line.rfind(file + ": ", 0), 0u) << line;
    const std::size_t space = line.rfind(' ');
    const std::string stage = line.substr(file.size() + 2, space - file.size() - 2);
    const int percent = std::stoi(line.substr(space + 1));
    EXPECT_EQ(line.back(), '%') << line;
    EXPECT_GE(percent, 0) << line;
    EXPECT_LE(percent, 100) << line;
    if (stages.empty() || stages.back() != stage) {
      stages.push_back(stage);
      last = -1;
    }
    EXPECT_GT(percent, last) << line;  // each percent once
    last = percent;
  }
  return stages;
}

TEST(ProgressTest, AModelIsReadThenConvertedAndTheLineWiped) {
  const std::string bytes = glb::Bytes(glb::Assembly(3, 40, 2));
  const std::string text = ProgressOf([&](int fd) {
    ryxtour::ImportOptions options;
    options.progressFd = fd;
    EXPECT_EQ(ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "big.glb", options)
                  .nodes.size(),
              124u);
  });
  const Shown shown = Split(text);
  EXPECT_TRUE(shown.wiped);
  EXPECT_EQ(Stages(shown, "big.glb"), (std::vector<std::string>{"reading", "converting"}));
  EXPECT_GT(shown.lines.size(), 20u);  // the conversion of 120 meshes and 124 nodes moves
}

TEST(ProgressTest, ACadFileIsReadThenMeshedAndTheLineWiped) {
  const std::string path = importtest::MakeCadSample({"gearbox"}, "progress.step");
  ASSERT_FALSE(path.empty());
  const std::string text = ProgressOf([&](int fd) {
    ryxtour::ImportOptions options;
    options.progressFd = fd;
    EXPECT_GT(ryxtour::ImportModelFile(path, options).triangles, 0);
  });
  std::remove(path.c_str());
  const Shown shown = Split(text);
  EXPECT_TRUE(shown.wiped);
  EXPECT_EQ(Stages(shown, path), (std::vector<std::string>{"reading", "meshing"}));
}

TEST(ProgressTest, NothingIsWrittenWithoutADescriptorNorTwiceForOnePercent) {
  const std::string text = ProgressOf([](int fd) {
    ryxtour::ImportProgress none("none", -1);
    none.Stage("reading");
    none.Show(0.5);
    ryxtour::ImportProgress line("m", fd);
    line.Done();  // nothing drawn yet: nothing to wipe
    line.Show(0.5);  // no stage yet: nothing to show
    line.Stage("reading");
    line.Show(0.001);  // still 0%
    line.Show(0.42);
    line.Show(0.429);
    line.Show(7);   // held to 100%
    line.Show(-1);  // and to 0%
  });
  EXPECT_EQ(text, std::string(kRewrite) + "m: reading 0%" + kRewrite + "m: reading 42%" +
                      kRewrite + "m: reading 100%" + kRewrite + "m: reading 0%" + kRewrite);
}

}  // namespace
