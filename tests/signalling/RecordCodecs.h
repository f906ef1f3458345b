#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// The room-protocol records seen from the tests: each unpacks a body, reports its
// interpreted fields by the names the Python codec uses, and packs itself again.
namespace recordtest {

using Fields = std::map<std::string, std::string>;

struct RecordCodec {
  std::string name;
  // Unpacks `body` into a fresh record; fills `fields` and `repacked` from it
  // whatever the result, and returns the result of UnPack.
  std::function<bool(const std::string& body, Fields& fields, std::string& repacked)> run;
  // Only whether `body` unpacks: for the many cut bodies whose fields nobody reads.
  std::function<bool(const std::string& body)> unpacks;
};

const std::vector<RecordCodec>& allRecordCodecs();
const RecordCodec* findRecordCodec(const std::string& name);

}  // namespace recordtest
