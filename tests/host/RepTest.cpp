// Reps: classes, weak references, materials, attributes and destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "RyxHostDiagnostics.h"
#include "RyxObject.h"
#include "RyxRep.h"
#include "RyxViewpoint.h"

namespace {
TEST(RepClassTest, ClassTestsFollowTheRepHierarchy) {
  Ryx3DPLMBagRep* plm = Ryx3DPLMBagRep::CreateRep();
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  EXPECT_TRUE(plm->IsAKindOf("Ryx3DBagRep"));
  EXPECT_TRUE(plm->IsAKindOf("RyxRep"));
  EXPECT_TRUE(plm->GetMetaObject()->IsAKindOf(Ryx3DBagRep::MetaObject()));
  EXPECT_FALSE(bag->IsAKindOf("Ryx3DPLMBagRep"));
  EXPECT_TRUE(bag->GetMetaObject()->IsAKindOf(Ryx3DBagRep::MetaObject()));
  EXPECT_FALSE(rep->GetMetaObject()->IsAKindOf(Ryx3DBagRep::MetaObject()));
  EXPECT_FALSE(rep->IsAKindOf("Ryx3DBagRep"));
  EXPECT_STREQ(plm->GetMetaObject()->GetName(), "Ryx3DPLMBagRep");
  EXPECT_EQ(RyxMetaClassRegistrationCount("Ryx3DBagRep"), 1);
  plm->DestroyRep();
  bag->DestroyRep();
  rep->DestroyRep();
}

// The answer by name is cached per name pointer: one buffer asked with one name and
// then another must get the second name's answer, and a name no class has is none.
TEST(RepClassTest, ClassTestsByNameFollowTheNameNotItsBuffer) {
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  char name[32] = "Ryx3DBagRep";
  EXPECT_TRUE(bag->IsAKindOf(name));
  std::strcpy(name, "Ryx3DPLMBagRep");
  EXPECT_FALSE(bag->IsAKindOf(name));
  std::strcpy(name, "RyxRep");
  EXPECT_TRUE(bag->IsAKindOf(name));
  std::strcpy(name, "NoSuchClass");
  EXPECT_FALSE(bag->IsAKindOf(name));
  EXPECT_FALSE(bag->IsAKindOf(""));
  EXPECT_FALSE(bag->IsAKindOf(nullptr));
  for (int i = 0; i < 20; ++i) {  // more names than the cache holds, asked in turn
    std::strcpy(name, i % 2 == 0 ? "Ryx3DRep" : "Ryx3DPLMBagRep");
    EXPECT_EQ(bag->IsAKindOf(name), i % 2 == 0 ? 1 : 0) << i;
  }
  bag->DestroyRep();
}

TEST(MetaClassTest, ANameIsRegisteredOnceAndFoundAfterwards) {
  const RyxMetaClass* base = RyxNotification::MetaObject();
  RyxMetaClass* first =
      fct_RetrieveMetaObject("HostTestMovedEvt", 2, base, "RyxNotification", "HostTests", 1);
  RyxMetaClass* again = fct_RetrieveMetaObject("HostTestMovedEvt", 2, base, nullptr, nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_STREQ(first->GetName(), "HostTestMovedEvt");
  EXPECT_EQ(first->GetKind(), 2);
  EXPECT_TRUE(first->IsAKindOf(base));
  EXPECT_FALSE(base->IsAKindOf(first));
  EXPECT_EQ(RyxMetaClassRegistrationCount("HostTestMovedEvt"), 1);
  EXPECT_EQ(RyxMetaClassLookupCount("HostTestMovedEvt"), 2);
  EXPECT_EQ(RyxNotification::MetaObject(), base);
  EXPECT_EQ(RyxMetaClassRegistrationCount("RyxNotification"), 1);
  EXPECT_EQ(fct_RetrieveMetaObject("", 0, nullptr, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(fct_RetrieveMetaObject(nullptr, 0, nullptr, nullptr, nullptr, 0), nullptr);
}

TEST(WeakRefTest, OneObjectPerRepFreedAtTheLastRelease) {
  const long before = RyxGetLiveCounts().weakRefs;
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  RyxRepWeakRef* a = rep->GetWeakRef();
  RyxRepWeakRef* b = rep->GetWeakRef();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->GetReferenceCount(), 2);
  EXPECT_EQ(a->GetRep(), rep);
  a->Release();
  b->Release();
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, before);
  RyxRepWeakRef* fresh = rep->GetWeakRef();  // the rep forgot the freed object
  EXPECT_EQ(fresh->GetReferenceCount(), 1);
  EXPECT_EQ(fresh->GetRep(), rep);
  fresh->Release();
  rep->DestroyRep();
}

TEST(WeakRefTest, TargetReadsNullOnceTheRepIsDestroyed) {
  const long before = RyxGetLiveCounts().weakRefs;
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  RyxRepWeakRef* weak = bag->GetWeakRef();
  bag->DestroyRep();
  EXPECT_EQ(weak->GetRep(), nullptr);
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, before + 1);
  weak->Release();
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, before);
}

