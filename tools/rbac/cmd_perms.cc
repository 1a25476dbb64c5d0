// rbac perms: what one role may do, or what every role may do on one class, as the library lists it.
#include "tool.h"

namespace rbac_tool {
namespace {

// A class-level row has the empty property.
std::string property_text(const Cell &property) {
  if (!property) return "NULL";
  return property->empty() ? "(class)" : printable(*property);
}

int run_perms(const Args &args, Io &io) {
  const std::string *role = args.value("role");
  const std::string *cls = args.value("class");
  if ((role == nullptr) == (cls == nullptr)) {
    std::fprintf(io.err, "rbac perms: give one of --role and --class\nTry 'rbac perms --help'.\n");
    return kExitError;
  }
  Listing listing = role ? list_role_perms(*role) : list_class_perms(*cls);
  // The class query may fail after its built-in records are out; they are shown, and the failure
  // still decides the exit status.
  if (listing.result != 0 && listing.records.empty())
    return listing_failed("perms", listing.result, listing.printed, io);

  if (args.json()) {
    JsonWriter json(io.out);
    json.begin_object();
    json.key(role ? "role" : "class").string(role ? *role : *cls);
    json.key("result").number(listing.result);
    json.key("result_name").string(result_name(listing.result));
    json.key("complete").boolean(listing.result == 0);
    json.key("permissions").begin_array();
    for (const ListedRecord &r : listing.records) {
      json.begin_object();
      json.key("class").string_or_null(r.class_name);
      json.key("property").string_or_null(r.property);
      json.key("role").string_or_null(r.role);
      json.key("mode").number(r.mode);
      json.key("access").string(mode_letters(r.mode));
      json.end_object();
    }
    json.end_array();
    json.key("count").number(static_cast<int64_t>(listing.records.size()));
    json.end_object();
    json.finish();
  } else if (role) {
    TextTable table({"CLASS", "PROPERTY", "ACCESS"});
    for (const ListedRecord &r : listing.records)
      table.add({printable(r.class_name.value_or("NULL")), property_text(r.property), mode_letters(r.mode)});
    table.print(io.out);
  } else {
    TextTable table({"ROLE", "PROPERTY", "ACCESS"});
    for (const ListedRecord &r : listing.records)
      table.add({printable(r.role.value_or("NULL")), property_text(r.property), mode_letters(r.mode)});
    table.print(io.out);
  }
  if (listing.result != 0) {
    listing_failed("perms", listing.result, listing.printed, io);
    std::fprintf(io.err, "rbac perms: only the built-in roles' records above were listed\n");
    return kExitError;
  }
  return kExitYes;
}

const Registration kPerms({
    "perms",
    "",
    "list what a role may do, or what every role may do on a class",
    "With --role ROLE, lists what ROLE may do (rbac_perms_role_query): every row of\n"
    "its permission column, as class, property and access.  A role whose group id is\n"
    "above 700 is a user-defined role, read from the dynamic database's udrole table;\n"
    "any other role is read from the static database's mof column of that name.\n"
    "\n"
    "With --class CLASS, lists what every role may do on CLASS (rbac_perms_class_query):\n"
    "the built-in roles' cells of its mof rows, then the user-defined roles' cells of\n"
    "its udrole rows (cells \"I\", no entry of the role's own, are left out).\n"
    "\n"
    "A class-level row (empty property) shows as (class).  The caller's own role plays\n"
    "no part, and no platform setting changes these listings: --role names the role to\n"
    "list (this subcommand takes no simulator settings).",
    {
        {"role", "ROLE", "list what this role may do"},
        {"class", "CLASS", "list what every role may do on this class"},
    },
    kPrintsData,
    0,
    0,
    "0 listed, 2 the listing failed (the records listed before the failure are shown).",
    run_perms,
});

}  // namespace
}  // namespace rbac_tool
