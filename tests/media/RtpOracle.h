#pragma once

#include <string>
#include <vector>

namespace mediatest {

// Datagrams written by the independent Python encoder (tests/media/rtp_oracle.py), one per
// JSON description, as raw bytes.
std::vector<std::string> OracleDatagrams(const std::vector<std::string>& descriptions);
std::string OracleDatagram(const std::string& description);

}  // namespace mediatest
