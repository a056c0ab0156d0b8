// Callback managers, event publishers and the command base class.
#include "RyxCommand.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "RyxHostInternal.h"

namespace {
struct Subscription {
  int id;
  std::string event;
  RyxCallbackFunction function;
  void* clientData;
  const RyxCommand* owner;
  bool active = true;  // false once removed; a running dispatch skips it

  // By content: the text given at subscription may be gone, and its memory hold
  // another name, by the time of a dispatch.
  bool Matches(const char* name) const { return event == name; }
};

// Takes subscription `id` of `owner` out of the process-wide registry.
void Unregister(int id, const RyxCommand* owner) {
  RyxHostState& s = RyxHostGlobals();
  s.managerOfSubscription.erase(id);
  if (owner == nullptr) return;
  const auto it = s.subscriptionsOfOwner.find(owner);
  if (it == s.subscriptionsOfOwner.end()) return;
  it->second.erase(id);
  if (it->second.empty()) s.subscriptionsOfOwner.erase(it);
}

// Forgets a live subscription.
void ForgetSubscription(const Subscription& sub) {
  Unregister(sub.id, sub.owner);
  --RyxHostGlobals().live.subscriptions;
}
}  // namespace

using SubscriptionList = std::vector<std::shared_ptr<Subscription>>;

struct RyxCallbackManagerState {
  // In subscription order. A running dispatch holds the list as it was when the
  // dispatch began, which keeps a removed subscription (and the function it may be
  // running) alive until it returns; a change made meanwhile goes to a copy of its
  // own, so that a dispatch neither copies nor allocates anything.
  std::shared_ptr<SubscriptionList> subscriptions = std::make_shared<SubscriptionList>();
  // Cleared when the manager is destroyed, so that a dispatch running at that time
  // stops touching it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // The list to change: copied first while a dispatch holds it (may throw bad_alloc).
  SubscriptionList& Writable() {
    if (subscriptions.use_count() > 1) subscriptions = std::make_shared<SubscriptionList>(*subscriptions);
    return *subscriptions;
  }
};

// ---------------------------------------------------------------- RyxCallbackManager

RyxCallbackManager::RyxCallbackManager() : state_(new RyxCallbackManagerState) {}

RyxCallbackManager::~RyxCallbackManager() {
  *state_->alive = false;
  for (const auto& sub : *state_->subscriptions) {
    if (!sub->active) continue;  // removed already, left in the list (see Unsubscribe)
    sub->active = false;
    ForgetSubscription(*sub);
  }
  delete state_;
}

namespace {
// Calls the subscribers of `event` in `state`'s list, in subscription order.
__attribute__((noinline)) int CallSubscribers(RyxCallbackManagerState& state, const char* event,
                                              void* publisher, RyxNotification* notification,
                                              void* data) {
  const SubscriptionList& now = *state.subscriptions;
  std::size_t first = 0;
  while (first < now.size() && !now[first]->Matches(event))
    ++first;
  // Nobody listens to this event: nothing to call, nothing to guard.
  if (first == now.size()) return 0;
  // The list as it is now: subscribers added from now on are not in it, hence not called.
  const std::shared_ptr<const SubscriptionList> held = state.subscriptions;
  const std::shared_ptr<bool> alive = state.alive;
  int called = 0;
  for (std::size_t i = first; i < held->size(); ++i) {
    const Subscription& sub = *(*held)[i];
    // Removed by an earlier subscriber of this dispatch, or listening to another event.
    if (!sub.active || !sub.Matches(event)) continue;
    ++called;
    sub.function(event, publisher, notification, sub.clientData ? sub.clientData : data, sub.id);
    if (!*alive) break;  // the manager was destroyed by that subscriber
  }
  return called;
}
}  // namespace

int RyxCallbackManager::DispatchCallbacks(const char* event, RyxNotification* notification,
                                          void* data) {
  // Nobody listens at all (a tour's position report on most hosts): nothing to match.
  if (event == nullptr || state_->subscriptions->empty()) return 0;
  return CallSubscribers(*state_, event, publisher_, notification, data);
}

