// rbac roles: the roles a caller can have, built-in and user-defined, named as --role takes them.
#include "tool.h"

namespace rbac_tool {
namespace {

// Keeps an absent id apart from id 0, which a group can have: 0 comes out as the number 0 and no
// value as null.
Json optional_json(const std::optional<long> &v) { return v ? Json(*v) : Json(nullptr); }

// Fetches the listing once and renders it as JSON or as a table. A non-zero result ends the
// command before the roles are rendered, while a dynamic_problem still lets the roles that were
// found be shown and changes the exit status afterwards.
int run_roles(const Args &args, Io &io) {
  RoleListing listing = list_every_role();
  if (listing.result != 0) return listing_failed(listing.result, listing.printed, io);
  if (args.json()) {
    Json roles = Json::array();
    // A role without a gid gets a null group as well, because its name is then a column's and not
    // a group's.
    for (const CallerRole &r : listing.roles)
      roles.push_back({{"role", r.name},
                       {"kind", r.kind},
                       {"column", r.column},
                       {"mode", r.mode ? Json(*r.mode) : Json(nullptr)},
                       {"group", r.gid ? Json(r.name) : Json(nullptr)},
                       {"gid", optional_json(r.gid)}});
    Json document = {
        {"roles", roles}, {"count", listing.roles.size()}, {"complete", !listing.dynamic_problem}};
    print_json(io.out, document);
  } else {
    TextTable table({"ROLE", "KIND", "COLUMN", "GID"});
    for (const CallerRole &r : listing.roles)
      table.add({printable(r.name), r.kind, printable(r.column), r.gid ? std::to_string(*r.gid) : "-"});
    table.print(io.out);
  }
  // Comes after the output in both formats, so the reader gets the partial list as well as the
  // warning and kExitError. In JSON the same state is complete: false.
  if (listing.dynamic_problem) {
    warn(io, "the user-defined roles are not listed: " + *listing.dynamic_problem);
    return kExitError;
  }
  return kExitYes;
}

const Registration kRoles({
    "roles",
    "",
    "list the roles, built-in and user-defined",
    "Lists the roles a caller can have, each named as --role takes it (the name the\n"
    "platform reports, which is a group's name):\n"
    "  built-in      the columns of the static database's mof table after Class and\n"
    "                Property, as the library lists them (rbac_role_retrieve), each named\n"
    "                by the group the library's column lookup matches (letter case aside:\n"
    "                the column Root is the role root);\n"
    "  user-defined  the dynamic database's udrole columns Role<n> whose group has the\n"
    "                id 700 + n.\n"
    "A built-in role whose column no group matches shows its column's name and no GID:\n"
    "no caller can have it.",
    {},
    kPrintsData | kReadsDatabases,
    0,
    0,
    "0 listed, 2 the listing failed or the dynamic database cannot be read (the built-in\n"
    "roles are shown).",
    run_roles,
});

}  // namespace
}  // namespace rbac_tool