// What happens to a material used by a rep, by step.
struct MaterialCase {
  const char* name;
  bool destroyFirst;  // Destroy() while the rep still uses it
  bool repDropsIt;    // then the rep lets it go (SetMaterial(null) or DestroyRep)
  bool destroyAfter;  // Destroy() after the rep let it go
  long aliveAtEnd;    // materials alive at the end, more than before
};
const MaterialCase kMaterialCases[] = {
    {"DestroyWhileUsedWaitsForTheRep", true, true, false, 0},
    {"DestroyWhileUsedKeepsItWhileUsed", true, false, false, 1},
    {"NoDestroyKeepsItWithoutReferences", false, true, false, 1},
    {"DestroyWithoutReferencesFreesAtOnce", false, true, true, 0},
};
// Each case for a material made with new and one made by Create (the host's blocks).
class MaterialLifetimeTest : public ::testing::TestWithParam<std::tuple<MaterialCase, bool>> {};

TEST_P(MaterialLifetimeTest, FreedOnlyWhenDestroyedAndUnreferenced) {
  const MaterialCase& c = std::get<0>(GetParam());
  const long before = RyxGetLiveCounts().materials;
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  RyxGraphicMaterial* material =
      std::get<1>(GetParam()) ? RyxGraphicMaterial::Create() : new RyxGraphicMaterial;
  EXPECT_EQ(material->GetReferenceCount(), 0);
  EXPECT_EQ(RyxGetLiveCounts().materials, before + 1);
  rep->SetMaterial(material);
  rep->SetMaterial(material);  // the same again holds still one reference
  EXPECT_EQ(material->GetReferenceCount(), 1);
  if (c.destroyFirst) material->Destroy();
  if (c.repDropsIt) rep->SetMaterial(nullptr);
  if (c.destroyAfter) material->Destroy();
  EXPECT_EQ(RyxGetLiveCounts().materials, before + c.aliveAtEnd);
  rep->DestroyRep();
  if (!c.destroyFirst && !c.destroyAfter) material->Destroy();
  EXPECT_EQ(RyxGetLiveCounts().materials, before);
}
INSTANTIATE_TEST_SUITE_P(Materials, MaterialLifetimeTest,
                         ::testing::Combine(::testing::ValuesIn(kMaterialCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Created" : "New");
                         });

// A holder gives its reference back with SubReference then Destroy: even when the rep
// that used the material is gone and the material was already destroyed by its
// creator, the Destroy that follows finds it alive and frees it once.
TEST(MaterialHolderTest, SubReferenceThenDestroyFreesTheLastReferenceOnce) {
  const long before = RyxGetLiveCounts().materials;
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  auto* material = new RyxGraphicMaterial;
  rep->SetMaterial(material);
  material->Destroy();       // the creator is done with it
  material->AddReference();  // a holder keeps it
  rep->DestroyRep();         // the rep lets it go: the holder's is the last reference
  EXPECT_EQ(RyxGetLiveCounts().materials, before + 1);
  material->SubReference();
  EXPECT_EQ(RyxGetLiveCounts().materials, before + 1);
  material->Destroy();
  EXPECT_EQ(RyxGetLiveCounts().materials, before);
}

TEST(RepAttributeTest, InheritanceModeKeepsTheHostFlags) {
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  rep->SetInheritanceField(0xFF800000u | 12u);
  rep->SetInheritanceMode(4096);
  EXPECT_EQ(rep->GetInheritanceMode(), 0xFF800000u | 4096u);
  rep->SetInheritanceMode(0xFFFFFFFFu);
  EXPECT_EQ(rep->GetInheritanceMode(), 0xFFFFFFFFu);
  rep->DestroyRep();
}

// A rep reads an empty name until one is set; an empty or null name clears it.
TEST(RepAttributeTest, NameReadsEmptyUntilSetAndAfterItIsCleared) {
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  EXPECT_STREQ(rep->GetName(), "");
  rep->SetName("wheel");
  rep->SetName("front wheel");
  EXPECT_STREQ(rep->GetName(), "front wheel");
  rep->SetName("");
  EXPECT_STREQ(rep->GetName(), "");
  rep->SetName("hub");
  rep->SetName(nullptr);
  EXPECT_STREQ(rep->GetName(), "");
  rep->DestroyRep();
}

// Names of every length read back as given, short and long, also when a rep is given
// its own name or another rep's.
TEST(RepAttributeTest, NamesOfEveryLengthReadBackAsGiven) {
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  Ryx3DRep* other = Ryx3DRep::CreateRep();
  for (std::size_t length = 1; length <= 600; length += (length < 300 ? 1 : 97)) {
    std::string name(length, 'a');
    for (std::size_t k = 0; k < length; ++k)
      name[k] = static_cast<char>('a' + (k * 7 + length) % 26);
    rep->SetName(name.c_str());
    rep->SetName(rep->GetName());
    ASSERT_EQ(rep->GetName(), name);
    other->SetName(rep->GetName());
    rep->SetName("x");
    ASSERT_EQ(other->GetName(), name);
    ASSERT_STREQ(rep->GetName(), "x");
  }
  rep->DestroyRep();
  other->DestroyRep();
}

TEST(RepDestroyTest, DestroyingAHeldRepDetachesItEverywhere) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  const long attachedBefore = RyxRepsDestroyedWhileAttached();
  Ryx3DBagRep* parent = Ryx3DBagRep::CreateRep();
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  Ryx3DRep* child = Ryx3DRep::CreateRep();
  Ryx3DViewpoint viewpoint;
  parent->AddChild(bag);
  parent->AddChild(bag);
  bag->AddChild(child);
  viewpoint.AddRep(bag);
  viewpoint.AddRep(parent);
  bag->SetModelIdentificator(new RyxModelIdentificator(new RyxModelObject({"RyxIPLMProducts"})));
  auto* material = new RyxGraphicMaterial;
  bag->SetMaterial(material);
  material->Destroy();  // now the bag's to give back

  bag->DestroyRep();
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore + 1);
  EXPECT_EQ(parent->GetChildren()->Size(), 0);
  ASSERT_EQ(viewpoint.GetRepList().Size(), 1);
  EXPECT_EQ(viewpoint.GetRepList()[0], parent);
  EXPECT_EQ(RyxGetLiveCounts().materials, before.materials);
  EXPECT_EQ(RyxGetLiveCounts().reps, before.reps + 2);  // the child survives

  child->DestroyRep();  // detached by its bag's destruction: not counted
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore + 1);
  viewpoint.RemoveRep(parent);
  parent->DestroyRep();
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore + 1);
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

