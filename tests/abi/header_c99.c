/* Compiled as C99 with -pedantic -Werror: the public header is plain C, and a C program linked to
 * the shared object can use it. */
#include <rbac.h>
#include <stdio.h>

int main(void) {
  rbac_db_t *rec;
  int fails = 0;
  if (rbac_check_init(0) != RBAC_OK || rbac_check_init((unsigned)-1) != RBAC_EINVAL) fails++;
  if (rbac_init(4) != RBAC_OK || rbac_init(5) != RBAC_EINVAL) fails++;
  rbac_db_unlock(-1);
  rec = rbac_get_db();
  if (rec != NULL && rec->db == NULL) fails++;
  if (rbac_close() != 0) fails++;
  if (RBAC_UDROLE_BASE != 700) fails++;
  printf("%d failures\n", fails);
  return fails != 0;
}
