// The switch platform's calls that the library makes, and nothing else.  On the switch these come
// from the platform's own libraries; in development builds from the simulated platform (sim/).
// All take and return 32-bit integers unless stated.
#ifndef RBAC_PLATFORM_PLATFORM_H
#define RBAC_PLATFORM_PLATFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Switch services ---- */

int getMySwitch(void);             /* this process's switch instance; 0 is the default switch */
int ls_mgr_get_bs(void);           /* the base switch's instance number */
int scf_get_vf(void);              /* non-zero when virtual fabrics are enabled */
int scf_get_fid(int instance);     /* that instance's fabric id; 1..128 is a live virtual fabric */
int geps_ad_code(void);            /* current admin-domain number; above 255 (unsigned) means 0 */
int adIsActivated(uint8_t ad, int how); /* non-zero: the domain is active (the library passes 3) */
int adIsCreated(int ad, int how);  /* 1: the domain still exists (the library passes 2) */
int adFeatureActive(void);         /* non-zero when admin domains are configured */
int ad_is_disallowed(void);        /* non-zero when the domain refuses `Disallowed` operations */

/* One switch instance; only the first field is used, as the argument of fgetNodeName. */
typedef struct kestos_fcsw_instance {
  void *node; /* the instance's node handle */
} kestos_fcsw_instance_t;

/* Switch-instance records indexed by instance number. */
#define KESTOS_MAX_SWITCHES 16
extern kestos_fcsw_instance_t *kestos_fcsw_instances[KESTOS_MAX_SWITCHES];

int fgetNodeName(void *node, uint8_t wwn[8]);       /* fills the node's world wide name */
int ad_get_switch_access_ng(const uint8_t wwn[8]); /* 4: the switch is in the current domain */
char *getRoleFromGId(int gid);     /* malloc'd role name (caller frees), or null */
int ipcExit(void);                 /* before the process image is replaced */
int kestos_exit(void);             /* right after ipcExit */
int sysconHwBoardModel(void);      /* hardware board model; 157 is the analytics platform */

/* ---- Security-account and diagnostics services ---- */

const char *geps_role(void);       /* the logged-in user's role name, or null; owned by the platform */
int secAcctDbLock(int how);        /* handle >= 0, or negative when not taken */
int secAcctDbUnlock(int handle);
int zorv_setuid(int uid);          /* 0 on success */

/* Records a failed internal condition.  `code` holds 0x40 plus the number of extra integers in its
 * top byte and the source line in its low 24 bits; the extra integers follow.  Returns 0 to make
 * the caller take its failure path, non-zero to let it go on. */
int do_assert(const char *cond, const char *file, uint32_t code, ...);

/* Event handle record: eight 32-bit words, passed by value to rasevt_log2. */
typedef struct rasevt_hndl {
  uint32_t word[8];
} rasevt_hndl_t;

int rasevt_gethndl_internal(rasevt_hndl_t *hndl);
int rasevt_log2(const char *file, const char *func, int line, const char *component,
                rasevt_hndl_t hndl, int a, int b, int event_id, ...);

#ifdef __cplusplus
}
#endif

#endif /* RBAC_PLATFORM_PLATFORM_H */
