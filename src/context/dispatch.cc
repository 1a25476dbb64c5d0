// Context-type dispatch: the virtual-fabric rules on a switch that runs virtual fabrics, the
// admin-domain rules otherwise; every non-zero result is audited.
#include "context/context.h"

extern "C" {

// The handlers see (and print) the lower-cased name with its path; the event names the command as
// the tool gave it.
RBAC_EXPORT int rbac_context_type_handler(const char *cmd, const char *opt) noexcept {
  trace::call("rbac_context_type_handler", cmd, opt);
  if (authz::rbac_is_remote_domain()) {
    trace::result("rbac_context_type_handler", RBAC_OK, trace::Reason::kRemoteDomain);
    return RBAC_OK;
  }
  db::CString lowered(authz::rbac_str_tolower(cmd));
  if (cmd != nullptr && !lowered) {
    trace::result("rbac_context_type_handler", RBAC_ENOCONN, trace::Reason::kNoConnection);
    return RBAC_ENOCONN;
  }
  context::Ruling v = platform::vf_enabled() != 0 ? context::vf_ruling(lowered.get(), opt)
                                                   : context::ad_ruling(lowered.get(), opt);
  context::print(v, lowered.get(), opt);
  lowered.reset();
  int rc = v.decision.code;
  if (rc != RBAC_OK) audit::refusal("rbac_context_type_handler", __LINE__, cmd != nullptr ? cmd : "");
  trace::result("rbac_context_type_handler", rc, v.decision.reason);
  return rc;
}

}  // extern "C"
