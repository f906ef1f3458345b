/*
 * Keeps the list of store transactions in memory and in a JSON file, and carries each payment from
 * purchasing to an outcome. addPayment() queues a transaction and asks the confirmer; the answer
 * reaches decided(), which stores the outcome, saves the list and tells the observers;
 * finishTransaction() then removes the entry. Observers hear of changes through tasks posted to
 * the main run loop, in the order the changes were made. No lock guards the shared state, so
 * callers belong on the main thread, where those tasks run.
 */
#include "platform/SKPaymentQueue.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/FaultPoint.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/Uuid.h"

namespace platform {

namespace {

using Json = nlohmann::json;

// 4 * 1,048,576 = 4,194,304 bytes, the limit handed to the read of the queue file.
constexpr size_t kMaxQueueFileBytes = 4u << 20;

std::string hexOf(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}

// Accepts just what hexOf() writes: an even number of lower-case digits, so "3f" gives 3 * 16 + 15
// = 63. An odd length or another character, capitals included, rejects the whole text; empty text
// is a valid empty receipt.
std::optional<std::vector<uint8_t>> bytesOfHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<uint8_t> out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]);
    const int lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

Json toJson(const SKPaymentTransaction& t) {
  Json j = {{"id", t.transactionIdentifier},          {"state", static_cast<int>(t.transactionState)},
            {"product", t.payment.productIdentifier}, {"quantity", t.payment.quantity},
            {"receipt", hexOf(t.transactionReceipt)}, {"date", t.transactionDateMs}};
  // Optional parts are written just when set, and fromJson() reads a missing key back as unset.
  if (t.originalTransactionIdentifier) j["original"] = *t.originalTransactionIdentifier;
  if (t.error) j["error"] = {{"code", static_cast<int>(t.error->code)}, {"text", t.error->description}};
  return j;
}

// One stored transaction; none when the entry is damaged (it is then dropped, with a warning).
std::optional<SKPaymentTransaction> fromJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  const auto number = [&](const char* key) -> std::optional<int64_t> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
  };
  SKPaymentTransaction t;
  const auto id = text("id");
  const auto product = text("product");
  const auto receipt = text("receipt");
  const auto state = number("state");
  // The state is range-checked here because the cast to the enum below accepts whatever number it
  // is given. Identifier, product, receipt and state are required; the remaining fields fall back
  // to defaults.
  if (!id || !product || !receipt || !state || *state < 0 || *state > 4) return std::nullopt;
  const auto bytes = bytesOfHex(*receipt);
  if (!bytes) return std::nullopt;
  t.transactionIdentifier = *id;
  t.transactionState = static_cast<SKPaymentTransactionState>(*state);
  t.payment.productIdentifier = *product;
  t.payment.quantity = static_cast<int32_t>(number("quantity").value_or(1));
  t.transactionReceipt = *bytes;
  t.transactionDateMs = number("date").value_or(0);
  t.originalTransactionIdentifier = text("original");
  // An error object with a missing or mistyped code or text still counts as an error, with
  // SKError's own default for that part.
  if (const auto it = j.find("error"); it != j.end() && it->is_object()) {
    SKError error;
    if (const auto c = it->find("code"); c != it->end() && c->is_number_integer()) {
      error.code = static_cast<SKErrorCode>(c->get<int>());
    }
    if (const auto d = it->find("text"); d != it->end() && d->is_string()) error.description = d->get<std::string>();
    t.error = error;
  }
  return t;
}

// Read from the system clock and not the run loop's, so transaction dates do not follow virtual
// time.
int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Derives the receipt from the transaction's own fields, so product, identifier, date and quantity
// must be set before the call. decided() uses it when no receipt maker is installed.
std::vector<uint8_t> standInReceipt(const SKPaymentTransaction& t) {
  const std::string text = "{\n\t\"environment\" = \"Sandbox\";\n\t\"product-id\" = \"" + t.payment.productIdentifier +
                           "\";\n\t\"transaction-id\" = \"" + t.transactionIdentifier +
                           "\";\n\t\"purchase-date-ms\" = \"" + std::to_string(t.transactionDateMs) +
                           "\";\n\t\"quantity\" = \"" + std::to_string(t.payment.quantity) + "\";\n}";
  return {text.begin(), text.end()};
}

SKPaymentQueue& SKPaymentQueue::defaultQueue() {
  static SKPaymentQueue queue;
  return queue;
}

// True just while a confirmer is installed; without one addPayment() fails the payment at once.
bool SKPaymentQueue::canMakePayments() { return defaultQueue().confirmer_ != nullptr; }

void SKPaymentQueue::setConfirmer(std::shared_ptr<PaymentConfirmer> confirmer) { confirmer_ = std::move(confirmer); }

