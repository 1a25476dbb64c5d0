// rbac perms: what one role may do, or what every role may do on one class, as the library lists it.
#include <strings.h>

#include <algorithm>

#include "tool.h"

namespace rbac_tool {
namespace {

// A class-level row has the empty property.
std::string property_text(const Cell &property) {
  if (!property) return "NULL";
  return property->empty() ? "(class)" : printable(*property);
}

// Names what --role or --class names when the databases hold no such role or class.  perms
// --role takes a mof column's name (letter case aside, as the library's statement matches it) or a
// user-defined role's group name.
void warn_unknown(const std::string *role, const std::string *cls, Io &io) {
  if (role != nullptr) {
    RoleListing listing = list_every_role();
    if (listing.result != 0 || role->empty()) return;
    std::vector<std::string> names;
    for (const CallerRole &r : listing.roles) {
      std::string column = r.column.substr(r.column.find('.') + 1);
      if (r.name == *role || (r.kind == "built-in" && strcasecmp(column.c_str(), role->c_str()) == 0)) return;
      names.push_back(r.name);
    }
    warn(io, unknown_name("role", *role, names));
    return;
  }
  std::optional<std::vector<std::string>> classes = known_classes();
  if (classes && !cls->empty() && std::find(classes->begin(), classes->end(), *cls) == classes->end())
    warn(io, unknown_name("class", *cls, *classes));
}

int run_perms(const Args &args, Io &io) {
  const std::string *role = args.value("role");
  const std::string *cls = args.value("class");
  if ((role == nullptr) == (cls == nullptr)) return usage_error(io, "give one of --role and --class");
  warn_unknown(role, cls, io);
  Listing listing = role ? list_role_perms(*role) : list_class_perms(*cls);
  // The class query may fail after its built-in records are out; they are shown, and the failure
  // still decides the exit status.
  if (listing.result != 0 && listing.records.empty())
    return listing_failed(listing.result, listing.printed, io);

  if (args.json()) {
    Json permissions = Json::array();
    for (const ListedRecord &r : listing.records)
      permissions.push_back({{"class", json_cell(r.class_name)},
                             {"property", json_cell(r.property)},
                             {"role", json_cell(r.role)},
                             {"mode", r.mode},
                             {"access", mode_letters(r.mode)}});
    print_json(io.out, {{role ? "role" : "class", role ? *role : *cls},
                        {"result", listing.result},
                        {"result_name", result_name(listing.result)},
                        {"complete", listing.result == 0},
                        {"permissions", permissions},
                        {"count", listing.records.size()}});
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
    Io text_only = io;  // the document above already tells the failure
    text_only.json = false;
    listing_failed(listing.result, listing.printed, text_only);
    warn(io, "only the built-in roles' records above were listed");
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
    kPrintsData | kReadsDatabases,
    0,
    0,
    "0 listed, 2 the listing failed (the records listed before the failure are shown).",
    run_perms,
});

}  // namespace
}  // namespace rbac_tool
