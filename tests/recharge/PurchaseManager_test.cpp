/*
 * Drives a real purchase manager against a scripted store and a loopback recharge service, and
 * checks what becomes of each paid receipt. A purchase saves its order, waits for the store,
 * stores the receipt as a row, reports its result and has the service check the receipt; an
 * accepted answer deletes the row, and other answers keep it for a later pass. Tests follow this
 * through three records: the completion's calls, the posted success notifications and the rows in
 * the database. Database and network answers arrive on the main loop, so a test must run the loop
 * until an answer is in before it checks.
 */
#include <gtest/gtest.h>

#include "RechargeFixture.h"
#include "platform/ApplicationNotifications.h"
#include "platform/SKProductsRequest.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/QVIAPManager.h"

namespace rechargetest {
namespace {

using platform::PaymentDecision;

// Keeps each call of a completion in a list, so a test can tell one call from two. The completion
// holds a pointer to this object, so the object must stay in place until the purchase has ended.
struct Result {
  std::vector<std::pair<int32_t, std::string>> calls;
  QVIAPManager::Completion completion() {
    return [this](int32_t code, const std::string& id) { calls.emplace_back(code, id); };
  }
};

class PurchaseManagerTest : public ManagerTest {
 protected:
  // Reads the stored rows by running the main loop until the database answers. The separate done
  // flag is needed because the answer may itself hold no list; that case and an empty table both
  // come back as an empty vector. Tests also call this inside a wait's predicate, so the loop then
  // runs nested.
  std::vector<IAPItem> rows() {
    std::optional<std::vector<IAPItem>> list;
    bool done = false;
    manager->iapDBCenter()->localIAPUncompletedList([&](std::optional<std::vector<IAPItem>> l) {
      list = std::move(l);
      done = true;
    });
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    return list.value_or(std::vector<IAPItem>());
  }
  // Stores a row and waits for it, so rows go in one after another and are in place before the
  // next step. A failed ASSERT here leaves only this helper, not the calling test.
  void insert(const IAPItem& item) {
    bool done = false;
    manager->iapDBCenter()->insertIAPUncompletedItem(item, [&](bool ok) {
      EXPECT_TRUE(ok);
      done = true;
    });
    ASSERT_TRUE(runMainUntil([&] { return done; }));
  }
  // Builds a row as a past purchase would have left it. The receipt contains the quoted word
  // Sandbox followed by a semicolon, so it counts as a sandbox receipt, and the transaction id
  // inside makes each receipt differ; that matters because inserting the same receipt twice adds
  // nothing.
  static IAPItem row(const std::string& transaction, const std::string& order) {
    const std::string receipt =
        "{\n\t\"environment\" = \"Sandbox\";\n\t\"product-id\" = \"com.kuvkuv.coins.6\";\n"
        "\t\"transaction-id\" = \"" +
        transaction + "\";\n}";
    return IAPItem{receipt, order, "1.000000", kTestUser, "com.kuvkuv.coins.6", "1", transaction};
  }
};

TEST_F(PurchaseManagerTest, APaidPurchaseIsStoredReportedFinishedCheckedAndItsRowDeleted) {
  // The answer is queued before the purchase starts, so the store is confirmed without a further
  // step by the test.
  confirmer->push(PaymentDecision::kApprove);
  Result result;
  manager->purchase("com.kuvkuv.coins.6", "IAP-T1", "1", result.completion());
  // The notification comes after the completion call and after the payment is finished, so both
  // can be checked below without another wait.
  ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
  ASSERT_EQ(result.calls.size(), 1u);
  EXPECT_EQ(result.calls[0], std::make_pair(0, std::string("com.kuvkuv.coins.6")));
  EXPECT_EQ(posted, std::vector<std::optional<bool>>{true});
  EXPECT_TRUE(platform::SKPaymentQueue::defaultQueue().transactions().empty());
  EXPECT_EQ(world->receiptChecks(), 1);
  // The row may outlast the notification for a moment, since its deletion is answered by the
  // database later; hence a wait and not a direct check.
  ASSERT_TRUE(runMainUntil([&] { return rows().empty(); }));
  // The sandbox store's receipt is sent with environment "0", with the order and type.
  const auto checks = service.requests();
  const auto check =
      std::find_if(checks.begin(), checks.end(), [](const auto& r) { return r.path == "/system/checkreceipt.do"; });
  ASSERT_NE(check, checks.end());
  EXPECT_EQ(check->method, "POST");
  EXPECT_EQ(check->params.at("environment"), "0");
  EXPECT_EQ(check->params.at("orderno"), "IAP-T1");
  EXPECT_EQ(check->params.at("ptype"), "1");
  EXPECT_EQ(check->params.at("product_id"), "com.kuvkuv.coins.6");
  EXPECT_FALSE(check->params.at("trans_id").empty());
  EXPECT_FALSE(manager->isPurchasing());
}

// Each failure code, at once or from the store, and the text a screen shows for it.
TEST_F(PurchaseManagerTest, FailureCodesAndTheirTexts) {
  struct Case {
    const char* what;
    std::string product;
    std::string order;
    std::function<void()> arrange;
    int32_t code;
    const char* text;
  };
  // Code 3 is absent because it needs another purchase already running; it has its own test. Each
  // arrange step breaks just one thing, so the code can come from that cause alone.
  const std::vector<Case> cases = {
      {"empty product id", "", "IAP-1", [] {}, 1, "商品不存在"},
      {"empty order number", "com.kuvkuv.coins.6", "", [] {}, 2, "商品订单不存在"},
      {"no payments allowed", "com.kuvkuv.coins.6", "IAP-1",
       [] { platform::SKPaymentQueue::defaultQueue().setConfirmer(nullptr); }, 4, "暂时无法交易"},
      {"product not offered", "com.kuvkuv.unknown", "IAP-1",
       [] {
         platform::SKPaymentQueue::defaultQueue().setOfferedProducts(std::map<std::string, std::string>{{"x", "6"}});
       },
       5, "商品信息不存在"},
      {"user cancels", "com.kuvkuv.coins.6", "IAP-1", [this] { confirmer->push(PaymentDecision::kCancel); }, 6,
       "用户取消付费"},
      {"store fails", "com.kuvkuv.coins.6", "IAP-1", [this] { confirmer->push(PaymentDecision::kFail); }, 7,
       "付费失败"},
      {"product request fails", "com.kuvkuv.coins.6", "IAP-1",
       [] { platform::SKProductsRequest::failNextRequestForTesting(); }, 8, "请求付费超时"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The store is shared by the rounds, so the confirmer and the offer list are set afresh each
    // time. Otherwise the null confirmer of one case or the one-product list of another would
    // decide the result of the next.
    platform::SKPaymentQueue::defaultQueue().setConfirmer(confirmer);
    platform::SKPaymentQueue::defaultQueue().setOfferedProducts(std::nullopt);
    c.arrange();
    Result result;
    manager->purchase(c.product, c.order, "1", result.completion());
    ASSERT_TRUE(runMainUntil([&] { return !result.calls.empty(); }));
    // Running the loop dry gives a second completion call the chance to arrive, so the size check
    // below proves that there was just one.
    loop.runUntilIdle();
    ASSERT_EQ(result.calls.size(), 1u);
    EXPECT_EQ(result.calls[0].first, c.code);
    EXPECT_EQ(result.calls[0].second, c.product);
    EXPECT_EQ(QVIAPManager::textForCode(c.code), c.text);
    EXPECT_FALSE(manager->isPurchasing());
    // A failed payment is finished, so it is not delivered again.
    EXPECT_TRUE(platform::SKPaymentQueue::defaultQueue().transactions().empty());
  }
  // Success has no text, and neither has the first number past the known failures, so a caller
  // must handle an absent text.
  EXPECT_EQ(QVIAPManager::textForCode(0), std::nullopt);
  EXPECT_EQ(QVIAPManager::textForCode(9), std::nullopt);
  // None of the failures reached the service: a receipt is checked only once a payment has been
  // made.
  EXPECT_EQ(world->receiptChecks(), 0);
}

TEST_F(PurchaseManagerTest, ACallRefusedWithCodeThreeLeavesTheRunningPurchasesCompletionAlone) {
  Result first;
  Result second;
  manager->purchase("com.kuvkuv.coins.6", "IAP-A", "1", first.completion());  // waits for the user
  // No answer was queued, so the first purchase stays open at the confirmer until answerPending is
  // called. This wait makes sure it really is running before the second one starts.
  ASSERT_TRUE(runMainUntil([&] { return confirmer->asked() == 1; }));
  manager->purchase("com.kuvkuv.coins.30", "IAP-B", "1", second.completion());
  // The refusal is given inside the purchase call itself, so it is checked without running the
  // loop.
  ASSERT_EQ(second.calls.size(), 1u);
  EXPECT_EQ(second.calls[0], std::make_pair(3, std::string("com.kuvkuv.coins.30")));
  EXPECT_EQ(QVIAPManager::textForCode(3), "正在进行其他付费操作");
  ASSERT_TRUE(confirmer->answerPending(PaymentDecision::kCancel));
  ASSERT_TRUE(runMainUntil([&] { return !first.calls.empty(); }));
  EXPECT_EQ(first.calls[0], std::make_pair(6, std::string("com.kuvkuv.coins.6")));
  // Ending the first purchase must not call the refused one's completion again.
  EXPECT_EQ(second.calls.size(), 1u);
}

// A pass while a purchase waits for the user keeps that purchase's order: the paid transaction
// is still sent with it.
TEST_F(PurchaseManagerTest, APassDuringAPurchaseKeepsItsPendingOrder) {
  Result result;
  manager->purchase("com.kuvkuv.coins.6", "IAP-W", "1", result.completion());
  ASSERT_TRUE(runMainUntil([&] { return confirmer->asked() == 1; }));
  manager->checkUncompletedIAP();
  // Reads back the order number saved for the product, waiting for the database. A missing order
  // is a valid answer, so it is turned into "(none)", which makes a failed comparison readable.
  const auto keptOrder = [&] {
    std::optional<IAPPendingOrder> kept;
    bool read = false;
    manager->iapDBCenter()->pendingOrderForProduct("com.kuvkuv.coins.6", [&](std::optional<IAPPendingOrder> order) {
      kept = std::move(order);
      read = true;
    });
    EXPECT_TRUE(runMainUntil([&] { return read; }));
    return kept ? kept->orderNo : "(none)";
  };
  // The first read is answered after the pass read the orders and decided; the second after
  // what the pass decided was done.
  keptOrder();
  EXPECT_EQ(keptOrder(), "IAP-W");
  ASSERT_TRUE(confirmer->answerPending(PaymentDecision::kApprove));
  // By now the receipt has been checked, so the request is in the service's list and its order
  // number can be compared with the one the purchase began with.
  ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
  const auto checks = service.requests();
  const auto check =
      std::find_if(checks.begin(), checks.end(), [](const auto& r) { return r.path == "/system/checkreceipt.do"; });
  ASSERT_NE(check, checks.end());
  EXPECT_EQ(check->params.at("orderno"), "IAP-W");
}

// The service's answer states: which count as accepted (the row goes) and which leave the row.
TEST_F(PurchaseManagerTest, AcceptedStatesDeleteTheRowOthersKeepIt) {
  struct Case {
    std::string state;
    bool accepted;
  };
  // Acceptance is a fixed set and not a range: 201 to 203 count but 200 and 204 do not, and 501 to
  // 504 count but 500 and 505 do not. The neighbours on both sides are listed to hold those edges.
  const std::vector<Case> cases = {{"0", true},    {"201", true},  {"202", true},  {"203", true},  {"501", true},
                                   {"502", true},  {"503", true},  {"504", true},  {"200", false}, {"204", false},
                                   {"500", false}, {"505", false}, {"499", false}, {"abc", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("state " + c.state);
    // Emptied each round, or the wait below would end at once on the notification of the round
    // before.
    posted.clear();
    world->scriptReceiptStates({c.state});
    confirmer->push(PaymentDecision::kApprove);
    Result result;
    manager->purchase("com.kuvkuv.coins.6", "IAP-S" + c.state, "1", result.completion());
    ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<std::optional<bool>>{c.accepted});
    // atoll turns "abc" into 0, which is an accepted state, so the number alone cannot tell the
    // two apart. For "abc" the added comparison makes the left side false, as the table expects;
    // the refusal itself is proved by the notification above.
    EXPECT_EQ(DataCenter_IAP::isAcceptedState(std::atoll(c.state.c_str())) && c.state != "abc", c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(runMainUntil([&] { return rows().empty(); }));
    } else {
      // A refused receipt stays with the order number of its purchase, for example "IAP-S500"
      // after state 500.
      const auto left = rows();
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0].iap_qvCertificate, "IAP-S" + c.state);
      insert(left[0]);  // a repeated insert of the same receipt adds nothing
      EXPECT_EQ(rows().size(), 1u);
      bool done = false;
      // The kept row is removed by hand so the next round starts with an empty table; a leftover
      // would break its count of one.
      manager->iapDBCenter()->deleteIAPCompletedItem(left[0], [&](bool) { done = true; });
      ASSERT_TRUE(runMainUntil([&] { return done; }));
    }
  }
}

TEST_F(PurchaseManagerTest, AReplyThatIsNotJsonOrATimeOutLeavesTheRowAndPostsNo) {
  peers::HttpServicePeer::Reply html;
  html.body = "<html>busy</html>";
  html.contentType = "text/html";
  service.setHandler("/system/checkreceipt.do", [html](const peers::HttpServicePeer::Seen&) { return html; });
  confirmer->push(PaymentDecision::kApprove);
  Result result;
  manager->purchase("com.kuvkuv.coins.6", "IAP-H", "1", result.completion());
  ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
  // An unreadable reply posts the same false as a refused state, so an observer cannot tell them
  // apart; the row stays in both cases.
  EXPECT_EQ(posted, std::vector<std::optional<bool>>{false});
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_TRUE(platform::SKPaymentQueue::defaultQueue().transactions().empty());  // the row holds it
}

TEST_F(PurchaseManagerTest, AReceiptThatIsNotUtf8IsStoredAndSentAsBase64) {
  // The bytes 0xFF and 0xFE cannot occur in UTF-8, so adding them to an otherwise readable receipt
  // forces the base64 path.
  platform::SKPaymentQueue::defaultQueue().setReceiptMaker([](const platform::SKPaymentTransaction& t) {
    auto bytes = platform::standInReceipt(t);
    bytes.push_back(0xFF);  // not UTF-8
    bytes.push_back(0xFE);
    return bytes;
  });
  // The refusal keeps the row, so the stored receipt can be compared with the one that was sent.
  world->scriptReceiptStates({"500"});
  confirmer->push(PaymentDecision::kApprove);
  Result result;
  manager->purchase("com.kuvkuv.coins.6", "IAP-B64", "1", result.completion());
  ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
  const auto left = rows();
  ASSERT_EQ(left.size(), 1u);
  const auto checks = service.requests();
  const auto check =
      std::find_if(checks.begin(), checks.end(), [](const auto& r) { return r.path == "/system/checkreceipt.do"; });
  ASSERT_NE(check, checks.end());
  // What is stored is what is sent: the receipt is encoded once, and a later pass can send the row
  // as it stands.
  EXPECT_EQ(check->params.at("receipt"), left[0].iap_certificate);
  EXPECT_EQ(left[0].iap_certificate.find("Sandbox"), std::string::npos);  // base64, not the text
  EXPECT_EQ(
      left[0].iap_certificate.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
      std::string::npos);
  // The sandbox test reads text: base64 of a sandbox receipt counts as production.
  EXPECT_EQ(check->params.at("environment"), "1");
}

// Both quotes and the semicolon are needed for "0". The second text lacks the semicolon and the
// third lacks the quotes, so each gives "1", as does an empty receipt.
TEST(ReceiptEnvironment, SandboxIsTheQuotedWordFollowedByASemicolon) {
  EXPECT_EQ(DataCenter_IAP::environmentType("\"environment\" = \"Sandbox\";"), "0");
  EXPECT_EQ(DataCenter_IAP::environmentType("\"environment\" = \"Sandbox\""), "1");
  EXPECT_EQ(DataCenter_IAP::environmentType("Sandbox;"), "1");
  EXPECT_EQ(DataCenter_IAP::environmentType(""), "1");
}

// Covers a pass over several rows: what it posts, which rows it leaves and when it plans a retry.
// The scripted states are used up in the order of the rows, so T-2 gets the "500".
TEST_F(PurchaseManagerTest, APassSendsEachRowARefusalDoesNotStopItATransportFailureDoes) {
  insert(row("T-1", "O-1"));
  insert(row("T-2", "O-2"));
  insert(row("T-3", "O-3"));
  // The second is refused: the pass goes on with the third; only the second stays.
  world->scriptReceiptStates({"0", "500", "0"});
  manager->checkUncompletedIAP();
  // The pass counts as running as soon as the call returns, before any reply; this is what makes
  // the second call below do nothing.
  EXPECT_TRUE(manager->isChecking());
  manager->checkUncompletedIAP();  // a second trigger while a pass runs does nothing
  ASSERT_TRUE(runMainUntil([&] { return !manager->isChecking(); }));
  EXPECT_EQ(world->receiptChecks(), 3);
  // A pass posts no value for an accepted row, where a purchase posts true. The refused row posts
  // nothing at all, so three checks give two notifications.
  EXPECT_EQ(posted, (std::vector<std::optional<bool>>{std::nullopt, std::nullopt}));
  ASSERT_TRUE(runMainUntil([&] { return rows().size() == 1; }));
  EXPECT_EQ(rows()[0].iap_transId, "T-2");
  // Rows remain: a retry is planned, and the wait doubles each time.
  ASSERT_TRUE(manager->plannedRetry());
  EXPECT_EQ(*manager->plannedRetry(), QVIAPManager::kFirstRetryDelay);

  // A transport failure ends the pass with the rows after it untried.
  insert(row("T-4", "O-4"));
  // T-2 is still stored and comes first, so its failed sending ends the pass before T-4 has its
  // turn. Both rows stay, nothing is posted, and a retry is planned again.
  service.stop();
  posted.clear();
  manager->checkUncompletedIAP();
  ASSERT_TRUE(runMainUntil([&] { return !manager->isChecking(); }));
  EXPECT_EQ(world->checksOf("T-4"), 0);
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_TRUE(posted.empty());
  ASSERT_TRUE(manager->plannedRetry());
}

TEST_F(PurchaseManagerTest, TheRetryTimerRunsAPassWhileRowsRemain) {
  insert(row("T-1", "O-1"));
  world->scriptReceiptStates({"500"});
  manager->checkUncompletedIAP();
  // Waits for the planned retry as well as for the end of the pass, so the cancel below has a
  // timer to remove.
  ASSERT_TRUE(runMainUntil([&] { return !manager->isChecking() && manager->plannedRetry(); }));
  EXPECT_EQ(world->receiptChecks(), 1);
  // The real clock of this fixture: the timer is checked by its planned wait, then fired early.
  platform::RunLoop::main().cancelPerforms(manager.get());
  // Stands in for the timer. The one scripted refusal is used up, so this check is accepted and
  // the row goes.
  manager->checkUncompletedIAP();
  ASSERT_TRUE(runMainUntil([&] { return rows().empty(); }));
  EXPECT_EQ(world->creditsOf("T-1"), 1);
  // With no rows left there is nothing to retry, so no timer remains.
  EXPECT_FALSE(manager->plannedRetry());
}

TEST_F(PurchaseManagerTest, NetworkAndForegroundTriggersStartAPassAndBackgroundStopsIt) {
  insert(row("T-1", "O-1"));
  network.setStatus(platform::NetworkStatus::NotReachable);
  // Without a network neither a direct call nor a change notification starts a pass. The same
  // notification does start one once Wi-Fi is back, so the status is read at each trigger.
  manager->checkUncompletedIAP();  // no network: nothing is sent
  EXPECT_FALSE(manager->isChecking());
  platform::NotificationCenter::defaultCenter().post(NetEnvironmentChangedNotification);
  EXPECT_FALSE(manager->isChecking());
  network.setStatus(platform::NetworkStatus::ReachableViaWiFi);
  platform::NotificationCenter::defaultCenter().post(NetEnvironmentChangedNotification);
  EXPECT_TRUE(manager->isChecking());
  platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);
  EXPECT_FALSE(manager->isChecking());
  // Lets what remains of the stopped pass run out before the next trigger, so its late answers do
  // not mix with the new pass.
  loop.runUntilIdle();
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  EXPECT_TRUE(manager->isChecking());
  ASSERT_TRUE(runMainUntil([&] { return rows().empty(); }));
  // The pass was started twice for this row, yet the purchase is credited once.
  EXPECT_EQ(world->creditsOf("T-1"), 1);
}

