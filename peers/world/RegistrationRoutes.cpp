// The registration area: the picture code (its code in the "verify_code" cookie), the SMS code
// (printed to the service's log, as a developer's SMS gateway would), registration by account
// number and by phone, and the binding of a QQ or Weibo sign-in to an account.
#include <array>
#include <random>
#include <string>

#include "peers/Pictures.h"
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"
#include "platform/Log.h"

namespace peers {

namespace {

// A 5 x 7 dot font of the ten digits, one row of five bits per line.
constexpr std::array<std::array<uint8_t, 7>, 10> kDigits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

// The code drawn in dark dots on a light ground, 160 x 60 pixels (80 x 30 points at scale 2).
std::string codePicture(const std::string& code) {
  // The layout fits four digits: the last starts at 14 + 3 * 36 = 122 and ends at pixel 146. A
  // fifth would start at 158 and run over the 160-pixel row, and the drawing loop has no bounds
  // check.
  constexpr int kWidth = 160, kHeight = 60, kDot = 5, kLeft = 14, kTop = 12, kAdvance = 36;
  std::string rgba(static_cast<size_t>(kWidth * kHeight * 4), '\0');
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Pixels are stored row by row, four bytes each (red, green, blue, alpha); the dots below
      // use the same formula.
      const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
      const bool stripe = (x + y) % 11 == 0;  // a little noise, as such pictures have
      rgba[at] = static_cast<char>(stripe ? 200 : 236);
      rgba[at + 1] = static_cast<char>(stripe ? 210 : 242);
      rgba[at + 2] = static_cast<char>(stripe ? 225 : 250);
      rgba[at + 3] = static_cast<char>(255);
    }
  }
  for (size_t i = 0; i < code.size(); ++i) {
    const int digit = code[i] - '0';
    // A character that isn't a digit is left blank but still takes up its 36-pixel place, since
    // the position comes from i.
    if (digit < 0 || digit > 9) continue;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        // Bit 4 is the leftmost column, hence the shift by 4 - col: a row value of 0x10 would
        // light column 0 only.
        if (((kDigits[static_cast<size_t>(digit)][static_cast<size_t>(row)] >> (4 - col)) & 1) == 0) continue;
        for (int dy = 0; dy < kDot; ++dy) {
          for (int dx = 0; dx < kDot; ++dx) {
            const int x = kLeft + static_cast<int>(i) * kAdvance + col * kDot + dx;
            // Every second digit sits two pixels lower. The lowest dot then ends at row 12 + 34 +
            // 2 = 48, inside the 60 rows.
            const int y = kTop + row * kDot + dy + static_cast<int>(i % 2) * 2;
            const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
            // Only the colour bytes are overwritten; alpha keeps the 255 set with the background.
            rgba[at] = static_cast<char>(40);
            rgba[at + 1] = static_cast<char>(60);
            rgba[at + 2] = static_cast<char>(140);
          }
        }
      }
    }
  }
  return pngOfPixels(kWidth, kHeight, rgba);
}

// Each thread has its own generator, so handlers on different threads need no lock. The result is
// text, which keeps leading zeros: "0072" is a valid four-digit code.
std::string randomDigits(size_t count) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> digit(0, 9);
  std::string out;
  for (size_t i = 0; i < count; ++i) out += static_cast<char>('0' + digit(random));
  return out;
}

// Exactly eleven ASCII digits; a country prefix, spaces or dashes make the number fail.
bool isPhone(const std::string& phone) {
  return phone.size() == 11 && phone.find_first_not_of("0123456789") == std::string::npos;
}

// All three credentials come from the one token: "t1" gives authtoken "auth-t1", meck "t1" and
// kuvkuv_authtoken "kuv-t1". The bare meck value is what other areas pass to userOfToken.
nlohmann::ordered_json accountAnswer(const WorldUser& user, const std::string& token) {
  return {{"kuvkuv_id", user.userId},
          {"kuvkuv_name", user.name},
          {"authtoken", "auth-" + token},
          {"meck", token},
          {"kuvkuv_authtoken", "kuv-" + token}};
}

}  // namespace

