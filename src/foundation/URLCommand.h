#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// A URL read as a command for the URL command router: "scheme://command.type?k=v&k2=v2".
// An immutable value; any thread.
struct URLCommand {
  std::string url;
  std::string scheme;
  std::string command;                     // the host up to its first "."
  std::optional<std::string> commandType;  // the host after that "."; none without a "."
  // The query split at "&", each element at "="; an element of at least two parts gives its
  // first two, percent-decoded as UTF-8 (a later key replaces an earlier one; an element
  // that does not decode is left out).
  std::map<std::string, std::string> parameters;
  std::string selector;  // "<command>WithCommand:", the name of the delegate's operation

  // Nothing for an empty URL.
  static std::optional<URLCommand> commandWithURLString(const std::string& url);
};

// What the router hands commands to: the delegate's operation for a selector, or none.
class URLCommandDelegate {
 public:
  virtual ~URLCommandDelegate() = default;
  virtual std::function<void(const URLCommand&)> operationForSelector(const std::string& selector) = 0;
};

inline constexpr char URLCommandNotification[] = "URLCommandNotification";

// The single router of URL commands. Used on the main thread: the delegate is called and the
// notification posted on the caller's thread.
class URLCommandCenter {
 public:
  static URLCommandCenter& sharedURLCommandCenter();

  // Held weakly.
  void setDelegate(std::weak_ptr<URLCommandDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<URLCommandDelegate> delegate() const { return delegate_.lock(); }

  // Calls the delegate's operation named by the command's selector, or logs that the delegate
  // does not have it; then, in both cases, posts URLCommandNotification with the command as
  // the notification's object.
  void executeCommand(const URLCommand& command);
  bool canDelegateExecuteCommand(const URLCommand& command) const;

  // Observers of URLCommandNotification.
  void addObserver(const void* observer, std::function<void(const URLCommand&)> handler);
  void removeObserver(const void* observer);

 private:
  std::weak_ptr<URLCommandDelegate> delegate_;
};