void SKPaymentQueue::setOfferedProducts(std::optional<std::map<std::string, std::string>> products) {
  offered_ = std::move(products);
}

// With no product list set, every non-empty identifier is offered, paired with an empty string. A
// list that is set but empty offers nothing.
std::optional<SKProduct> SKPaymentQueue::offeredProduct(const std::string& id) const {
  if (id.empty()) return std::nullopt;
  if (!offered_) return SKProduct{id, ""};
  const auto it = offered_->find(id);
  if (it == offered_->end()) return std::nullopt;
  return SKProduct{id, it->second};
}

void SKPaymentQueue::setReceiptMaker(ReceiptMaker maker) { receiptMaker_ = std::move(maker); }

// Worked out anew on each call, which lets loadIfSandboxChanged() notice that the library folder
// has moved.
std::filesystem::path SKPaymentQueue::queueFile() const {
  return AppFolders::library() / "StoreKit" / "payment-queue.json";
}

void SKPaymentQueue::loadIfSandboxChanged() {
  const auto file = queueFile();
  if (file == loadedFrom_) return;
  // Noted before the read, so a missing or damaged file is tried once and not again on every call.
  // The old list is cleared first, because its transactions belong to the previous folder.
  loadedFrom_ = file;
  queue_.clear();
  const auto text = AtomicFile::read(file, kMaxQueueFileBytes);
  if (!text) return;
  // With exceptions turned off, malformed text yields a discarded value, which fails the array
  // test below like any other wrong type.
  const Json stored = Json::parse(*text, nullptr, false);
  if (!stored.is_array()) {
    Log::error("store: the payment queue file is damaged; its transactions are lost");
    return;
  }
  bool dropped = false;
  for (const auto& entry : stored) {
    auto t = fromJson(entry);
    // A payment still being confirmed when the process ended was never approved.
    if (!t || t->transactionState == SKPaymentTransactionState::kPurchasing) {
      dropped = dropped || !t;
      continue;
    }
    queue_.push_back(std::make_shared<const SKPaymentTransaction>(std::move(*t)));
  }
  if (dropped) Log::warn("store: a damaged entry of the payment queue was dropped");
}

// Rewrites the whole list, including payments still being confirmed, which the next load skips. On
// failure the list in memory stays as it is.
bool SKPaymentQueue::save() {
  Json list = Json::array();
  for (const auto& t : queue_) list.push_back(toJson(*t));
  std::error_code ec;
  AppFolders::createPrivateDirectories(queueFile().parent_path(), ec);
  if (ec || !AtomicFile::write(queueFile(), list.dump())) {
    Log::error("store: the payment queue could not be written");
    return false;
  }
  return true;
}

// Swaps the pointer and leaves the old object untouched, so an observer still holding it keeps a
// consistent snapshot.
void SKPaymentQueue::replace(const SKTransactionPtr& transaction) {
  const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const SKTransactionPtr& t) {
    return t->transactionIdentifier == transaction->transactionIdentifier;
  });
  if (it == queue_.end()) {
    queue_.push_back(transaction);
  } else {
    *it = transaction;
  }
}

void SKPaymentQueue::tell(const std::vector<SKTransactionPtr>& changed,
                          const std::vector<std::weak_ptr<SKPaymentTransactionObserver>>& to) {
  if (changed.empty()) return;
  // The task owns copies of both lists, so later changes to the queue or the observers do not
  // alter this notice. Each observer is locked only at delivery: one destroyed meanwhile is
  // skipped, while one merely removed still gets the call. Posting also keeps observers from being
  // called inside the method that made the change.
  RunLoop::main().postAsync([changed, to] {
    for (const auto& weak : to) {
      if (const auto observer = weak.lock()) observer->paymentQueueUpdatedTransactions(defaultQueue(), changed);
    }
  });
}

void SKPaymentQueue::addTransactionObserver(const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
  if (!observer) return;
  loadIfSandboxChanged();
  // Adding an observer again moves it to the end instead of registering it twice, which would
  // deliver each change to it twice.
  removeTransactionObserver(observer.get());
  observers_.push_back(observer);
  // What an earlier run left unfinished is delivered again, as by the phone store at start.
  std::vector<SKTransactionPtr> unfinished;
  // Payments still being confirmed are left out, since decided() will announce their outcome to
  // the observers registered by then.
  for (const auto& t : queue_) {
    if (t->transactionState != SKPaymentTransactionState::kPurchasing) unfinished.push_back(t);
  }
  tell(unfinished, {observer});
}

void SKPaymentQueue::removeTransactionObserver(const SKPaymentTransactionObserver* observer) {
  // Expired entries are swept out too, so the list does not grow with dead observers. A null
  // argument removes just those.
  std::erase_if(observers_, [observer](const std::weak_ptr<SKPaymentTransactionObserver>& weak) {
    const auto held = weak.lock();
    return !held || held.get() == observer;
  });
}

