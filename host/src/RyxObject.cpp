// Meta-classes and their process-wide registry.
#include "RyxObject.h"

#include <cstring>

#include "RyxHostInternal.h"

// Makes meta-classes; the only code allowed to.
struct RyxMetaRegistry {
  static RyxMetaClass* Make(const char* name, int kind, const RyxMetaClass* base) {
    return new RyxMetaClass(name, kind, base);
  }
};

// The name is copied, so the caller's buffer may change afterwards; the base is held by pointer
// only and must outlive this object.
RyxMetaClass::RyxMetaClass(const char* name, int kind, const RyxMetaClass* base)
    : name_(new char[std::strlen(name) + 1]), kind_(kind), base_(base) {
  std::strcpy(name_, name);
}

RyxMetaClass::~RyxMetaClass() {
  delete[] name_;
}

// Climbs the base chain from this class itself, so a class counts as a kind of itself; a null
// argument gives 0.
int RyxMetaClass::IsAKindOf(const RyxMetaClass* other) const {
  if (other == nullptr) return 0;
  // Names are unique in the registry, so identity of meta-classes is identity of
  // classes.
  for (const RyxMetaClass* m = this; m != nullptr; m = m->base_)
    if (m == other) return 1;
  return 0;
}

// Kind and base matter only on the call that creates the meta-class; later calls with that name
// get the existing one, whatever they pass.
RyxMetaClass* fct_RetrieveMetaObject(const char* name, int kind, const RyxMetaClass* base,
                                     const char* /*baseName*/, const char* /*module*/,
                                     int /*version*/) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  RyxHostState::MetaEntry& entry = RyxHostGlobals().metaClasses[name];
  // Counted on each call with a usable name: three calls for one new name add 3 here but 1 to
  // registrations.
  ++entry.lookups;
  if (entry.meta == nullptr) {
    entry.meta = RyxMetaRegistry::Make(name, kind, base);
    ++entry.registrations;
  }
  return entry.meta;
}

namespace {
const RyxHostState::MetaEntry* FindMetaEntry(const char* name) {
  if (name == nullptr) return nullptr;
  const auto& classes = RyxHostGlobals().metaClasses;
  // Searching with find, not operator[], keeps a query for an unknown name from inserting an
  // entry.
  const auto it = classes.find(name);
  return it == classes.end() ? nullptr : &it->second;
}
}  // namespace

int RyxMetaClassRegistrationCount(const char* name) {
  const RyxHostState::MetaEntry* entry = FindMetaEntry(name);
  return entry ? entry->registrations : 0;
}

int RyxMetaClassLookupCount(const char* name) {
  const RyxHostState::MetaEntry* entry = FindMetaEntry(name);
  return entry ? entry->lookups : 0;
}

RyxNotification::~RyxNotification() = default;

const RyxMetaClass* RyxNotification::MetaObject() {
  // The static registers once, on first use, so repeated calls do not raise the lookup count.
  static const RyxMetaClass* const meta =
      fct_RetrieveMetaObject("RyxNotification", 0, nullptr, nullptr, "RyxHost", 1);
  return meta;
}
