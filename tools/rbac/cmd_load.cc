// rbac load: builds the static and the dynamic database from the text rbac dump writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tool.h"

namespace rbac_tool {
namespace {

bool read_text(const std::string &path, std::string *text, std::string *error) {
  if (std::optional<std::string> problem = not_a_regular_file(path)) {
    *error = *problem;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + quote(path) + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) {
    *error = "cannot read " + quote(path);
    return false;
  }
  *text = all.str();
  return true;
}

int run_load(const Args &args, Io &io) {
  const std::string &source = args.operands()[0];
  const std::string *output = args.value("output");
  if (!output || output->empty()) return usage_error(io, "load needs --output DIR, where the databases go");
  std::string text, error;
  if (!read_text(source, &text, &error)) return fail(io, error);
  Dump dump;
  if (!parse_dump(text, source, &dump, &error)) return fail(io, error);

  std::string dir = *output;
  struct stat st {};
  bool made = false;
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT || ::mkdir(dir.c_str(), 0755) != 0)
      return fail(io, "cannot make the directory " + quote(dir) + ": " + std::strerror(errno));
    made = true;
  } else if (!S_ISDIR(st.st_mode)) {
    return fail(io, quote(dir) + " is not a directory");
  }
  std::string made_dir = dir;
  if (dir.back() != '/') dir += '/';

  // Each database is built whole under a new name of its own beside its place, then renamed onto
  // it: a reader sees the old file or the new one, never part of one, and a symbolic link at the
  // place is replaced, its target untouched.  Nothing is renamed unless both were built.
  struct Built {
    std::string temp, final_path;
  };
  std::vector<Built> built;
  auto remove_temps = [&] {
    for (const Built &b : built) ::unlink(b.temp.c_str());
    if (made) ::rmdir(made_dir.c_str());  // only when nothing else was put there meanwhile
  };
  // A directory in a database's place would refuse its rename after the other one's was made.
  for (const char *file : {"db", "dynamic"}) {
    struct stat there {};
    if (::lstat((dir + file).c_str(), &there) == 0 && S_ISDIR(there.st_mode))
      return fail(io, quote(dir + file) + " is a directory, not a database file");
  }
  for (const DumpDatabase &d : dump.databases) {
    std::string file = d.name == "static" ? "db" : "dynamic";
    Built b{dir + "." + file + "." + std::to_string(getpid()) + ".tmp", dir + file};
    ::unlink(b.temp.c_str());  // a leftover of a process of the same number, never a file of another name
    built.push_back(b);
    int line = 0;
    if (!build_database(b.temp, d, &error, &line)) {
      remove_temps();
      return fail(io, source + ":" + (line ? std::to_string(line) + ":" : std::string()) + " " + error);
    }
  }
  for (std::size_t i = 0; i < built.size(); ++i) {
    if (std::rename(built[i].temp.c_str(), built[i].final_path.c_str()) != 0) {
      std::string why = std::strerror(errno);
      for (std::size_t k = i; k < built.size(); ++k) ::unlink(built[k].temp.c_str());
      return fail(io, "cannot write " + quote(built[i].final_path) + ": " + why);
    }
  }
  return kExitYes;
}

const Registration kLoad({
    "load",
    "TEXT",
    "build the permission databases from the text rbac dump writes",
    "Builds DIR/db (the static database) and DIR/dynamic from TEXT, the form `rbac\n"
    "dump` writes (rbac(1), FORMAT); DIR is made when it does not exist.  The text is\n"
    "data: the only SQL of it that runs is each table's and index's CREATE statement,\n"
    "which must begin CREATE TABLE, CREATE INDEX or CREATE UNIQUE INDEX, must be one\n"
    "statement alone, and runs under an authorizer that refuses everything but making\n"
    "a table or an index (no ATTACH, PRAGMA, trigger, view, virtual table or query).\n"
    "Rows are stored through bound values.  Each file is read back before it is put\n"
    "in place and must hold the text exactly, so `rbac dump` of the result gives the\n"
    "text again.\n"
    "\n"
    "Each database is built under a new name beside its place and renamed onto it only\n"
    "when both were built: a symbolic link at DIR/db or DIR/dynamic is replaced, never\n"
    "written through.",
    {{"output", "DIR", "the directory to write db and dynamic into (required)"}},
    0,
    1,
    1,
    "0 built, 2 the text is malformed or refused, or a file cannot be written.",
    run_load,
    Complete::kFiles,
    Complete::kNothing,
});

}  // namespace
}  // namespace rbac_tool
