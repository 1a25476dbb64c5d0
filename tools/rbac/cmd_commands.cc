// rbac commands: the help listing of the switch's shell, filtered by the caller's role.
#include "tool.h"

namespace rbac_tool {
namespace {

// A command as the listing shows it: with the option of the row handed back, when it has one (a
// user-defined role is handed each command once per class and property of its rows).
std::string entry_text(const HelpEntry &e) {
  std::string text = printable(e.command.value_or(""));
  if (e.option && !e.option->empty()) text += " " + printable(*e.option);
  return text;
}

int run_commands(const Args &args, Io &io) {
  unsigned area = 0;
  std::string error;
  if (!area_from(args, &area, &error)) return usage_error(io, error);
  HelpListing listing = list_help(area);
  // The walk ends as after its last command at a row it cannot read: a database that cannot be
  // read at all would pass for an empty listing.
  // A walk that fails at its first row is named by what is wrong with the database, when that
  // can be told.
  std::optional<std::string> unusable;
  if (!listing.stuck) unusable = static_database_problem();
  bool limited = statement_limit_reached();
  bool failed = listing.result != 0 || listing.stuck || unusable || limited;
  std::string why = limited         ? statement_limit_message()
                    : listing.stuck ? "the walk handed a command back without moving on; stopped there"
                    : unusable    ? *unusable + "; the listing is not complete"
                                  : "the listing failed: " + result_name(listing.result);
  if (args.json()) {
    Json commands = Json::array();
    for (const HelpEntry &e : listing.entries)
      commands.push_back({{"command", json_cell(e.command)},
                          {"option", json_cell(e.option)},
                          {"help", json_cell(e.help)},
                          {"standby_available", json_cell(e.standby)},
                          {"platform_type", json_cell(e.platform)},
                          {"version", json_cell(e.version)},
                          {"analytics_mode_available", json_cell(e.analytics)},
                          {"privileged_mode", json_cell(e.privileged)}});
    Json document = {{"area", area},
                     {"area_name", area == 0 ? Json(nullptr) : Json(names::areas()[area - 1])},
                     {"result", listing.result},
                     {"result_name", result_name(listing.result)},
                     {"complete", !failed},
                     {"commands", commands},
                     {"count", listing.entries.size()}};
    if (failed) document["error"] = why;
    print_json(io.out, document);
  } else {
    std::size_t width = 0;
    for (const HelpEntry &e : listing.entries) width = std::max(width, entry_text(e).size());
    for (const HelpEntry &e : listing.entries)
      std::fprintf(io.out, "%-*s  %s\n", static_cast<int>(width), entry_text(e).c_str(),
                   printable(e.help.value_or("")).c_str());
  }
  Io text_only = io;  // the document above already tells the failure
  text_only.json = false;
  if (listing.stuck) return fail(text_only, why);
  if (listing.result != 0 && unusable) warn(text_only, *unusable);
  if (listing.result != 0) return listing_failed(listing.result, listing.printed, text_only);
  if (unusable || limited) return fail(text_only, why);
  return kExitYes;
}

const Registration kCommands({
    "commands",
    "",
    "list the commands the caller's role may run, as the shell's help does",
    "Lists, one line each with its help text, the commands the caller's role may run,\n"
    "through the help listing's walk (rbac_cli_next_help_get, which hands user-defined\n"
    "roles on to rbac_udrole_get_help): the static database's cli rows in ROWID order,\n"
    "hidden rows left out.  A command is shown once, through its first row the role may\n"
    "use, with the option of that row when it has one; for a user-defined role once per\n"
    "class and property of its rows, as the walk hands it back.  The walk stops at the\n"
    "first ROWID without a row.  A command handed back whose RBAC_Privileged_Mode is\n"
    "\"Y\" raises this process to user id 0, as it does the shell.\n"
    "\n"
    "Functional areas (--area):\n" +
        area_list(80),
    {
        {"area", "N|NAME",
         "one functional area, by number or name (letter case aside);\n0, the default, lists all"},
    },
    kPrintsData | kAsksLibrary,
    0,
    0,
    "0 listed, 2 the walk failed or the static database cannot be read (the commands\n"
    "listed before are shown).",
    run_commands,
    Complete::kNothing,
    Complete::kNothing,
});

}  // namespace
}  // namespace rbac_tool
