// A bag's matrix: every element read back bit for bit whatever form the bag keeps it in,
// the pointer GetMatrix hands out following later changes, spheres placed the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <initializer_list>
#include <string>
#include <utility>

#include "RyxRep.h"

namespace {

bool SameBits(const Ryx4x4Matrix& a, const Ryx4x4Matrix& b) {
  return std::memcmp(a.Data(), b.Data(), 16 * sizeof(double)) == 0;
}

Ryx4x4Matrix WithElements(std::initializer_list<std::pair<int, double>> elements) {
  Ryx4x4Matrix m;
  for (const auto& [index, value] : elements)
    m(index / 4, index % 4) = value;
  return m;
}

struct MatrixCase {
  const char* name;
  Ryx4x4Matrix matrix;
};

void PrintTo(const MatrixCase& c, std::ostream* os) {
  *os << c.name;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const MatrixCase kMatrixCases[] = {
    {"Identity", Ryx4x4Matrix()},
    {"NegativeZeroTranslation", WithElements({{12, -0.0}, {13, 0.0}, {14, -0.0}})},
    {"Translation", WithElements({{12, 2.5}, {13, -1.0e300}, {14, 0.1}})},
    {"TranslationAlongOneAxis", WithElements({{13, 1.5 * 998}})},
    {"NegativeZeroInTheLinearPart", WithElements({{1, -0.0}, {12, 3.0}})},
    {"NegativeZeroInTheLastColumn", WithElements({{3, -0.0}})},
    {"ProjectiveCorner", WithElements({{15, 2.0}, {12, 1.0}})},
    {"ScaleAndShift", WithElements({{0, 2.0}, {5, 2.0}, {10, 2.0}, {12, 10.0}})},
    {"TurnAndShift", WithElements({{0, 0.0}, {1, 1.0}, {4, -1.0}, {5, 0.0}, {14, 7.0}})},
    {"NotANumberInTheTranslation", WithElements({{12, kNaN}})},
    {"InfiniteScale", WithElements({{0, std::numeric_limits<double>::infinity()}})},
};

class BagMatrixTest : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(BagMatrixTest, ReadsBackBitForBitBeforeAndAfterItIsHandedOut) {
  const Ryx4x4Matrix& given = GetParam().matrix;
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  bag->SetMatrix(given);
  Ryx4x4Matrix read(WithElements({{0, 9.0}}));
  ASSERT_TRUE(bag->ReadMatrix(read));
  EXPECT_TRUE(SameBits(read, given));
  const Ryx4x4Matrix* handed = bag->GetMatrix();
  ASSERT_NE(handed, nullptr);
  EXPECT_TRUE(SameBits(*handed, given));
  EXPECT_EQ(bag->GetMatrix(), handed);
  ASSERT_TRUE(bag->ReadMatrix(read));
  EXPECT_TRUE(SameBits(read, given));
  bag->DestroyRep();
}

// A bag's sphere is placed by its matrix: the same sphere, to the bit, whether the bag
// keeps the matrix whole (handed out before the sphere is computed) or not.
TEST_P(BagMatrixTest, PlacesTheSphereAsTheWholeMatrixDoes) {
  Ryx3DRep* ball = Ryx3DRep::CreateRep();
  ball->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(-1.25f, 3.0f, 0.1f), 0.75f, 5));
  Ryx3DBagRep* compact = Ryx3DBagRep::CreateRep();
  Ryx3DBagRep* whole = Ryx3DBagRep::CreateRep();
  for (Ryx3DBagRep* bag : {compact, whole}) {
    bag->AddChild(ball);
    bag->SetMatrix(GetParam().matrix);
  }
  ASSERT_NE(whole->GetMatrix(), nullptr);
  const Ryx3DBoundingSphere a = compact->GetBoundingElement();
  const Ryx3DBoundingSphere b = whole->GetBoundingElement();
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  for (Ryx3DRep* rep : {static_cast<Ryx3DRep*>(compact), static_cast<Ryx3DRep*>(whole), ball})
    rep->DestroyRep();
}

INSTANTIATE_TEST_SUITE_P(Matrices, BagMatrixTest, ::testing::ValuesIn(kMatrixCases),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(BagMatrixChangeTest, WithoutAMatrixNothingIsReadAndNothingHandedOut) {
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  const Ryx4x4Matrix untouched = WithElements({{7, 4.0}});
  Ryx4x4Matrix read = untouched;
  EXPECT_FALSE(bag->ReadMatrix(read));
  EXPECT_TRUE(SameBits(read, untouched));
  EXPECT_EQ(bag->GetMatrix(), nullptr);
  bag->DestroyRep();
}

// Every change from one matrix to the next, in every order of the table's forms, reads
// the last one set; a pointer handed out on the way reads each later one.
TEST(BagMatrixChangeTest, EachChangeReadsTheLastMatrixSetAndTheHandedPointerFollows) {
  for (const MatrixCase& first : kMatrixCases) {
    for (const MatrixCase& second : kMatrixCases) {
      SCOPED_TRACE(std::string(first.name) + " then " + second.name);
      Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
      bag->SetMatrix(first.matrix);
      bag->SetMatrix(second.matrix);
      Ryx4x4Matrix read;
      ASSERT_TRUE(bag->ReadMatrix(read));
      EXPECT_TRUE(SameBits(read, second.matrix));
      const Ryx4x4Matrix* handed = bag->GetMatrix();
      bag->SetMatrix(first.matrix);
      EXPECT_TRUE(SameBits(*handed, first.matrix));
      EXPECT_EQ(bag->GetMatrix(), handed);
      bag->DestroyRep();
    }
  }
}

}  // namespace
