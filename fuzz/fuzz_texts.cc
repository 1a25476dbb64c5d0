// The pure text helpers under every decision: name-list decoders, access cells, the identifier
// check, the lower-case copy and the base name.
#include <cstdlib>
#include <cstring>
#include <string>

#include "authz/authz.h"
#include "fuzz_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> t = rbac_fuzz::split(data, size, 2);
  const char *a = t[0].c_str(), *b = t[1].c_str();
  schema::ad_code(a);
  schema::vf_code(a);
  schema::context_code(a);
  schema::cell_mode(a);
  bool grants = schema::cell_grants(a, b);
  if (grants && std::strstr(a, b) == nullptr) std::abort();
  if (schema::is_plain_identifier(a) && std::strpbrk(a, "'\" ;-()") != nullptr) std::abort();
  if (char *lower = authz::rbac_str_tolower(a)) {
    authz::base_name(lower);
    std::free(lower);
  }
  return 0;
}
