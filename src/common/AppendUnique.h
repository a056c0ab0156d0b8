// Append-unique on the controller's pointer lists.
//
// A null pointer is ignored; a pointer already in the list is not added again;
// otherwise it goes at the end. Membership is kept in a pointer set beside the list, so
// the check costs O(1) instead of a search of the list: a tour of 100,000 paths or a
// scene of a million bags is not a quadratic scan. The set must hold exactly the
// list's pointers: empty both together (EmptyUnique).
#pragma once

#include <new>

#include "RyxList.h"
#include "common/PointerSet.h"

// Inserts `p` (not null) into `members`, a RyxPointerSet or a RyxObjectSet; false when
// it was there already. Memory running out is reported as the host's containers report
// it, with std::bad_alloc.
template <class Set>
bool InsertMember(Set& members, const void* p) {
  const RyxPointerSet::InsertResult result = members.Insert(p);
  if (result == RyxPointerSet::kNoMemory) throw std::bad_alloc();
  return result == RyxPointerSet::kAdded;
}

// Returns true when `p` was appended.
// When the host runs out of memory on the way (std::bad_alloc), neither the list nor
// the set holds `p` afterwards.
template <class T>
bool AppendUnique(list<T>& items, RyxPointerSet& members, T* p) {
  if (p == nullptr) return false;
  if (!InsertMember(members, p)) return false;
  try {
    items.Append(p);
  } catch (...) {
    members.Erase(p);
    throw;
  }
  return true;
}

// Empties the list (frees its block, count 0) and its membership set (its memory too:
// a set that once held a million pointers must not keep it for the rest of the process).
template <class T>
void EmptyUnique(list<T>& items, RyxPointerSet& members) {
  items.RemoveAll();
  members.Release();
}

// Append-unique for a reference the caller has just taken (GetWeakRef adds one on every
// call): when the list holds that pointer already, the extra reference goes back at
// once, so that every listed pointer holds exactly one. Returns true when appended.
// When the host runs out of memory on the way (std::bad_alloc), the reference goes back
// too and the list is as it was, so that every listed pointer still holds exactly one.
template <class T>
bool AppendUniqueReference(list<T>& items, RyxPointerSet& members, T* p) {
  if (p == nullptr) return false;
  try {
    if (AppendUnique(items, members, p)) return true;
  } catch (...) {
    p->Release();
    throw;
  }
  p->Release();
  return false;
}

// Releases every listed reference, then empties the list.
template <class T>
void ReleaseAndEmpty(list<T>& items) {
  for (int i = 0; i < items.Size(); ++i)
    if (items[i] != nullptr) items[i]->Release();
  items.RemoveAll();
}

// Releases every listed reference, then empties the list and its membership set.
template <class T>
void ReleaseAndEmpty(list<T>& items, RyxPointerSet& members) {
  ReleaseAndEmpty(items);
  members.Release();
}
