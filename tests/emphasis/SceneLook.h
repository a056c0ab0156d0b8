// What a rep shows, field by field, so that a test can compare a scene before a tour
// and after it.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "RyxGraphic.h"
#include "RyxRep.h"

// What a bag shows, field by field.
struct Look {
  RyxGraphicAttributeSet attributes;
  unsigned int inheritance;  // the whole field, host flags included
  RyxGraphicMaterial* material;
  int materialMode;
  int style0;  // PLM bags: style in slot 0, else -1
  int style1;  // PLM bags: style in slot 1, else -1
  std::vector<std::pair<int, int>> styles;  // PLM bags: the slots that read other than 0
};

inline Look LookOf(const Ryx3DRep* rep) {
  Look l{};
  rep->GetGraphicAttributeSet(l.attributes);
  l.inheritance = rep->GetInheritanceMode();
  l.material = rep->GetMaterial();
  l.materialMode = rep->GetMaterialMode();
  const bool plm = rep->IsAKindOf("Ryx3DPLMBagRep") != 0;
  l.style0 = plm ? static_cast<const Ryx3DPLMBagRep*>(rep)->GetPLMRenderingStyle(0) : -1;
  l.style1 = plm ? static_cast<const Ryx3DPLMBagRep*>(rep)->GetPLMRenderingStyle(1) : -1;
  if (plm) l.styles = static_cast<const Ryx3DPLMBagRep*>(rep)->GetNonZeroPLMRenderingStyles();
  return l;
}

inline void ExpectSameLook(const Look& actual, const Look& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(actual.attributes == expected.attributes);
  EXPECT_EQ(actual.inheritance, expected.inheritance);
  EXPECT_EQ(actual.material, expected.material);
  EXPECT_EQ(actual.materialMode, expected.materialMode);
  EXPECT_EQ(actual.style0, expected.style0);
  EXPECT_EQ(actual.style1, expected.style1);
  EXPECT_EQ(actual.styles, expected.styles);
}
