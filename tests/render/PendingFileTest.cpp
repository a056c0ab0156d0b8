// Files written under a temporary name: the real name appears only whole, a discarded
// or abandoned file leaves nothing, and a program dying of a signal can remove what is
// still pending (PendingFile::RemoveAllNow) without touching what was committed.
#include <gtest/gtest.h>

#include <string>

#include "render/ImageFiles.h"
#include "render/PendingFile.h"
#include "TestFiles.h"

namespace {

using ryxtour::render::PendingFile;

TEST(PendingFile, CommitRenamesAndDiscardRemoves) {
  const std::string kept = ProcessTempPath("kept.bin");
  const std::string dropped = ProcessTempPath("dropped.bin");
  std::string temp;
  {
    PendingFile file(kept);
    WriteFile(file.TempPath(), "whole");
    EXPECT_FALSE(Exists(kept));
    std::string error;
    ASSERT_TRUE(file.Commit(&error)) << error;
    temp = file.TempPath();
  }
  EXPECT_EQ(ReadFile(kept), "whole");
  EXPECT_FALSE(Exists(temp));
  {
    PendingFile file(dropped);
    WriteFile(file.TempPath(), "half");
    temp = file.TempPath();
  }  // never committed
  EXPECT_FALSE(Exists(dropped));
  EXPECT_FALSE(Exists(temp));
}

TEST(PendingFile, RemoveAllNowTakesOnlyWhatIsStillPending) {
  const std::string done = ProcessTempPath("done.bin");
  PendingFile committed(done);
  WriteFile(committed.TempPath(), "done");
  std::string error;
  ASSERT_TRUE(committed.Commit(&error)) << error;
  PendingFile first(ProcessTempPath("first.bin")), second(ProcessTempPath("second.bin"));
  WriteFile(first.TempPath(), "half");
  WriteFile(second.TempPath(), "half");
  PendingFile::RemoveAllNow();
  EXPECT_FALSE(Exists(first.TempPath()));
  EXPECT_FALSE(Exists(second.TempPath()));
  EXPECT_EQ(ReadFile(done), "done");
}

TEST(PendingFile, PictureAppearsOnlyWhole) {
  const std::string path = ProcessTempPath("picture.png");
  ryxtour::render::Image image(4, 3);
  std::string error;
  ASSERT_TRUE(ryxtour::render::WritePng(path, image, &error)) << error;
  ryxtour::render::Image back;
  ASSERT_TRUE(ryxtour::render::ReadPng(path, &back, &error)) << error;
  EXPECT_EQ(back.width, 4);
  EXPECT_EQ(back.height, 3);
  // A folder that cannot take the temporary file: no picture, and the reason names it.
  EXPECT_FALSE(ryxtour::render::WritePng(ProcessTempPath("no-such-folder/p.png"), image, &error));
  EXPECT_NE(error.find("no-such-folder/p.png"), std::string::npos) << error;
}

}  // namespace
