// rbac roles: the built-in roles of the static database, as the library lists them.
#include "tool.h"

namespace rbac_tool {
namespace {

int run_roles(const Args &args, Io &io) {
  Listing listing = list_roles();
  if (listing.result != 0) return listing_failed("roles", listing.result, listing.printed, io);
  Groups groups = Groups::system();
  if (args.json()) {
    JsonWriter json(io.out);
    json.begin_object();
    json.key("roles").begin_array();
    for (const ListedRecord &r : listing.records) {
      std::optional<Group> g = r.role ? groups.by_name_nocase(*r.role) : std::nullopt;
      json.begin_object();
      json.key("role").string_or_null(r.role);
      json.key("mode").number(r.mode);
      json.key("group").string_or_null(g ? Cell(g->name) : Cell());
      json.key("gid");
      if (g)
        json.number(g->gid);
      else
        json.null();
      json.end_object();
    }
    json.end_array();
    json.key("count").number(static_cast<int64_t>(listing.records.size()));
    json.end_object();
    json.finish();
    return kExitYes;
  }
  TextTable table({"ROLE", "GROUP", "GID"});
  for (const ListedRecord &r : listing.records) {
    std::optional<Group> g = r.role ? groups.by_name_nocase(*r.role) : std::nullopt;
    table.add(
        {printable(r.role.value_or("NULL")), g ? printable(g->name) : "-", g ? std::to_string(g->gid) : "-"});
  }
  table.print(io.out);
  return kExitYes;
}

const Registration kRoles({
    "roles",
    "",
    "list the built-in roles",
    "Lists the built-in roles as the library does (rbac_role_retrieve): the columns of\n"
    "the static database's mof table after Class and Property, in table order, with the\n"
    "group that names each role (matched without regard to letter case, as the\n"
    "library's column lookup matches it).  User-defined roles are columns of the\n"
    "dynamic database; 'rbac perms --class' lists them with their access.",
    {},
    kPrintsData | kAsksLibrary,
    0,
    0,
    "0 listed, 2 the listing failed.",
    run_roles,
});

}  // namespace
}  // namespace rbac_tool
