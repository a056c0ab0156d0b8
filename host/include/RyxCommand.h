/// @file
/// Host command framework: callback managers, event publishers and the command base
/// class.
///
/// Events are identified by name strings that stay valid for the life of the process.
/// Everything runs on the host's one user-interface thread.
#pragma once

#include <cstddef>
#include <functional>

#include "RyxHostExport.h"

class RyxCommand;
class RyxNotification;
struct RyxCallbackManagerState;

/// A subscriber: event name, publisher, notification, client data, callback id.
using RyxCallbackFunction =
    std::function<void(const char* event, void* publisher, RyxNotification* notification,
                       void* clientData, int callbackId)>;

/// A command's subscriber method, same arguments as RyxCallbackFunction.
typedef void (RyxCommand::*RyxCallbackMethod)(const char* event, void* publisher,
                                              RyxNotification* notification, void* clientData,
                                              int callbackId);

/// The subscriptions of one publisher, and their dispatch.
///
/// - Subscribers of an event are called synchronously, in subscription order.
/// - A subscriber removed during a dispatch is not called afterwards in it (removing
///   the very subscription being dispatched is allowed); one added during a dispatch
///   is not called in that dispatch.
/// - A manager destroyed during one of its own dispatches (its publisher destroyed by a
///   subscriber) ends that dispatch after the running subscriber returns.
/// - Callback ids are non-zero and never reused within the process.
class RYX_HOST_API RyxCallbackManager {
 public:
  RyxCallbackManager();
  ~RyxCallbackManager();
  RyxCallbackManager(const RyxCallbackManager&) = delete;
  RyxCallbackManager& operator=(const RyxCallbackManager&) = delete;

  /// Calls every subscriber of `event` with (event, publisher, notification, data, id),
  /// where `data` is the subscriber's client data when it gave one, else `data` as
  /// passed here. Returns the number of subscribers called.
  int DispatchCallbacks(const char* event, RyxNotification* notification, void* data);

  /// Subscribes `function` to `event` (compared by string content). `owner` (may be
  /// null) is the command the subscription belongs to: its destruction removes it.
  /// Returns the new callback id, or 0 (nothing subscribed) for a null event, an empty
  /// function, or when the memory for the subscription cannot be had.
  int Subscribe(const char* event, RyxCallbackFunction function, void* clientData,
                const RyxCommand* owner = nullptr);
  /// Removes the subscription `id`; returns non-zero when it was found here. With a
  /// non-null `owner`, only a subscription of that owner is removed.
  int Unsubscribe(int id, const RyxCommand* owner = nullptr);
  /// Number of live subscriptions of `event` (all events when null).
  int SubscriptionCount(const char* event = nullptr) const;
  /// Non-zero while subscription `id` is registered here.
  int HasSubscription(int id) const;

  /// The publisher whose manager this is (passed to subscribers as `publisher`).
  void SetPublisher(void* publisher) { publisher_ = publisher; }

 private:
  RyxCallbackManagerState* state_;
  void* publisher_ = nullptr;
};

/// Anything that publishes events: a command, a viewer.
class RYX_HOST_API RyxEventPublisher {
 public:
  RyxEventPublisher();
  virtual ~RyxEventPublisher();
  RyxEventPublisher(const RyxEventPublisher&) = delete;
  RyxEventPublisher& operator=(const RyxEventPublisher&) = delete;

  /// The publisher's callback manager; null once DetachCallbackManager was called.
  RyxCallbackManager* GetCallbackManager() { return manager_; }
  /// Test hook: the publisher behaves from now on as one without a callback manager
  /// (its subscriptions are dropped).
  void DetachCallbackManager();

 private:
  RyxCallbackManager* manager_;
};

/// Base class of the host's commands.
///
/// Commands are created with `new` through the class's own allocation operators: a
/// failed allocation yields null, never an exception (RyxFailNextAllocation in
/// RyxHostDiagnostics.h provokes one).
class RYX_HOST_API RyxCommand : public RyxEventPublisher {
 public:
  /// `parent` and `name` may both be null.
  RyxCommand(RyxCommand* parent, const char* name);
  /// Removes every subscription this command still holds, on any publisher.
  ~RyxCommand() override;

  /// Allocates a command; null, never an exception, when the memory cannot be had (or
  /// RyxFailNextAllocation provoked the failure).
  static void* operator new(std::size_t size) noexcept;
  /// Frees the memory of a command allocated by the operator new above.
  static void operator delete(void* p) noexcept;

  /// Subscribes this command's `method` to `event` of `publisher`, with `clientData`
  /// passed back to it. Returns the non-zero callback id, or 0 when the publisher is
  /// null or has no callback manager, or the subscription cannot be made (no memory).
  int AddCallback(RyxEventPublisher* publisher, const char* event, RyxCallbackMethod method,
                  void* clientData);
  /// Removes this command's subscription `id` from `publisher`. Allowed while that very
  /// subscription is being dispatched. A subscription made on another publisher, or by
  /// another command, is not touched.
  void RemoveCallback(RyxEventPublisher* publisher, int id);

  /// The parent given at construction (may be null); not owned.
  RyxCommand* GetParent() const { return parent_; }

 private:
  RyxCommand* parent_;
};
