/*
 * Pairs a request with a function as one queue operation; running the operation calls the function
 * with that request.
 */
#pragma once

#include <functional>

#include "dataservice/RequestItem.h"
#include "platform/Operation.h"

// One request's turn in the scheduler's queue.
class DataRequestOperation : public platform::Operation {
 public:
  DataRequestOperation(RequestPtr item, std::function<void(const RequestPtr&)> body)
      : requestItem_(std::move(item)), body_(std::move(body)) {}
  const RequestPtr& requestItem() const { return requestItem_; }

 protected:
  // body_ must hold a function, since calling an empty std::function throws.
  void main() override { body_(requestItem_); }

 private:
  RequestPtr requestItem_;
  std::function<void(const RequestPtr&)> body_;
};
