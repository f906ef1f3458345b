/*
 * Parses a URL into a command and routes it. Parsing peels the text from the outside in: fragment,
 * query, scheme, then host, whose first label becomes the selector. The router asks its delegate
 * for the operation of that selector, runs it if there is one, and then tells the observers. They
 * are registered with the router itself as sender, which ties them to its own posts.
 */
#include "foundation/URLCommand.h"

#include <vector>

#include "foundation/UrlAdditions.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"

namespace {

// Empty parts are kept: "a&&b" gives "a", "" and "b", and text without a separator gives one part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

std::optional<URLCommand> URLCommand::commandWithURLString(const std::string& url) {
  if (url.empty()) return std::nullopt;
  URLCommand command;
  command.url = url;
  std::string rest = url;
  // The fragment goes first, so that a "?" inside it is not taken for the start of a query.
  if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
  std::string query;
  if (const size_t mark = rest.find('?'); mark != std::string::npos) {
    query = rest.substr(mark + 1);
    rest.erase(mark);
  }
  std::string host;
  // A colon ends the scheme only when no "/" comes before it. Without any "/" the search gives
  // npos, which is larger than every index, so "app:x" still has the scheme "app".
  if (const size_t colon = rest.find(':'); colon != std::string::npos && rest.find('/') > colon) {
    command.scheme = rest.substr(0, colon);
    rest.erase(0, colon + 1);
    if (rest.rfind("//", 0) == 0) {
      rest.erase(0, 2);
      host = rest.substr(0, rest.find('/'));
      // No user or port in a command's name.
      if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
      if (const size_t port = host.find(':'); port != std::string::npos) host.erase(port);
    }
  }
  const size_t dot = host.find('.');
  command.command = host.substr(0, dot);
  if (dot != std::string::npos) command.commandType = host.substr(dot + 1);
  if (!query.empty()) {
    for (const auto& element : split(query, '&')) {
      const auto parts = split(element, '=');
      // "k" alone is skipped, "k=" passes with an empty value, and "k=a=b" keeps only "a".
      if (parts.size() < 2) continue;
      const auto key = decodedUTF8String(parts[0]);
      const auto value = decodedUTF8String(parts[1]);
      if (!key || !value) continue;
      command.parameters.insert_or_assign(*key, *value);
    }
  }
  // Without "//" the host is empty, and the selector is then just "WithCommand:".
  command.selector = command.command + "WithCommand:";
  return command;
}

URLCommandCenter& URLCommandCenter::sharedURLCommandCenter() {
  static URLCommandCenter center;
  return center;
}

bool URLCommandCenter::canDelegateExecuteCommand(const URLCommand& command) const {
  const auto delegate = delegate_.lock();
  return delegate && delegate->operationForSelector(command.selector) != nullptr;
}

void URLCommandCenter::executeCommand(const URLCommand& command) {
  // The locked pointer keeps the delegate alive until its operation has run, even if its owner
  // lets go meanwhile.
  const auto delegate = delegate_.lock();
  const auto operation = delegate ? delegate->operationForSelector(command.selector) : nullptr;
  if (operation) {
    operation(command);
  } else {
    platform::Log::info("self.delegate: %p doesNotRecognizeSelector: %s", static_cast<const void*>(delegate.get()),
                        command.selector.c_str());
  }
  platform::Notification notification;
  notification.name = URLCommandNotification;
  notification.sender = this;
  notification.object = command;
  platform::NotificationCenter::defaultCenter().post(notification);
}

void URLCommandCenter::addObserver(const void* observer, std::function<void(const URLCommand&)> handler) {
  platform::NotificationCenter::defaultCenter().addObserver(
      observer, URLCommandNotification, this, [handler = std::move(handler)](const platform::Notification& n) {
        // The pointer form of any_cast gives null for another type instead of throwing, so such a
        // notification is passed over.
        if (const auto* command = std::any_cast<URLCommand>(&n.object)) handler(*command);
      });
}

void URLCommandCenter::removeObserver(const void* observer) {
  platform::NotificationCenter::defaultCenter().removeObserver(observer, URLCommandNotification);
}