TEST(RepModelTest, QueriedInterfacesAreCountedUntilReleased) {
  const long before = RyxGetLiveCounts().interfaces;
  RyxModelObject model({"RyxIPLMProducts", "RyxIImmUITreeNode"});
  RyxInterface* products = model.QueryInterface("RyxIPLMProducts");
  ASSERT_NE(products, nullptr);
  EXPECT_STREQ(products->GetName(), "RyxIPLMProducts");
  EXPECT_EQ(model.QueryInterface("RyxIImmObjectNavigate"), nullptr);
  EXPECT_EQ(model.GetQueryCount(), 2);
  EXPECT_EQ(RyxGetLiveCounts().interfaces, before + 1);
  products->Release();
  EXPECT_EQ(RyxGetLiveCounts().interfaces, before);
}

// Model objects sharing one list of interfaces answer each for itself, and a rep's
// identificator frees its model object with it.
TEST(RepModelTest, ModelObjectsSharingAnInterfaceListAnswerEachForItself) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  const RyxInterfaceNames names =
      std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"RyxIPLMProducts"});
  std::vector<Ryx3DRep*> reps;
  for (int i = 0; i < 3; ++i) {
    reps.push_back(Ryx3DRep::CreateRep());
    reps.back()->SetModelIdentificator(new RyxModelIdentificator(new RyxModelObject(names)));
  }
  EXPECT_EQ(names.use_count(), 4);
  RyxModelObject* first = reps[0]->GetModelIdentificator()->GetId();
  RyxInterface* products = first->QueryInterface("RyxIPLMProducts");
  ASSERT_NE(products, nullptr);
  products->Release();
  EXPECT_EQ(first->QueryInterface("RyxIImmUITreeNode"), nullptr);
  EXPECT_EQ(first->GetQueryCount(), 2);
  EXPECT_EQ(reps[1]->GetModelIdentificator()->GetId()->GetQueryCount(), 0);
  RyxModelObject none(RyxInterfaceNames{});  // a null list offers nothing
  EXPECT_EQ(none.QueryInterface("RyxIPLMProducts"), nullptr);
  reps[2]->SetModelIdentificator(nullptr);
  EXPECT_EQ(names.use_count(), 3);
  for (Ryx3DRep* rep : reps)
    rep->DestroyRep();
  EXPECT_EQ(names.use_count(), 1);
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

