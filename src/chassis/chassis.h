// Re-execution in chassis context offers nothing to the other subsystems: its two operations are
// exported (include/rbac.h).  This header names its internal pieces for tests.
#ifndef RBAC_CHASSIS_CHASSIS_H
#define RBAC_CHASSIS_CHASSIS_H

namespace chassis {

// A number read as strtol reads it in base 10: leading blanks and a sign accepted, reading stops
// at the first non-digit, text without digits reads as 0.
long read_number(const char *text);

}  // namespace chassis

#endif  // RBAC_CHASSIS_CHASSIS_H
