// The session thread's pacing on a simulated engine clock, seen from a silent loopback
// media server: a login at once when the address is set and then on every 800 ms check,
// a room state report on every other 1.5 s step.
#include <gtest/gtest.h>

#include <chrono>

#include "media/CChatMediaLib.h"
#include "media/CMediaSettings.h"
#include "media/SimClock.h"
#include "peers/media/LoopbackMediaServer.h"

namespace {

using namespace std::chrono_literals;

TEST(MediaLibSchedule, LoginsEveryCheckAndStateReportsEveryThreeSeconds) {
  CMediaSettings saved = CMediaSettings::Get();
  CMediaSettings settings = saved;
  settings.localPortFirst = 0;
  CMediaSettings::Set(settings);
  peers::LoopbackMediaServerConfig config;
  config.controlKey = settings.controlKey;
  config.ignoreLogins = 1000;
  peers::LoopbackMediaServer server(config);

  mediatest::SimClock clock(1'700'000'000'000);
  mediatest::ScopedEngineClock scoped(&clock);
  {
    CChatMediaLib lib;
    ASSERT_EQ(lib.Create(1, 2, "n", "pw", 29), 1);
    // Every clock-driven thread must be asleep before time moves: the stack's audio and
    // video render threads, the transport's resend thread and the session thread. A thread
    // not yet asleep is invisible to Advance and would start its schedule late.
    ASSERT_TRUE(clock.WaitForSleepers(4));
    ASSERT_TRUE(lib.SetCmsAddr(0, 0, "127.0.0.1", server.port()));  // login 1 at once
    // Checks run once the time is past 800 ms steps (the thread wakes 1 ms after each):
    // logins at 801, 1601, 2401, 3201; room reports at 1 and 3001 (private reports between).
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(clock.Advance(100));
    EXPECT_TRUE(server.waitFor([&] { return server.count(30) >= 5 && server.count(90) >= 2; }, 60s));
    ASSERT_TRUE(clock.Advance(100));  // 4100: the check at 4001 sends login 6
    EXPECT_TRUE(server.waitFor([&] { return server.count(30) >= 6; }, 60s));
    EXPECT_EQ(server.count(30), 6);
    EXPECT_EQ(server.count(90), 2);
    EXPECT_EQ(server.count(32), 0);  // never logged in, never asked to listen
    // Nothing missing, so the session thread slept from check to check: it woke at 1, 801,
    // 1501, 1601, 2401, 3001, 3201 and 4001 ms (a 25 ms step would have been 164 wakes).
    EXPECT_LE(clock.SleepCountOf("media-session"), 10);
    clock.RunFree();
    lib.Close();
  }
  CMediaSettings::Set(saved);
}

}  // namespace