TEST(PLMBagTest, RenderingStylesPerSlot) {
  Ryx3DPLMBagRep* plm = Ryx3DPLMBagRep::CreateRep();
  EXPECT_EQ(plm->GetPLMRenderingStyle(3), 0);
  plm->SetPLMRenderingStyle(3, 7);
  plm->SetPLMRenderingStyle(1, 5);
  plm->SetPLMRenderingStyle(3, 8);
  EXPECT_EQ(plm->GetPLMRenderingStyle(3), 8);
  EXPECT_EQ(plm->GetPLMRenderingStyles(), (std::vector<std::pair<int, int>>{{1, 5}, {3, 8}}));
  // A value of 0 set is a value of its own; removing it leaves the slot unset.
  plm->SetPLMRenderingStyle(2, 0);
  EXPECT_EQ(plm->HasPLMRenderingStyle(2), 1);
  EXPECT_EQ(plm->HasPLMRenderingStyle(4), 0);
  plm->RemovePLMRenderingStyle(2);
  plm->RemovePLMRenderingStyle(4);
  EXPECT_EQ(plm->HasPLMRenderingStyle(2), 0);
  EXPECT_EQ(plm->GetPLMRenderingStyles(), (std::vector<std::pair<int, int>>{{1, 5}, {3, 8}}));
  // What the bag shows leaves out the slots that read 0, set or not.
  plm->SetPLMRenderingStyle(4, 0);
  EXPECT_EQ(plm->GetNonZeroPLMRenderingStyles(),
            (std::vector<std::pair<int, int>>{{1, 5}, {3, 8}}));
  plm->DestroyRep();
}

// A bag with a value in one slot only keeps it in place; a second slot moves both to a
// block of their own. Reading and writing must not tell the two apart.
TEST(PLMBagTest, OneSlotThenASecondSlotReadTheSame) {
  using Styles = std::vector<std::pair<int, int>>;
  Ryx3DPLMBagRep* plm = Ryx3DPLMBagRep::CreateRep();
  EXPECT_EQ(plm->GetPLMRenderingStyles(), Styles{});
  plm->SetPLMRenderingStyle(5, 9);
  EXPECT_EQ(plm->GetPLMRenderingStyle(5), 9);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 0);
  EXPECT_EQ(plm->HasPLMRenderingStyle(0), 0);
  plm->SetPLMRenderingStyle(5, 0);
  EXPECT_EQ(plm->HasPLMRenderingStyle(5), 1);
  EXPECT_EQ(plm->GetNonZeroPLMRenderingStyles(), Styles{});
  plm->RemovePLMRenderingStyle(0);
  EXPECT_EQ(plm->GetPLMRenderingStyles(), (Styles{{5, 0}}));
  plm->RemovePLMRenderingStyle(5);
  EXPECT_EQ(plm->HasPLMRenderingStyle(5), 0);
  EXPECT_EQ(plm->GetPLMRenderingStyles(), Styles{});
  // The second slot below the first: the slots still read in ascending order.
  plm->SetPLMRenderingStyle(5, 9);
  plm->SetPLMRenderingStyle(2, 4);
  EXPECT_EQ(plm->GetPLMRenderingStyles(), (Styles{{2, 4}, {5, 9}}));
  EXPECT_EQ(plm->GetPLMRenderingStyle(5), 9);
  EXPECT_EQ(plm->GetPLMRenderingStyle(2), 4);
  plm->RemovePLMRenderingStyle(2);
  EXPECT_EQ(plm->GetPLMRenderingStyles(), (Styles{{5, 9}}));
  plm->SetPLMRenderingStyle(5, 3);
  EXPECT_EQ(plm->GetPLMRenderingStyle(5), 3);
  plm->DestroyRep();
}
}  // namespace
