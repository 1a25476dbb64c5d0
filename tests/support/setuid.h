// Real secure-execution processes for tests: a probe program installed set-user-ID root and run
// under an unprivileged user id, beside a plain copy of it.  uid_wrapper cannot fake this: the
// programs run with a clean environment and the kernel's ids really change.
#ifndef RBAC_TESTS_SUPPORT_SETUID_H
#define RBAC_TESTS_SUPPORT_SETUID_H

#include <map>
#include <string>
#include <vector>

namespace rbac_test {

// A probe's report: its lines "key value", by key.
using Report = std::map<std::string, std::string>;

class SetuidProbe {
 public:
  // Copies `program` twice into a fresh directory that honours set-user-ID bits: once plain,
  // once set-user-ID root.  When that cannot be done here, skip_reason() says why.
  explicit SetuidProbe(const std::string &program);
  ~SetuidProbe();
  SetuidProbe(const SetuidProbe &) = delete;
  SetuidProbe &operator=(const SetuidProbe &) = delete;

  const std::string &skip_reason() const { return why_; }
  // Runs the plain or the set-user-ID copy as user and group 65534 with exactly `env` as its
  // environment and `args` as its arguments; parses its standard output.
  Report run(bool setuid, const std::vector<std::string> &env, const std::vector<std::string> &args) const;

 private:
  std::string why_, dir_, plain_, setuid_;
};

}  // namespace rbac_test

#endif  // RBAC_TESTS_SUPPORT_SETUID_H
