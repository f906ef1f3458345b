// A purchase is never lost: a child process buys coins and is killed (SIGKILL) at one step
// between the store's payment and the service's answer; a new process on the same files
// then delivers the purchase, and the service credits it exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RechargeFixture.h"
#include "platform/AtomicFile.h"
#include "platform/FaultPoint.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/QVIAPManager.h"

namespace rechargetest {
namespace {

constexpr char kProduct[] = "com.kuvkuv.coins.6";
constexpr int64_t kProductCoins = 4200;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A sandbox of its own, the client pointed at nothing, and a service with the recharge routes
// (and the demo service's other answers when asked) holding one real order, signed as the coin
// list signs it.
struct PurchaseSandbox {
  explicit PurchaseSandbox(bool demoService) {
    platform::AppFolders::setSandboxRoot(dir.path());
    configureClient("http://127.0.0.1:1");
    world = std::make_shared<peers::RechargeWorld>(kDummySigningText, NetConfiguration::sharedNetConfig().getOemid());
    if (demoService) service.installDemoService({});
    peers::installRechargeRoutes(service, world);
    peers::HttpServicePeer::Seen order;
    order.params = {{"type", "1"},
                    {"product_id", kProduct},
                    {"paytype", "41"},
                    {"kuvkuv_id", kTestUser},
                    {"sign", RechargeOrderSign::signWithFields(
                                 {NetConfiguration::sharedNetConfig().getOemid(), "1", "41", kProduct, kTestUser})}};
    orderNo = nlohmann::json::parse(world->placeOrder(order).body)["content"]["orderno"];
  }

