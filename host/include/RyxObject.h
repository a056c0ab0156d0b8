/// @file
/// Host object runtime: meta-classes, their registry and notification classes.
#pragma once

#include "RyxHostExport.h"

/// Describes one class of the host's object runtime: its name and its base class.
/// Meta-classes are created by the registry and live until the process ends; their
/// names stay valid for the life of the process.
class RYX_HOST_API RyxMetaClass {
 public:
  /// Class name.
  const char* GetName() const { return name_; }
  /// Base class, or null for a root class.
  const RyxMetaClass* GetBase() const { return base_; }
  /// Class kind given at registration.
  int GetKind() const { return kind_; }
  /// Non-zero when this class is `other` or derives from it.
  int IsAKindOf(const RyxMetaClass* other) const;

  RyxMetaClass(const RyxMetaClass&) = delete;
  RyxMetaClass& operator=(const RyxMetaClass&) = delete;

 private:
  friend struct RyxMetaRegistry;
  RyxMetaClass(const char* name, int kind, const RyxMetaClass* base);
  ~RyxMetaClass();
  char* name_;
  int kind_;
  const RyxMetaClass* base_;
};

/// Registers the class `name` (of kind `kind`, derived from `base`) or finds it when a
/// class of that name exists already; returns its meta-class. `baseName`, `module` and
/// `version` are recorded for the host's information and change nothing. Returns null
/// for a null or empty name.
RYX_HOST_API RyxMetaClass* fct_RetrieveMetaObject(const char* name, int kind,
                                                  const RyxMetaClass* base, const char* baseName,
                                                  const char* module, int version);

/// How many times `name` was passed to fct_RetrieveMetaObject and found absent (so
/// registered anew): 0 or 1 in a sound process.
RYX_HOST_API int RyxMetaClassRegistrationCount(const char* name);
/// How many calls of fct_RetrieveMetaObject asked for `name`, finds included.
RYX_HOST_API int RyxMetaClassLookupCount(const char* name);

/// Base of the host's notification classes. The library only ever passes null
/// notifications; the class exists for its meta-class.
class RYX_HOST_API RyxNotification {
 public:
  virtual ~RyxNotification();
  /// Meta-class "RyxNotification", the base of every notification class.
  static const RyxMetaClass* MetaObject();
};
