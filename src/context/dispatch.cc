// Context-type dispatch: the virtual-fabric rules on a switch that runs virtual fabrics, the
// admin-domain rules otherwise; every non-zero result is audited.
#include "context/context.h"

extern "C" {

// The handlers see (and print) the lower-cased name with its path; the event names the command as
// the tool gave it.
RBAC_EXPORT int rbac_context_type_handler(const char *cmd, const char *opt) noexcept {
  if (rbac_is_remote_domain()) return RBAC_OK;
  db::CString lowered(rbac_str_tolower(cmd));
  if (cmd != nullptr && !lowered) return RBAC_ENOCONN;
  int rc =
      scf_get_vf() != 0 ? rbac_vf_type_handler(lowered.get(), opt) : rbac_ad_type_handler(lowered.get(), opt);
  lowered.reset();
  if (rc == RBAC_OK) return RBAC_OK;
  audit::refusal("rbac_context_type_handler", __LINE__, cmd != nullptr ? cmd : "");
  return rc;
}

}  // extern "C"
