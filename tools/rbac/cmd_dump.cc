// rbac dump: the static and the dynamic database as one text, for review in a diff and for
// keeping in version control; rbac load builds the databases back from it.
#include <sys/stat.h>

#include "db/paths.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// The file name dump writes into a directory given as --output.
constexpr const char *kDumpFileName = "permissions.dump";

// Both databases are read and rendered in memory before any output is opened, so a failed read
// leaves standard output and an existing dump file untouched.
int run_dump(const Args &args, Io &io) {
  // Each path falls back to its fixed location on its own, so one database can be overridden while
  // the other stays at the default.
  std::string static_path = args.value("static") ? *args.value("static") : db::paths::fixed_static_db();
  std::string dynamic_path = args.value("dynamic") ? *args.value("dynamic") : db::paths::fixed_dynamic_db();
  Dump dump;
  // Slot 0 is static and slot 1 dynamic; the reads below depend on these positions.
  dump.databases.resize(2);
  dump.databases[0].name = "static";
  dump.databases[1].name = "dynamic";
  std::string error;
  // The || stops at the first failure, so error describes that database and the dynamic one is not
  // read after a static failure.
  if (!read_database(static_path, &dump.databases[0], &error) ||
      !read_database(dynamic_path, &dump.databases[1], &error))
    return fail(io, error);
  std::string text = render_dump(dump);
  const std::string *output = args.value("output");
  if (!output) {
    // The stream may buffer, so a full disk or closed pipe can show up only at the flush; without
    // it a truncated dump could exit as written.
    if (std::fwrite(text.data(), 1, text.size(), io.out) != text.size() || std::fflush(io.out) != 0)
      return fail(io, "cannot write the standard output");
    return kExitYes;
  }
  std::string path = *output;
  struct stat st {};
  // With a directory "out", both "out" and "out/" become "out/permissions.dump". A path that does
  // not exist or is a regular file is used as given. stat follows symbolic links, so a link to a
  // directory counts as one.
  if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    path += (path.back() == '/' ? "" : "/") + std::string(kDumpFileName);
  if (!write_file_atomically(path, text, &error)) return fail(io, error);
  return kExitYes;
}

const Registration kDump({
    "dump",
    "",
    "write both permission databases as one reviewable text",
    "Writes the static and the dynamic database as one line-oriented text (rbac(1),\n"
    "FORMAT): for each database its schema statements and, for each table, its columns\n"
    "and one line per row in ROWID order, every value exactly (NULL, integers, reals,\n"
    "texts with their blanks, zero bytes and invalid UTF-8 escaped, blobs).  The same\n"
    "databases always give the same text, so a change shows as a diff of the rows it\n"
    "touches.  `rbac load` builds the databases back from it.\n"
    "\n"
    "Without --output the text goes to the standard output; with it, to FILE, or to\n"
    "DIR/permissions.dump when DIR is a directory, written whole into a new file and\n"
    "renamed into place (a symbolic link there is replaced, never followed).  A\n"
    "database holding a view, a trigger, a virtual table or SQLite's own tables (such\n"
    "as sqlite_sequence) is refused: the text does not carry them.",
    [] {
      // The lambda runs once, while kDump is initialized, to append to the shared database
      // options; the name "output" must match the key run_dump looks up.
      std::vector<Option> options = database_options();
      options.push_back({"output", "FILE|DIR", "write the text to FILE, or to DIR/permissions.dump"});
      return options;
    }(),
    0,
    0,
    0,
    "0 written, 2 a database cannot be read or holds what the text does not carry, or\n"
    "the output cannot be written.",
    run_dump,
    Complete::kNothing,
    Complete::kNothing,
});

}  // namespace
}  // namespace rbac_tool