  testsupport::TempDir dir;
  platform::TestMainLoop loop{platform::ClockMode::Real};
  peers::HttpServicePeer service;
  std::shared_ptr<peers::RechargeWorld> world;
  std::string orderNo;
};

// Runs one phase of the child: "buy" (one purchase) or "recover" (a start on the same files
// until nothing is left), killed at $KUV_IAP_KILL_AT when that step is reached.
testsupport::ProcessResult runChild(const PurchaseSandbox& box, const std::string& phase, const std::string& killAt) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  return testsupport::runProcess(
      {"/usr/bin/env", "-u", "GTEST_TOTAL_SHARDS", "-u", "GTEST_SHARD_INDEX",
       "KUV_IAP_SANDBOX=" + box.dir.path().string(), "KUV_IAP_BASE_URL=" + box.service.baseUrl(),
       "KUV_IAP_PHASE=" + phase, "KUV_IAP_KILL_AT=" + killAt, "KUV_IAP_ORDER=" + box.orderNo, self,
       "--gtest_filter=PurchaseCrashChild.DISABLED_Run", "--gtest_also_run_disabled_tests", "--gtest_brief=1"});
}

#ifdef KUV_CLIENT_BINARY
// The client itself on the sandbox's files and service, for `seconds` at most.
testsupport::ProcessResult runClient(const PurchaseSandbox& box, int seconds) {
  return testsupport::runProcess({"/usr/bin/env", "KUV_SANDBOX=" + box.dir.path().string(), KUV_CLIENT_BINARY,
                                  "--base-url", box.service.baseUrl(), "--seconds", std::to_string(seconds)});
}
#endif

// What sqlite3 prints for `statement` on the purchase store of the current sandbox.
std::string sqlOfIAPStore(const std::string& statement) {
  return testsupport::runProcess({"sqlite3", DBCenter_IAP().localDBPath(DBCenter_IAP::kDBName), statement}).out;
}

// No receipt row and no unfinished store transaction remain in the current sandbox.
void expectNothingLeft() {
  EXPECT_EQ(sqlOfIAPStore("SELECT count(*) FROM iapTable;"), "0\n");
  const auto queue = platform::AtomicFile::read(platform::SKPaymentQueue::defaultQueue().queueFile());
  if (queue) {
    EXPECT_EQ(*queue, "[]");
  }
}

struct KillPoint {
  const char* step;
  const char* when;
  bool duringResend;  // the first run's check is refused; a second run is killed in its resend pass
  int credits;        // transactions the service credits in the end
};

// The table of kill points (also in the closing notes of this work).
const std::vector<KillPoint> kKillPoints = {
    {"iap.pending.saved", "order kept, payment not yet added (nothing paid)", false, 0},
    {"store.purchased.saved", "store approved and recorded the payment, observer not yet told", false, 1},
    {"iap.transaction.received", "manager got the paid transaction, row not yet inserted", false, 1},
    {"iap.row.stored", "row inserted, completion not reported, transaction not finished", false, 1},
    {"iap.transaction.finished", "transaction finished, receipt not yet sent", false, 1},
    {"iap.check.sent", "receipt check sent, no answer yet", false, 1},
    {"iap.check.accepted", "service accepted and credited, row not yet deleted", false, 1},
    {"iap.row.deleted", "row deleted, success not yet announced", false, 1},
    {"iap.resend.sent", "resend pass: stored receipt sent, no answer yet", true, 1},
    {"iap.resend.accepted", "resend pass: service accepted, row not yet deleted", true, 1},
};

TEST(PurchaseCrash, EveryKillPointEndsWithThePurchaseCreditedOnceAndNothingLeft) {
  for (const auto& point : kKillPoints) {
    SCOPED_TRACE(point.step);
    PurchaseSandbox box(false);
    const auto& world = box.world;

    if (point.duringResend) {
      world->scriptReceiptStates({"500"});
      const auto first = runChild(box, "buy", "");
      ASSERT_EQ(first.exitCode, 0) << first.out;
      ASSERT_TRUE(world->credits().empty());
      const auto killed = runChild(box, "recover", point.step);
      EXPECT_EQ(killed.exitCode, -1) << "not killed at " << point.step << "\n" << killed.out;
    } else {
      const auto killed = runChild(box, "buy", point.step);
      EXPECT_EQ(killed.exitCode, -1) << "not killed at " << point.step << "\n" << killed.out;
    }
    const auto recovered = runChild(box, "recover", "");
    EXPECT_EQ(recovered.exitCode, 0) << recovered.out;

    const auto credits = world->credits();
    ASSERT_EQ(static_cast<int>(credits.size()), point.credits);
    for (const auto& [transaction, count] : credits) EXPECT_EQ(count, 1) << transaction;
    EXPECT_EQ(world->coinsOf(kTestUser), point.credits * kProductCoins);
    expectNothingLeft();
  }
}

#ifdef KUV_CLIENT_BINARY
// The client itself, started on the files a purchase left: the service credits the purchase
// within seconds of the start, before any recharge screen opens, and nothing is left.
TEST(PurchaseCrash, AClientStartedOnAnUndonePurchaseDeliversItAtLaunch) {
  struct Left {
    const char* what;
    const char* killAt;  // where the buying process was killed ("" none)
    bool refused;        // the buying process's receipt check was refused
  };
  const Left cases[] = {{"a stored receipt row the service refused", "", true},
                        {"a paid store transaction not finished", "store.purchased.saved", false}};
  // The client runs this long at most; the purchase is delivered as the main screen is made.
  constexpr int kRunSeconds = 8;
  for (const auto& left : cases) {
    SCOPED_TRACE(left.what);
    PurchaseSandbox box(true);
    const auto& world = box.world;
    if (left.refused) world->scriptReceiptStates({"500"});
    const auto bought = runChild(box, "buy", left.killAt);
    ASSERT_EQ(bought.exitCode, *left.killAt ? -1 : 0) << bought.out;
    ASSERT_TRUE(world->credits().empty());

    const auto client = runClient(box, kRunSeconds);
    // Start-up's price-list step asked for the price list too.
    EXPECT_GE(box.service.requestCount("/pay/paygradslist.do"), 1u) << client.out;
    const auto credits = world->credits();
    ASSERT_EQ(credits.size(), 1u) << client.out;
    EXPECT_EQ(credits.begin()->second, 1);
    EXPECT_EQ(world->coinsOf(kTestUser), kProductCoins);
    expectNothingLeft();
  }
}
#endif

TEST(PurchaseCrashChild, DISABLED_Run) {
  const std::filesystem::path sandbox = env("KUV_IAP_SANDBOX");
  ASSERT_FALSE(sandbox.empty());
  platform::AppFolders::setSandboxRoot(sandbox);
  platform::TestMainLoop loop{platform::ClockMode::Real};
  platform::FakeReachability network;
  configureClient(env("KUV_IAP_BASE_URL"));
  const std::string killAt = env("KUV_IAP_KILL_AT");
  platform::setFaultPointHandler([killAt](std::string_view step) {
    if (!killAt.empty() && step == killAt) ::kill(::getpid(), SIGKILL);
  });
  auto& queue = platform::SKPaymentQueue::defaultQueue();
  queue.setConfirmer(std::make_shared<platform::ScriptedPaymentConfirmer>(platform::PaymentDecision::kApprove));
  std::vector<std::optional<bool>> posted;
  auto token = platform::NotificationCenter::defaultCenter().observe(
      IAPSuccessNotification, nullptr, [&](const std::optional<bool>& object) { posted.push_back(object); });
  auto prices = PaymentAmountManager::make();
  auto manager = QVIAPManager::make(prices);
  const auto rowCount = [&] {
    std::optional<size_t> count;
    manager->iapDBCenter()->localIAPUncompletedList(
        [&](std::optional<std::vector<IAPItem>> rows) { count = rows ? rows->size() : 0; });
    runMainUntil([&] { return count.has_value(); });
    return count.value_or(99);
  };
  if (env("KUV_IAP_PHASE") == "buy") {
    std::optional<int32_t> code;
    manager->purchase(kProduct, env("KUV_IAP_ORDER"), "1", [&](int32_t c, const std::string&) { code = c; });
    ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(code, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    if (!killAt.empty()) {
      // A kill point of this phase may lie after the success was posted (the row's deletion is
      // reported later on main): run on until the point kills the process. Reaching the deadline
      // means the point was never passed, which the parent reports.
      while (std::chrono::steady_clock::now() < deadline) {
        platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(20));
      }
    }
    // Until an accepted receipt's row is gone.
    while (posted.front() == std::optional<bool>(true) && rowCount() != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the accepted receipt's row stayed";
      platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(20));
    }
  } else {
    manager->checkUncompletedIAP();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(50));
      if (!manager->isChecking() && queue.transactions().empty() && rowCount() == 0) break;
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the purchase was not delivered";
    }
  }
  manager->close();
  prices->close();
  std::printf("rows=%zu unfinished=%zu\n", rowCount(), queue.transactions().size());
}

}  // namespace
}  // namespace rechargetest

