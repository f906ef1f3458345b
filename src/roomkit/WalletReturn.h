#pragma once

#include <string>

// The wallet app's return to the client through its URL scheme ("kuvkuv-alipay://safepay/?..."):
// the address is handed to the wallet kit and "kAlipayRechargeFinishedNotification" is posted
// with the kit's result dictionary (platform::WalletResult) as the object. Any program can open
// the scheme, so a result is taken only as the answer of the payment that waits for it
// (platform::WalletPaymentWait: its own order, once); a return without a result, with nothing
// waiting or for another order is logged and dropped. Only the result's "resultStatus" is logged.
// Answers whether the address was the wallet's return (scheme "kuvkuv-alipay", host "safepay"),
// taken or not; any other address is left alone. The application delegate calls it for every
// incoming URL. Main thread only.
bool handleWalletReturnURL(const std::string& url);
