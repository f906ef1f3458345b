// The lottery area of the loopback community: both entrance switches on in the init answer, the
// lottery init (eggs, red-diamond level, rules page, the first-visit prompt), draws (ten eggs
// each; a prize of the package's board, now and then one the board does not carry, and a failure
// every seventh draw), the lucky stars and the latest wins, and the rules page.
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "peers/world/GiftLedger.h"
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"
#include "platform/Mutex.h"

namespace peers {

namespace {

constexpr int kEggsPerDraw = 10;
// Eggs an account starts the run with, and what a recharge (init type 103) adds.
constexpr int kStartingEggs = 50;
constexpr int kRechargeEggs = 30;
// Every seventh draw fails on the service's side.
constexpr int kFailingDraw = 7;
constexpr size_t kBroadcastLength = 10;

// The prizes the draws give in turn (award id and name, as the package's board has them, and the
// coins a prize of coins adds to the winner's balance), and one the board does not carry.
struct Prize {
  const char* award;
  const char* name;
  int64_t coins = 0;
};
constexpr Prize kDraws[] = {{"8", "500Kuv币", 500}, {"3", "50Kuv币", 50}, {"2", "鲜花x5"},    {"11", "跑车座驾"},
                            {"6", "彩蛋x20"},       {"1", "10Kuv币", 10}, {"99", "限量抱枕"}, {"9", "香吻x3"},
                            {"5", "100Kuv币", 100}, {"7", "棒棒糖x10"}};

struct Player {
  int eggs = kStartingEggs;
  bool visited = false;
};

// What the draws change, shared by the service's worker threads.
struct LotteryBook {
  platform::Mutex mutex;
  std::map<std::string, Player> players GUARDED_BY(mutex);
  int draws GUARDED_BY(mutex) = 0;
  std::deque<nlohmann::ordered_json> wins GUARDED_BY(mutex);
};

std::string headerOf(const HttpServicePeer::Seen& request, const std::string& name) {
  const auto it = request.headers.find(name);
  return it == request.headers.end() ? std::string() : it->second;
}

// A winner's name as the lists show it: the first character kept, the rest starred.
std::string masked(const std::string& name) {
  size_t first = 1;
  if (!name.empty() && (static_cast<unsigned char>(name[0]) & 0x80) != 0) {
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) ++first;
  }
  return name.substr(0, std::min(first, name.size())) + "***";
}

nlohmann::ordered_json entry(const std::string& name, int level, const std::string& text) {
  return {{"kuvkuv_name", name}, {"red_diamond_level", std::to_string(level)}, {"name", text}};
}

}  // namespace

void installLotteryRoutes(WorldContext& context) {
  auto world = context.world;
  const std::string base = context.http.baseUrl();
  context.http.setInitValues({{"lottery_me_open", "1"}, {"lottery_room_open", "1"}});
  auto book = std::make_shared<LotteryBook>();
  {
    platform::MutexLock lock(book->mutex);
    for (const auto& [name, prize] : std::initializer_list<std::pair<const char*, const char*>>{
             {"小鱼儿", "跑车座驾"}, {"夜未央", "500Kuv币"}, {"快乐小丸子", "鲜花x5"}, {"星星点灯", "100Kuv币"}}) {
      book->wins.push_back(entry(masked(name), 1, std::string("抽中了 ") + prize));
    }
  }

  context.http.setHandler("/lottery/lotteryinit.do", [world, book, base](const HttpServicePeer::Seen& request) {
    const auto user = world->userOfToken(headerOf(request, "meck"));
    nlohmann::ordered_json content = {
        {"lottery_rule_url", base + "/web/lottery-rules.html"},
        {"options",
         {{"100",
           {{"code", "100"}, {"message", "欢迎来到疯狂抽奖！今天送您50枚彩蛋，每10枚可抽奖一次，快来试试手气吧"}}}}}};
    if (!user) {
      content["red_diamond_level"] = "0";
      content["egg"] = "0";
      content["get"] = false;
      return world::ok(content);
    }
    platform::MutexLock lock(book->mutex);
    auto& player = book->players[user->userId];
    if (world::param(request, "type") == "103") player.eggs += kRechargeEggs;
    content["red_diamond_level"] = std::to_string(user->redDiamondLevel);
    content["egg"] = std::to_string(player.eggs);
    content["get"] = player.visited;
    player.visited = true;
    return world::ok(content);
  });

  const auto ledger = context.gifts;
  context.http.setHandler("/lottery/getlotteryhit.do", [world, book, ledger](const HttpServicePeer::Seen& request) {
    const auto user = world->userOfToken(headerOf(request, "meck"));
    if (!user) return world::refused(301, "请先登录");
    const Prize* prize = nullptr;
    int eggs = 0;
    {
      platform::MutexLock lock(book->mutex);
      auto& player = book->players[user->userId];
      if (player.eggs < kEggsPerDraw) return world::refused(302, "彩蛋不足");
      const int draw = ++book->draws;
      if (draw % kFailingDraw == 0) {
        HttpServicePeer::Reply busy;
        busy.status = 503;
        busy.body = "";
        return busy;
      }
      player.eggs -= kEggsPerDraw;
      eggs = player.eggs;
      prize = &kDraws[static_cast<size_t>(draw - 1) % std::size(kDraws)];
      book->wins.push_front(entry(masked(user->name), user->redDiamondLevel, std::string("抽中了 ") + prize->name));
      while (book->wins.size() > kBroadcastLength) book->wins.pop_back();
    }
    // Coins won reach the winner's balance (outside the book's lock: the ledger has its own).
    if (ledger) ledger->credit(user->userId, prize->coins);
    return world::ok({{"award", prize->award}, {"prize_name", prize->name}, {"egg", std::to_string(eggs)}});
  });

  context.http.setHandler("/lottery/getlotteryluck.do", [](const HttpServicePeer::Seen&) {
    auto list = nlohmann::ordered_json::array();
    list.push_back(entry("幸运的小熊", 3, "今日抽中 跑车座驾"));
    list.push_back(entry("一路向北", 0, "今日抽中 1000Kuv币"));
    list.push_back(entry("Cici", 1, "今日抽中 游艇座驾"));
    return world::ok({{"list", list}});
  });

  context.http.setHandler("/lottery/getlotterylist.do", [book](const HttpServicePeer::Seen&) {
    auto list = nlohmann::ordered_json::array();
    platform::MutexLock lock(book->mutex);
    for (const auto& win : book->wins) list.push_back(win);
    return world::ok({{"list", list}, {"page", world::pageInfo(1, 1)}});
  });

  context.http.setHandler("/web/lottery-rules.html", [](const HttpServicePeer::Seen&) {
    HttpServicePeer::Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>抽奖规则</title></head><body>"
        "<h3>抽奖规则</h3><ol><li>每10枚彩蛋可抽奖一次。</li><li>红钻用户每天多得彩蛋，并可抽取红钻专属奖品。</li>"
        "<li>座驾类奖品将在24小时内发放。</li></ol></body></html>";
    return reply;
  });
}

}  // namespace peers
