#pragma once

#include <string>

// The wallet app's return to the client through its URL scheme ("kuvkuv-alipay://safepay/?..."):
// the address is handed to the wallet kit and "kAlipayRechargeFinishedNotification" is posted
// with the kit's result dictionary (platform::WalletResult) as the object, or with none when the
// address carries no result. Only the result's "resultStatus" is logged. Answers whether the
// address was the wallet's return (scheme "kuvkuv-alipay", host "safepay"); any other address is left alone. The
// application delegate calls it for every incoming URL. Main thread only.
bool handleWalletReturnURL(const std::string& url);
