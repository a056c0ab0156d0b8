// A material's colours and coefficients read back as they were set, to the bit, whatever
// values they are and in whatever order they come.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "RyxGraphic.h"
#include "RyxHostDiagnostics.h"

namespace {

std::uint64_t Bits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Values a float holds exactly and values it does not (or would give back otherwise).
const double kValues[] = {
    0.0, -0.0, 1.0, 0.5, static_cast<double>(0.7f), 1.0 - 0.3f, 0.7, 0.1,
    1.0e-300, 1.0e39, std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::denorm_min(), std::numeric_limits<float>::denorm_min(),
    FromBits(0x7ff8000000000001ull),  // a quiet NaN whose payload a float would drop
    std::numeric_limits<double>::quiet_NaN(),
};

// The thirteen values of a material: the three colours' components, then the four
// coefficients.
void ReadAll(const RyxGraphicMaterial& m, double out[13]) {
  for (int type = 0; type < 3; ++type)
    m.GetColor(type, out[type * 3], out[type * 3 + 1], out[type * 3 + 2]);
  for (int type = 0; type < 4; ++type)
    out[9 + type] = m.GetCoefficient(type);
}

void Set(RyxGraphicMaterial& m, int index, double value) {
  if (index >= 9) {
    m.SetCoefficient(index - 9, value);
    return;
  }
  double c[3];
  m.GetColor(index / 3, c[0], c[1], c[2]);
  c[index % 3] = value;
  m.SetColor(index / 3, c[0], c[1], c[2]);
}

class MaterialValuesTest : public ::testing::TestWithParam<bool> {
 protected:
  RyxGraphicMaterial* Make() const {
    return GetParam() ? RyxGraphicMaterial::Create() : new RyxGraphicMaterial;
  }
};

// Each value of the table in each of the thirteen places, over a material whose other
// places were set before and are set again after: every place reads what was set last.
TEST_P(MaterialValuesTest, EveryPlaceReadsTheLastValueSetToTheBit) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  for (double value : kValues) {
    for (int place = 0; place < 13; ++place) {
      SCOPED_TRACE("value bits " + std::to_string(Bits(value)) + " in place " +
                   std::to_string(place));
      RyxGraphicMaterial* m = Make();
      double expected[13];
      ReadAll(*m, expected);
      for (int k = 0; k < 13; ++k) {  // a float-exact value of its own in every place
        expected[k] = 0.25 * (k + 1);
        Set(*m, k, expected[k]);
      }
      expected[place] = value;
      Set(*m, place, value);
      const int later = (place + 5) % 13;
      expected[later] = 0.1 * later;  // after the place may have needed more than a float
      Set(*m, later, expected[later]);
      double read[13];
      ReadAll(*m, read);
      for (int k = 0; k < 13; ++k)
        EXPECT_EQ(Bits(read[k]), Bits(expected[k])) << "place " << k;
      m->Destroy();
    }
  }
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

// Colours and coefficients set at random from a few values, so that the three colours
// often become one colour and the coefficients their defaults again, and then not:
// after every change the thirteen read what a plain array of them holds.
TEST_P(MaterialValuesTest, ChangesInAnyOrderReadWhatWasSetLast) {
  const double few[] = {1.0, 0.0, -0.0, 0.5, static_cast<double>(0.7f), 0.1,
                        FromBits(0x7ff8000000000001ull)};
  std::mt19937 random(27);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(few)) - 1);
  std::uniform_int_distribution<int> what(0, 6);
  RyxGraphicMaterial* m = Make();
  double expected[13];
  ReadAll(*m, expected);
  for (int step = 0; step < 3000; ++step) {
    const int type = what(random);
    if (type < 3) {
      // Mostly the colour another type has, so that the three often agree.
      const int from = random() % 3;
      double c[3];
      for (int k = 0; k < 3; ++k)
        c[k] = random() % 4 == 0 ? few[pick(random)] : expected[from * 3 + k];
      m->SetColor(type, c[0], c[1], c[2]);
      for (int k = 0; k < 3; ++k)
        expected[type * 3 + k] = c[k];
    } else {
      const int coefficient = type - 3;
      const double defaults[4] = {1.0, 1.0, 0.0, 0.0};
      const double value = random() % 2 == 0 ? defaults[coefficient] : few[pick(random)];
      m->SetCoefficient(coefficient, value);
      expected[9 + coefficient] = value;
    }
    double read[13];
    ReadAll(*m, read);
    for (int k = 0; k < 13; ++k)
      ASSERT_EQ(Bits(read[k]), Bits(expected[k])) << "step " << step << ", place " << k;
  }
  m->Destroy();
}

TEST_P(MaterialValuesTest, ANewMaterialReadsTheDefaultsAndOutOfRangeTypesReadZero) {
  RyxGraphicMaterial* m = Make();
  double read[13];
  ReadAll(*m, read);
  const double defaults[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0};
  for (int k = 0; k < 13; ++k)
    EXPECT_EQ(Bits(read[k]), Bits(defaults[k])) << "place " << k;
  m->SetColor(3, 0.1, 0.2, 0.3);  // ignored
  m->SetCoefficient(-1, 0.1);     // ignored
  double r = 9, g = 9, b = 9;
  m->GetColor(-1, r, g, b);
  EXPECT_EQ(r + g + b, 0.0);
  EXPECT_EQ(m->GetCoefficient(4), 0.0);
  double again[13];
  ReadAll(*m, again);
  EXPECT_EQ(std::memcmp(read, again, sizeof read), 0);
  m->Destroy();
}

INSTANTIATE_TEST_SUITE_P(MadeBothWays, MaterialValuesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Create" : "New");
                         });

}  // namespace
