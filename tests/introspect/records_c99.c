/* Compiled as C99 with -pedantic -Werror and linked to the shared object: the introspection records
 * and calls are usable from plain C as the header declares them. */
#include <rbac.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  int fails = 0;
  char zone[] = "members";
  char *names[1];
  int results[1] = {7};
  rbac_props_t props;
  rbac_val_t vals[2];
  rbac_cli_help_t help;

  names[0] = zone;
  props.nprops = 1;
  props.props = names;
  props.results = results;
  if (rbac_props_init(&props) != RBAC_OK || rbac_props_clean(&props) != RBAC_OK) fails++;
  if (props.props != names || results[0] != 7) fails++;
  if (strcmp(rbac_mode_str(3), "OM") != 0 || rbac_mode_str(4) != NULL) fails++;
  if (rbac_class_check(NULL, &props, 1, NULL) != RBAC_EINVAL) fails++;

  memset(vals, 0, sizeof vals);
  vals[1].mode = 2;
  if (rbac_val_clean(vals, 2) != RBAC_OK || vals[1].mode != 2) fails++;
  if (rbac_val_clean(NULL, 1) != RBAC_EINVAL) fails++;

  memset(&help, 0, sizeof help);
  if (rbac_cli_next_help_get(&help, NULL, 0) != RBAC_EINVAL) fails++;
  if (rbac_udrole_get_help("Role1;", &help, NULL, 0) != RBAC_EINVAL) fails++;
  rbac_cli_free_help(&help);
  rbac_cli_free_help(NULL);
  if (help.table != NULL || help.command_name != NULL) fails++;

  printf("%d failures\n", fails);
  return fails != 0;
}
