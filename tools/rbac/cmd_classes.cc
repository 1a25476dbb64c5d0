// rbac classes: the managed-object classes of the static database, as the library lists them.
#include "tool.h"

namespace rbac_tool {
namespace {

int run_classes(const Args &args, Io &io) {
  Listing listing = list_classes();
  // A failed listing is reported before anything is written to the output, so records gathered up
  // to the failure never pass for a whole list.
  if (listing.result != 0) return listing_failed(listing.result, listing.printed, io);
  if (args.json()) {
    Json classes = Json::array();
    // A row whose class name is NULL is kept, and counted, in both forms: json_cell is handed the
    // optional itself, while the table below spells it as the text NULL.
    for (const ListedRecord &r : listing.records)
      classes.push_back(
          {{"class", json_cell(r.class_name)}, {"root_mode", r.mode}, {"root_access", mode_letters(r.mode)}});
    print_json(io.out, {{"classes", classes}, {"count", listing.records.size()}});
    return kExitYes;
  }
  TextTable table({"CLASS", "ROOT"});
  for (const ListedRecord &r : listing.records)
    table.add({printable(r.class_name.value_or("NULL")), mode_letters(r.mode)});
  table.print(io.out);
  return kExitYes;
}

// Both operand limits are 0, so run_classes has no operands to look at and reads only the JSON
// switch from args.
const Registration kClasses({
    "classes",
    "",
    "list the managed-object classes",
    "Lists the managed-object classes as the library does (rbac_class_retrieve): one\n"
    "line per class-level row of the mof table (empty Property), in table order, with\n"
    "the root role's access to it.",
    {},
    kPrintsData | kReadsDatabases,
    0,
    0,
    "0 listed, 2 the listing failed.",
    run_classes,
});

}  // namespace
}  // namespace rbac_tool
