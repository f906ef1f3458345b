/*
 * Asks the main bundle with an empty type and turns no path into "".
 */
#include "dataservice/PackageResources.h"

#include "platform/Bundle.h"

std::string PackageResources::pathForResource(const std::string& name) {
  const auto path = platform::Bundle::mainBundle().pathForResource(name, "");
  return path ? path->string() : std::string();
}