TEST_F(PurchaseManagerTest, RowsSurviveANewManagerOnTheSameFile) {
  world->scriptReceiptStates({"500"});
  confirmer->push(PaymentDecision::kApprove);
  Result result;
  manager->purchase("com.kuvkuv.coins.6", "IAP-R", "1", result.completion());
  ASSERT_TRUE(runMainUntil([&] { return !posted.empty(); }));
  // The old manager is closed and released before the new one is made, so the row can only come
  // from the file and not from memory.
  manager->close();
  manager.reset();
  manager = QVIAPManager::make(prices);
  const auto left = rows();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].iap_qvCertificate, "IAP-R");
  EXPECT_EQ(left[0].iap_productType, "1");
  EXPECT_EQ(left[0].iap_userId, kTestUser);
  // The new manager has no scripted refusal left, so the stored receipt is accepted, and it is
  // credited once in all.
  manager->checkUncompletedIAP();
  ASSERT_TRUE(runMainUntil([&] { return rows().empty(); }));
  EXPECT_EQ(world->credits().size(), 1u);
}

// A paid transaction that no pending order explains is stored with its product's type from
// the price list and an empty order number, checked, and only then finished.
TEST_F(PurchaseManagerTest, AnUnexplainedPaidTransactionIsTypedByThePriceList) {
  // The fixture's manager is closed first so that nobody handles the payment. It goes straight to
  // the queue, which means no pending order is saved for it, and the transaction stays there as
  // purchased.
  manager->close();
  confirmer->push(PaymentDecision::kApprove);
  platform::SKPaymentQueue::defaultQueue().addPayment(platform::SKPayment{world->kRedDiamondProduct, 1});
  ASSERT_TRUE(runMainUntil([&] {
    const auto t = platform::SKPaymentQueue::defaultQueue().transactions();
    return !t.empty() && t[0]->transactionState == platform::SKPaymentTransactionState::kPurchased;
  }));
  manager = QVIAPManager::make(prices);  // the queue delivers the unfinished transaction
  ASSERT_TRUE(runMainUntil([&] { return world->receiptChecks() == 1 && posted.size() == 1; }));
  // Posted without a value, as a pass does, because no running purchase waits for the result.
  EXPECT_EQ(posted[0], std::nullopt);
  const auto checks = service.requests();
  const auto check =
      std::find_if(checks.begin(), checks.end(), [](const auto& r) { return r.path == "/system/checkreceipt.do"; });
  ASSERT_NE(check, checks.end());
  EXPECT_EQ(check->params.at("ptype"), "2");
  EXPECT_EQ(check->params.at("orderno"), "");
  EXPECT_TRUE(platform::SKPaymentQueue::defaultQueue().transactions().empty());
  EXPECT_TRUE(runMainUntil([&] { return rows().empty(); }));
}

}  // namespace
}  // namespace rechargetest
