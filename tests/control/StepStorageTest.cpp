// The step table's storage: the huge-page advice for a large table covers whole huge
// pages inside the table only, leaves its bytes as they are, and leaves a small table
// alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/PlayStep.h"

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

struct Mapping {
  std::uintptr_t begin, end;
  bool hugePages;  // advised MADV_HUGEPAGE ("hg" among its VmFlags)
};

// The process's mappings, from /proc/self/smaps.
std::vector<Mapping> Mappings() {
  std::vector<Mapping> out;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    std::uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> begin >> dash >> end && dash == '-') {
      out.push_back({begin, end, false});
    } else if (line.rfind("VmFlags:", 0) == 0 && !out.empty()) {
      std::istringstream flags(line.substr(8));
      std::string flag;
      while (flags >> flag)
        out.back().hugePages |= flag == "hg";
    }
  }
  return out;
}

// The advised mappings that overlap [begin, end).
std::vector<Mapping> AdvisedIn(std::uintptr_t begin, std::uintptr_t end) {
  std::vector<Mapping> out;
  for (const Mapping& m : Mappings())
    if (m.hugePages && m.begin < end && m.end > begin) out.push_back(m);
  return out;
}

bool SystemOffersHugePages() {
  struct stat info {};
  return stat("/sys/kernel/mm/transparent_hugepage/enabled", &info) == 0;
}

struct StorageCase {
  const char* name;
  std::size_t bytes;
  std::size_t offset;  // of the table in its allocation: not on a page boundary
  bool advised;
};

const StorageCase kStorageCases[] = {
    {"LargeTableGetsWholeHugePagesInsideIt", 24 * kHugePage + 12345, 40, true},
    {"TableOfFourHugePagesIsLarge", 4 * kHugePage, 16, true},
    {"SmallTableIsLeftAlone", 4 * kHugePage - 1, 16, false},
    {"TinyTableIsLeftAlone", 4096, 8, false},
};

class StepStorage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(StepStorage, AdviceStaysInsideTheTableAndKeepsItsBytes) {
  if (!SystemOffersHugePages()) GTEST_SKIP() << "no transparent huge pages here";
  const StorageCase& c = GetParam();
  std::unique_ptr<unsigned char[]> allocation(new unsigned char[c.bytes + c.offset]);
  unsigned char* table = allocation.get() + c.offset;
  for (std::size_t i = 0; i < c.bytes; i += 4093)
    table[i] = static_cast<unsigned char>(i * 7 + 1);
  AdviseLargeStepTable(table, c.bytes);
  for (std::size_t i = 0; i < c.bytes; i += 4093)
    ASSERT_EQ(table[i], static_cast<unsigned char>(i * 7 + 1)) << i;
  const auto begin = reinterpret_cast<std::uintptr_t>(table);
  const std::uintptr_t end = begin + c.bytes;
  // The allocation's neighbours: a page on either side of the table.
  const std::vector<Mapping> advised = AdvisedIn(begin - 4096, end + 4096);
  if (!c.advised) {
    EXPECT_TRUE(advised.empty());
    return;
  }
  ASSERT_FALSE(advised.empty());
  std::uintptr_t covered = 0;
  for (const Mapping& m : advised) {
    EXPECT_GE(m.begin, begin);
    EXPECT_LE(m.end, end);
    EXPECT_EQ(m.begin % kHugePage, 0u);
    EXPECT_EQ(m.end % kHugePage, 0u);
    covered += m.end - m.begin;
  }
  // Every whole huge page of the table.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = end & ~(kHugePage - 1);
  EXPECT_EQ(covered, last - first);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StepStorage, ::testing::ValuesIn(kStorageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
