/* A C program that uses the installed header and library: it calls the connection and lock
 * calls that need no database and prints one line when every answer is the documented one. */
#include <rbac.h>
#include <stdio.h>

int main(void) {
  if (rbac_check_init(4) != RBAC_OK || rbac_check_init(5) != RBAC_EINVAL) {
    fprintf(stderr, "consumer: rbac_check_init answered wrongly\n");
    return 1;
  }
  if (rbac_init(0) != RBAC_OK || rbac_init(9) != RBAC_EINVAL) {
    fprintf(stderr, "consumer: rbac_init answered wrongly\n");
    return 1;
  }
  rbac_db_unlock(-1); /* a negative descriptor is ignored */
  printf("consumer: ok\n");
  return 0;
}
