/*
 * Turns a JSON layout into a tree of views and connects it to an owner. load() checks the name and
 * reads the bundle, loadFromText() parses, and a Builder then works in phases: build() makes the
 * views recursively and queues outlets and actions, run() tries the queued names against the
 * bindings without storing anything, and after that it fills the owner and binds. The first error
 * ends the load and is the one reported. The two lookups at the end serve both the trial pass and
 * the binding pass.
 */
#include "platform/ui/LayoutLoader.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/Bundle.h"
#include "platform/ui/Control.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/ViewKinds.h"

namespace platform::ui {

namespace {

using nlohmann::json;

// Keys every entry may hold besides its kind's properties.
bool isStructuralKey(std::string_view key) {
  // build() deals with these itself, so applyProperties() must skip them or it would report them
  // as unknown. "comment" is simply ignored; it gives notes a place, as the parser is not told to
  // accept JSON comments.
  return key == "kind" || key == "owner" || key == "outlet" || key == "actions" || key == "subviews" ||
         key == "comment";
}

// An outlet waits here with its view until the whole tree is built; path is kept only for the
// error message.
struct PendingOutlet {
  std::string path;
  std::string name;
  std::shared_ptr<View> object;
};
struct PendingAction {
  std::string path;
  std::shared_ptr<Control> control;
  std::string name;
  unsigned events;
};

// Good for one run(), since the queues and error_ are never cleared. The owner, the bindings and
// the JSON document are held by reference or pointer and must outlive that call.
class Builder {
 public:
  Builder(std::string_view file, const LayoutOwner& owner, const LayoutBindings& bindings)
      : file_(file), owner_(owner), bindings_(bindings) {}

  LayoutResult run(const json& doc) {
    LayoutResult result;
    // The contains() tests matter here and below: [] on a const json object is undefined for an
    // absent key.
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      return fail("the file needs an \"objects\" list");
    }
    const json& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
      auto view = build(objects[i], "objects[" + std::to_string(i) + "]", true);
      if (!error_.empty()) return fail(error_);
      result.topLevelObjects.push_back(view);
    }
    // Everything was built and checked; only now is the owner touched.
    for (const auto& action : actions_) {
      // A trial call with wire false. It fails for an unknown name and also when the owner is not
      // of the class the table was made for; both give the same message.
      const auto* entry = bindings_.action(action.name);
      if (!entry || !entry->wire(owner_, *action.control, action.name, action.events, false)) {
        return fail(action.path + ": the owner has no action \"" + action.name + "\"");
      }
    }
    for (const auto& outlet : outlets_) {
      const auto* entry = bindings_.outlet(outlet.name);
      if (!entry) return fail(outlet.path + ": the owner has no outlet \"" + outlet.name + "\"");
      if (entry->set(owner_, outlet.object, false) != LayoutBindings::BindResult::Bound) {
        return fail(outlet.path + ": outlet \"" + outlet.name + "\" does not take a " + outlet.object->className());
      }
    }
    // This step can still fail, so it comes before any action or outlet is bound.
    if (ownerEntry_) {
      // The owner's own values: a fault here can leave the values before it set.
      if (!applyProperties(*ownerEntry_, *owner_.view, ownerPath_)) return fail(error_);
      for (const auto& child : ownerSubviews_) owner_.view->addSubview(child);
    }
    // The results can be ignored: the same lookups and checks passed above, and nothing has
    // changed the table since.
    for (const auto& action : actions_) {
      (void)bindings_.action(action.name)->wire(owner_, *action.control, action.name, action.events, true);
    }
    // If two entries name the same outlet, the later one in the queue stays. A weak outlet does
    // not keep its view alive, so a top-level view bound that way lives only while the caller
    // holds topLevelObjects or something else owns it.
    for (const auto& outlet : outlets_) (void)bindings_.outlet(outlet.name)->set(owner_, outlet.object, true);
    return result;
  }

 private:
  LayoutResult fail(const std::string& what) {
    LayoutResult r;
    r.error = "layout " + file_ + ": " + what;
    return r;
  }

