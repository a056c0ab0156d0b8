// Append-unique on the controller's pointer lists.
//
// A null pointer is ignored; a pointer already in the list is not added again;
// otherwise it goes at the end. Membership is kept in a hash set beside the list, so
// the check costs O(1) instead of a search of the list: a tour of 100,000 paths or a
// scene of a million bags is not a quadratic scan. The set must hold exactly the
// list's pointers: empty both together (EmptyUnique).
#pragma once

#include <unordered_set>

#include "RyxList.h"

// Returns true when `p` was appended.
template <class T>
bool AppendUnique(list<T>& items, std::unordered_set<const void*>& members, T* p) {
  if (p == nullptr) return false;
  if (!members.insert(p).second) return false;
  items.Append(p);
  return true;
}

// Empties the list (frees its block, count 0) and its membership set.
template <class T>
void EmptyUnique(list<T>& items, std::unordered_set<const void*>& members) {
  items.RemoveAll();
  members.clear();
  // Give the buckets back too: a set that once held a million pointers must not keep
  // their memory for the rest of the process.
  std::unordered_set<const void*>().swap(members);
}