int RyxCallbackManager::Subscribe(const char* event, RyxCallbackFunction function, void* clientData,
                                  const RyxCommand* owner) {
  if (event == nullptr || !function) return 0;
  RyxHostState& s = RyxHostGlobals();
  const int id = s.nextCallbackId++;
  // All or nothing: when memory runs out on the way, every record made so far goes
  // again and the caller gets 0, as for any subscription that cannot be made.
  bool listed = false;
  try {
    auto sub = std::make_shared<Subscription>(
        Subscription{id, event, std::move(function), clientData, owner});
    state_->Writable().push_back(std::move(sub));
    listed = true;
    s.managerOfSubscription[id] = this;
    if (owner != nullptr) s.subscriptionsOfOwner[owner].insert(id);
  } catch (const std::bad_alloc&) {
    if (listed) state_->subscriptions->pop_back();
    Unregister(id, owner);
    return 0;
  }
  ++s.live.subscriptions;
  return id;
}

int RyxCallbackManager::Unsubscribe(int id, const RyxCommand* owner) {
  const SubscriptionList& subs = *state_->subscriptions;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    Subscription& sub = *subs[i];
    if (sub.id != id || !sub.active) continue;
    if (owner != nullptr && sub.owner != owner) return 0;
    sub.active = false;
    ForgetSubscription(sub);
    // Taken out of the list; when a running dispatch holds it and the copy cannot be
    // made, it stays there, removed, until the next change (every reading skips it).
    try {
      SubscriptionList& writable = state_->Writable();
      writable.erase(writable.begin() + static_cast<std::ptrdiff_t>(i));
      writable.erase(std::remove_if(writable.begin(), writable.end(),
                                    [](const std::shared_ptr<Subscription>& s) { return !s->active; }),
                     writable.end());
    } catch (const std::bad_alloc&) {
    }
    return 1;
  }
  return 0;
}

int RyxCallbackManager::SubscriptionCount(const char* event) const {
  int n = 0;
  for (const auto& sub : *state_->subscriptions)
    if (sub->active && (event == nullptr || sub->Matches(event))) ++n;
  return n;
}

int RyxCallbackManager::HasSubscription(int id) const {
  for (const auto& sub : *state_->subscriptions)
    if (sub->active && sub->id == id) return 1;
  return 0;
}

// ---------------------------------------------------------------- RyxEventPublisher

RyxEventPublisher::RyxEventPublisher() : manager_(new RyxCallbackManager) {
  manager_->SetPublisher(this);
}

RyxEventPublisher::~RyxEventPublisher() {
  delete manager_;
}

void RyxEventPublisher::DetachCallbackManager() {
  RyxCallbackManager* manager = manager_;
  manager_ = nullptr;
  delete manager;
}

// ---------------------------------------------------------------- RyxCommand

RyxCommand::RyxCommand(RyxCommand* parent, const char* /*name*/) : parent_(parent) {
  ++RyxHostGlobals().live.commands;
}

RyxCommand::~RyxCommand() {
  RyxHostState& s = RyxHostGlobals();
  const auto it = s.subscriptionsOfOwner.find(this);
  if (it != s.subscriptionsOfOwner.end()) {
    // Copied: each removal edits the registry entry.
    const std::vector<int> ids(it->second.begin(), it->second.end());
    for (const int id : ids) {
      const auto m = s.managerOfSubscription.find(id);
      if (m != s.managerOfSubscription.end()) m->second->Unsubscribe(id, this);
    }
  }
  --s.live.commands;
}

void* RyxCommand::operator new(std::size_t size) noexcept {
  if (RyxTakeAllocationFailure(RyxAllocKind::Command)) return nullptr;
  return ::operator new(size, std::nothrow);
}

void RyxCommand::operator delete(void* p) noexcept {
  ::operator delete(p);
}

int RyxCommand::AddCallback(RyxEventPublisher* publisher, const char* event,
                            RyxCallbackMethod method, void* clientData) {
  if (publisher == nullptr || method == nullptr) return 0;
  RyxCallbackManager* manager = publisher->GetCallbackManager();
  if (manager == nullptr) return 0;
  RyxCommand* self = this;
  return manager->Subscribe(
      event,
      [self, method](const char* e, void* pub, RyxNotification* n, void* data, int id) {
        (self->*method)(e, pub, n, data, id);
      },
      clientData, this);
}

void RyxCommand::RemoveCallback(RyxEventPublisher* publisher, int id) {
  if (publisher == nullptr) return;
  RyxCallbackManager* manager = publisher->GetCallbackManager();
  if (manager != nullptr) manager->Unsubscribe(id, this);
}
