// The SNMP subsystem offers nothing to the others: its operations are exported (include/rbac.h).
// This header names its internal pieces for tests.
#ifndef RBAC_SNMP_SNMP_H
#define RBAC_SNMP_SNMP_H

#include "trace/trace.h"

namespace snmp {

// The class and property of one object (the family, the nominator as its decimal text); the rbac
// tool's lint inspects its plan.
inline constexpr char kObjectLookup[] =
    "SELECT MOF_Class,MOF_Property FROM snmp WHERE Family=? AND Nominator IN (?, '') "
    "ORDER BY Nominator LIMIT 1;";

// The agent's flags (chassis context, chassis objects let through) are set by exactly this value.
inline constexpr int kChassisFlag = 1;

// The context handler's decision table: whether an object of context rule `code` may be served
// (the commands' execution-context rule, context::context_rule).  `in_chassis` is the agent's
// chassis flag, `chassis_objects` its flag that lets CHASSIS_CONTEXT objects through outside
// chassis context; outside chassis context the fabric is already known to be live.
int context_decision(int code, bool in_chassis, bool chassis_objects);
// rbac_snmp_context_handler's whole decision: the object's rule, the fabric, then the table.
trace::Decision context_handler_decision(const char *family, unsigned nominator, bool in_chassis,
                                         bool chassis_objects);

}  // namespace snmp

#endif  // RBAC_SNMP_SNMP_H
