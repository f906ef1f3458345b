#include "signalling/RequestCasAddrItem.h"

#include "platform/RunLoop.h"

// The run loop's clock, so that time-outs follow the virtual clock in tests.
void RequestCasAddrItem::setBeginRequestDateWithNowDate() { beginRequestDate = platform::RunLoop::main().now(); }
