#pragma once

// The stand-ins for the QQ and Weibo sign-in apps: the person at the window picks the account in
// a small dialog (`askAtWindow`); headless a script signs in as "kuvkuv-walker" at once. Either
// way the answer comes back through the client's own return URL, as from the real apps. Main
// thread, once at start, before the first sign-in.
void installSignInKitStandIns(bool askAtWindow);