  // Returns null exactly when error_ is set, which is why run() can test error_ and the recursion
  // can just pass null up. For an owner entry it returns the owner's own view, which therefore
  // also appears in topLevelObjects.
  std::shared_ptr<View> build(const json& entry, const std::string& where, bool topLevel) {
    if (!entry.is_object()) return setError(where + ": an entry must be an object");
    std::shared_ptr<View> view;
    std::string label;
    if (entry.contains("owner")) {
      // "owner": false is refused too; an ordinary entry leaves the key out.
      if (!topLevel || entry.contains("kind") || !entry["owner"].is_boolean() || !entry["owner"].get<bool>()) {
        return setError(where + ": \"owner\": true stands alone at the top level, without a kind");
      }
      if (!owner_.view) return setError(where + ": the owner is not a view");
      if (usedOwner_) return setError(where + ": the owner appears twice");
      usedOwner_ = true;
      view = owner_.view;
      label = "(owner " + view->className() + ")";
    } else {
      if (!entry.contains("kind") || !entry["kind"].is_string()) return setError(where + ": no \"kind\"");
      const std::string kind = entry["kind"].get<std::string>();
      view = ViewKinds::shared().make(kind);
      if (!view) return setError(where + ": unknown kind \"" + kind + "\"");
      label = "(" + kind;
      // The label is made before "outlet" is validated, hence the type test; a wrong type is
      // reported further down, with this path.
      if (entry.contains("outlet") && entry["outlet"].is_string())
        label += " \"" + entry["outlet"].get<std::string>() + "\"";
      label += ")";
    }
    const std::string path = where + " " + label;

    // For a controller owner owner_.view is null, and view is not null here, so this is false for
    // every entry.
    const bool isOwner = view == owner_.view;
    if (isOwner) {
      ownerEntry_ = &entry;  // its values go to the owner once everything else checked out
      ownerPath_ = path;
    } else if (!applyProperties(entry, *view, path)) {
      return nullptr;
    }
    if (entry.contains("outlet")) {
      if (!entry["outlet"].is_string()) return setError(path + ": \"outlet\" must be a name");
      // Queued before the children are built, so a parent's outlets are bound before those of its
      // subviews.
      outlets_.push_back({path, entry["outlet"].get<std::string>(), view});
    }
    if (entry.contains("actions")) {
      const json& actions = entry["actions"];
      auto control = std::dynamic_pointer_cast<Control>(view);
      if (!control) return setError(path + ": only controls have actions");
      if (!actions.is_object()) return setError(path + ": \"actions\" maps events to action names");
      for (const auto& [event, name] : actions.items()) {
        const auto bits = controlEventNamed(event);
        if (!bits) return setError(path + ": unknown control event \"" + event + "\"");
        if (!name.is_string()) return setError(path + ": action of \"" + event + "\" must be a name");
        actions_.push_back({path, control, name.get<std::string>(), *bits});
      }
    }
    if (entry.contains("subviews")) {
      const json& subviews = entry["subviews"];
      if (!subviews.is_array()) return setError(path + ": \"subviews\" must be a list");
      for (std::size_t i = 0; i < subviews.size(); ++i) {
        // Children extend where, not path, so a message carries only the last label:
        // objects[0].subviews[2] (UILabel "titleLabel").
        auto child = build(subviews[i], where + ".subviews[" + std::to_string(i) + "]", false);
        if (!child) return nullptr;
        if (isOwner) {
          // Held back so that an error in a later entry leaves the owner without new children.
          ownerSubviews_.push_back(child);
        } else {
          view->addSubview(child);
        }
      }
    }
    return view;
  }

  bool applyProperties(const json& entry, View& view, const std::string& path) {
    // nlohmann::json sorts object keys, so properties are applied in alphabetical order, not file
    // order: "backgroundColor" comes before "frame". A property must not count on another one
    // written above it.
    for (const auto& [key, value] : entry.items()) {
      if (isStructuralKey(key)) continue;
      const auto* apply = ViewKinds::shared().property(view, key);
      if (!apply) {
        setError(path + ": unknown property \"" + key + "\"");
        return false;
      }
      if (std::string problem = (*apply)(view, value); !problem.empty()) {
        setError(path + ": property \"" + key + "\": " + problem);
        return false;
      }
    }
    return true;
  }

  std::shared_ptr<View> setError(std::string message) {
    // The first message is kept. The null return lets build() report and leave in one statement.
    if (error_.empty()) error_ = std::move(message);
    return nullptr;
  }

  std::string file_;
  const LayoutOwner& owner_;
  const LayoutBindings& bindings_;
  std::vector<PendingOutlet> outlets_;
  std::vector<PendingAction> actions_;
  std::string error_;
  bool usedOwner_ = false;
  const json* ownerEntry_ = nullptr;
  std::string ownerPath_;
  std::vector<std::shared_ptr<View>> ownerSubviews_;
};

// Layout names are our own resource names: nothing that could leave the layouts folder.
bool isLayoutName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Dots and slashes both fail, so "../x" stops at its first character, and a name with its
    // extension is refused as well.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

LayoutResult LayoutLoader::loadFromText(std::string_view name, std::string_view text, const LayoutOwner& owner,
                                        const LayoutBindings& bindings) {
  // The false turns exceptions off: bad input gives a discarded value instead of a throw.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    LayoutResult r;
    r.error = "layout " + std::string(name) + ": not valid JSON";
    return r;
  }
  return Builder(name, owner, bindings).run(doc);
}

LayoutResult LayoutLoader::load(std::string_view name, const LayoutOwner& owner, const LayoutBindings& bindings) {
  LayoutResult r;
  if (!isLayoutName(name)) {
    r.error = "layout " + std::string(name) + ": not a layout name";
    return r;
  }
  auto bytes = Bundle::mainBundle().dataForResource("layouts/" + std::string(name), "json");
  if (!bytes) {
    r.error = "layout " + std::string(name) + ": no file layouts/" + std::string(name) + ".json in the bundle";
    return r;
  }
  // The text is a view into bytes, which stays alive until this call returns; the result keeps
  // nothing of it.
  return loadFromText(name, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), owner,
                      bindings);
}

}  // namespace platform::ui

namespace platform::ui {

const LayoutBindings::Outlet* LayoutBindings::outlet(std::string_view name) const {
  // The first match wins. Entries taken over by including() stand where it was called, so a base
  // class included first wins over a later entry of the same name. The pointer is valid while the
  // table lives unchanged.
  for (const auto& o : outlets_) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

const LayoutBindings::ActionEntry* LayoutBindings::action(std::string_view name) const {
  for (const auto& a : actions_) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

}  // namespace platform::ui