void SKPaymentQueue::addPayment(const SKPayment& payment) {
  loadIfSandboxChanged();
  auto t = std::make_shared<SKPaymentTransaction>();
  t->transactionIdentifier = Uuid::generate();
  t->payment = payment;
  t->transactionState = SKPaymentTransactionState::kPurchasing;
  t->transactionDateMs = wallClockMs();
  // Queued and announced before the confirmer is asked, so decided() finds the entry and observers
  // hear of purchasing ahead of the outcome, even when the payment fails right here.
  replace(t);
  tell({t}, observers_);
  const auto product = offeredProduct(payment.productIdentifier);
  if (!confirmer_ || !product) {
    decided(t->transactionIdentifier, PaymentDecision::kFail);
    return;
  }
  // The callback keeps the identifier and not the transaction, because the entry may be gone or
  // replaced by the time an answer comes.
  const std::string id = t->transactionIdentifier;
  // Shared by every copy of the callback, so just the first answer counts: an approval followed by
  // a cancel stays approved.
  auto answered = std::make_shared<bool>(false);
  confirmer_->confirm(payment, *product, [id, answered](PaymentDecision decision) {
    if (*answered) return;
    *answered = true;
    // The answer always arrives on a later turn, as the store's sheet closes.
    RunLoop::main().postAsync([id, decision] { defaultQueue().decided(id, decision); });
  });
}

void SKPaymentQueue::decided(const std::string& id, PaymentDecision decision) {
  const auto it = std::find_if(queue_.begin(), queue_.end(),
                               [&](const SKTransactionPtr& t) { return t->transactionIdentifier == id; });
  // The entry can have vanished while the answer was on its way, for instance after a switch to
  // another library folder; the answer is then ignored.
  if (it == queue_.end()) return;
  // Observers may hold the current object, so the outcome is written to a copy that then takes its
  // place in the list.
  auto t = std::make_shared<SKPaymentTransaction>(**it);
  switch (decision) {
    case PaymentDecision::kApprove:
      t->transactionState = SKPaymentTransactionState::kPurchased;
      // The receipt is made after the state is set, so the maker sees a purchased transaction
      // whose receipt is not filled in yet.
      t->transactionReceipt = receiptMaker_ ? receiptMaker_(*t) : standInReceipt(*t);
      break;
    case PaymentDecision::kCancel:
      t->transactionState = SKPaymentTransactionState::kFailed;
      t->error = SKError{SKErrorCode::kPaymentCancelled, "Cannot connect to iTunes Store"};
      break;
    case PaymentDecision::kFail:
      t->transactionState = SKPaymentTransactionState::kFailed;
      t->error = SKError{SKErrorCode::kUnknown, "The payment failed"};
      break;
    case PaymentDecision::kDefer:
      t->transactionState = SKPaymentTransactionState::kDeferred;
      break;
  }
  *it = t;
  // The payment is recorded before anyone hears of it: a process killed from here on finds
  // the transaction again at its next start.
  save();
  // Placed between the save and the notice, the moment when a purchase is recorded but no observer
  // has been told.
  if (t->transactionState == SKPaymentTransactionState::kPurchased) faultPoint("store.purchased.saved");
  tell({t}, observers_);
}

void SKPaymentQueue::finishTransaction(const SKPaymentTransaction& transaction) {
  loadIfSandboxChanged();
  // Matched by identifier, so an observer may pass an older snapshot. Finishing the same
  // transaction twice does nothing the second time.
  const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const SKTransactionPtr& t) {
    return t->transactionIdentifier == transaction.transactionIdentifier;
  });
  if (it == queue_.end()) return;
  // Its decision is still to come, and removing the entry now would leave decided() with nothing
  // to record it on.
  if ((*it)->transactionState == SKPaymentTransactionState::kPurchasing) {
    Log::warn("store: a transaction still being paid cannot be finished");
    return;
  }
  queue_.erase(it);
  // Without this write the finished transaction would be loaded and delivered again at the next
  // start.
  save();
}

// Returns a copy of the list, so the caller can finish transactions while walking through it.
std::vector<SKTransactionPtr> SKPaymentQueue::transactions() {
  loadIfSandboxChanged();
  return queue_;
}

void SKPaymentQueue::resetForTesting() {
  observers_.clear();
  confirmer_.reset();
  offered_.reset();
  receiptMaker_ = nullptr;
  // Forgetting the path makes the next call that loads the queue read the file again; the file
  // itself is left in place.
  loadedFrom_.clear();
  queue_.clear();
}

}  // namespace platform