void installRegistrationRoutes(WorldContext& context) {
  auto world = context.world;
  context.http.setHandler("/verify/v2/0.gif", [world](const HttpServicePeer::Seen&) {
    const std::string code = randomDigits(4);
    // Stored before the reply leaves, so the code is known to the world by the time the client
    // sends it back.
    world->keepPictureCode(code);
    HttpServicePeer::Reply reply;
    reply.contentType = "image/png";
    reply.body = codePicture(code);
    reply.headers.emplace_back("Set-Cookie", "verify_code=" + code + "; Path=/");
    // Every request makes a new code; a cached picture would go on showing an old one.
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
  });
  context.http.setHandler("/user/getMsgCode.do", [world](const HttpServicePeer::Seen& request) {
    const std::string phone = world::param(request, "phone");
    const std::string typed = world::param(request, "inputcode");
    if (!isPhone(phone)) return world::refused(201, "请输入正确格式的手机号");
    // The typed code must equal the "verify_code" field and then be accepted by the world. The
    // order matters: takePictureCode isn't called for a bad phone number or when the two fields
    // differ.
    if (typed != world::param(request, "verify_code") || !world->takePictureCode(typed)) {
      return world::refused(203, "图片验证码错误,请重新输入");
    }
    if (world->isPhoneRegistered(phone)) return world::refused(204, "该手机号已注册");
    const std::string sms = randomDigits(6);
    // regbyphone.do looks the code up by this same phone number, so both requests must send it in
    // the same form.
    world->keepSmsCode(phone, sms);
    // The loopback service's SMS gateway: the message goes to the service's log.
    platform::Log::info("loopback SMS to %s: 您的KuvKuv注册验证码是%s", phone.c_str(), sms.c_str());
    return world::ok({});
  });
  context.http.setHandler("/user/regbyphone.do", [world](const HttpServicePeer::Seen& request) {
    const std::string phone = world::param(request, "phone");
    const std::string password = world::param(request, "password");
    const auto sent = world->smsCodeFor(phone);
    // A phone with no code on record gets the same 205 as a wrong code; testing sent first also
    // guards the dereference.
    if (!sent || *sent != world::param(request, "verifycode")) return world::refused(205, "短信验证码错误");
    // Asked again because the number may have been registered since its SMS code was issued.
    if (world->isPhoneRegistered(phone)) return world::refused(204, "该手机号已注册");
    if (password.empty()) return world::refused(206, "密码格式错误");
    // Marked only after every check has passed, so a 206 for an empty password leaves the number
    // free for another try.
    world->markPhoneRegistered(phone);
    std::string token;
    // registerAccount fills token through its last argument, so it must run before accountAnswer.
    // This route has no nickname to give and passes an empty one.
    const auto user = world->registerAccount("", password, token);
    return world::ok(accountAnswer(user, token));
  });
  context.http.setHandler("/user/reg.do", [world](const HttpServicePeer::Seen& request) {
    const std::string typed = world::param(request, "webverifycode");
    // Same two-step check as for the SMS code, with other field names. It runs before the password
    // test, so a request refused with 206 has already been through takePictureCode.
    if (typed != world::param(request, "headercode") || !world->takePictureCode(typed)) {
      return world::refused(203, "验证码错误,请重新输入");
    }
    const std::string password = world::param(request, "password");
    if (password.empty()) return world::refused(206, "密码格式错误");
    std::string token;
    const auto user = world->registerAccount(world::param(request, "nickname"), password, token);
    return world::ok(accountAnswer(user, token));
  });
  context.http.setHandler("/user/bindinfo.do", [world](const HttpServicePeer::Seen& request) {
    const std::string openId = world::param(request, "openId");
    const std::string partyId = world::param(request, "partyid");
    // All three fields must be present, but only partyId and openId are handed to bindAccount to
    // identify the account.
    if (openId.empty() || partyId.empty() || world::param(request, "accessToken").empty()) {
      return world::refused(201, "授权失败,请重新登录");
    }
    std::string token;
    const auto user = world->bindAccount(partyId, openId, token);
    return world::ok(accountAnswer(user, token));
  });
}

}  // namespace peers