#ifdef KUV_CLIENT_BINARY
namespace rechargetest {
namespace {

// The client started on a pending order that no store transaction can claim any more (its
// process ended before the payment was added) drops it at launch; an order whose paid
// transaction is still unfinished stays until that transaction is delivered with it.
TEST(PurchaseCrash, AClientStartedOnAnOrderNeverPaidDropsItAndDeliversAnUnfinishedOne) {
  struct Left {
    const char* what;
    const char* killAt;  // where the buying process was killed
    bool withOrphan;     // an order of another product, never paid, is kept beside it
    int credits;         // transactions the service credits in the end
  };
  const Left cases[] = {
      {"an order kept, its payment never added", "iap.pending.saved", false, 0},
      {"a paid unfinished transaction with its order, and an order never paid", "store.purchased.saved", true, 1}};
  constexpr int kRunSeconds = 8;
  for (const auto& left : cases) {
    SCOPED_TRACE(left.what);
    PurchaseSandbox box(true);
    const auto& world = box.world;
    const auto bought = runChild(box, "buy", left.killAt);
    ASSERT_EQ(bought.exitCode, -1) << bought.out;
    if (left.withOrphan) {
      sqlOfIAPStore(
          "INSERT INTO iapPendingTable (pId,qvCertificate,pType,uId) VALUES "
          "('com.kuvkuv.coins.30','IAP-NEVER-PAID','1','" +
          std::string(kTestUser) + "');");
    }
    ASSERT_EQ(sqlOfIAPStore("SELECT count(*) FROM iapPendingTable;"), left.withOrphan ? "2\n" : "1\n");

    const auto client = runClient(box, kRunSeconds);
    EXPECT_EQ(sqlOfIAPStore("SELECT count(*) FROM iapPendingTable;"), "0\n") << client.out;
    const auto credits = world->credits();
    ASSERT_EQ(static_cast<int>(credits.size()), left.credits) << client.out;
    for (const auto& [transaction, count] : credits) EXPECT_EQ(count, 1) << transaction;
    // Credited to the buyer: the transaction was matched to its kept order.
    EXPECT_EQ(world->coinsOf(kTestUser), left.credits * kProductCoins);
    EXPECT_EQ(sqlOfIAPStore("SELECT count(*) FROM iapTable;"), "0\n");
  }
}

}  // namespace
}  // namespace rechargetest
#endif
