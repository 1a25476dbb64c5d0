// The group file read directly gives the C library's answers for the same file.  Three judges:
//   - glibc's own group parser and line reader (fgetgrent_r, the code its files service runs for
//     each line), walked the way the files service walks it, at any buffer size, so that the
//     buffer's limit is checked at its exact edge;
//   - glibc's files service itself (getgrnam_r, getgrgid_r) in a mount namespace where the
//     generated file is /etc/group (tests/authz/group_probe.cc; needs the right to mount);
//   - nss_wrapper, which this binary's C library lookups go to, for files it can read (it
//     refuses a whole file over one comment or blank line).
#include "authz/group_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "authz/authz.h"
#include "fixture.h"

namespace {

using authz::GroupLookup;

constexpr std::size_t kMiB = 1 << 20;

// The largest buffer the library offers getgrnam_r (src/authz/groups.cc).
std::size_t library_buffer() {
  long hint = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : 1024;
  while (size < kMiB) size *= 2;
  return size;
}

// Past times, one per write, so that every version of a file has a time of its own (nss_wrapper
// reloads a file only when its time in seconds moves) and counts as settled for the group cache.
time_t g_file_time = 0;

void write_file(const char *path, const std::string &text) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  if (g_file_time == 0) g_file_time = time(nullptr) - 100000;
  ++g_file_time;
  timespec times[2] = {{g_file_time, 0}, {g_file_time, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0) << path;
}

void set_sources(const char *nsswitch) {
  write_file(db::paths::kNsswitch, nsswitch);
  authz::group_sources_changed();
}

std::string name_answer(GroupLookup g, gid_t gid) {
  return g == GroupLookup::kFound     ? std::to_string(static_cast<int>(gid))
         : g == GroupLookup::kMissing ? "-1"
                                      : "<no memory>";
}
std::string gid_answer(GroupLookup g, char *name) {
  std::string out = g == GroupLookup::kFound ? name : g == GroupLookup::kMissing ? "<none>" : "<no memory>";
  std::free(name);
  return out;
}
// The library's own lookup of `gid` (the group cache, then the direct read or the C library).
std::string library_name_of(gid_t gid) {
  char *name = nullptr;
  GroupLookup g = authz::group_name(gid, &name);
  return gid_answer(g, name);
}

// The questions worth asking of a file: every name and gid its lines seem to hold (leading
// white space and compat marks taken off too), and a few that no line holds.
struct Questions {
  std::vector<std::string> names;
  std::vector<gid_t> gids;
};

Questions questions_of(const std::string &text) {
  std::set<std::string> names = {"", "absent", "+", "plus", "minus", "+plus", "-minus"};
  std::set<gid_t> gids = {0, 1, 2, 5, 7, 9, 12, 1212, 4294967294u, 4294967295u};
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    std::string name = line.substr(0, line.find(':'));
    names.insert(name.substr(0, 200));
    std::size_t lead = name.find_first_not_of(" \t#+-");
    if (lead != std::string::npos) names.insert(name.substr(lead, 200));
    std::size_t c1 = line.find(':');
    std::size_t c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
    if (c2 != std::string::npos)
      gids.insert(static_cast<gid_t>(std::strtoul(line.c_str() + c2 + 1, nullptr, 10)));
  }
  for (auto it = names.begin(); it != names.end();)
    it = it->find('\0') != std::string::npos ? names.erase(it) : std::next(it);
  return {{names.begin(), names.end()}, {gids.begin(), gids.end()}};
}

// glibc's files service over `path`, one question: the first entry that matches (names beginning
// with '+' or '-' never do), glibc's own line reader and parser, and ERANGE from the buffer of
// `size` bytes ending the lookup with no answer, as it does for the library's largest buffer.
template <class Match>
bool glibc_walk(const std::string &path, std::size_t size, Match match) {
  FILE *f = std::fopen(path.c_str(), "re");
  if (f == nullptr) return false;
  std::vector<char> buf(size);
  struct group gr;
  struct group *out = nullptr;
  bool found = false;
  while (!found && fgetgrent_r(f, &gr, buf.data(), buf.size(), &out) == 0)
    found = gr.gr_name[0] != '+' && gr.gr_name[0] != '-' && match(gr);
  std::fclose(f);
  return found;
}

std::string glibc_by_name(const std::string &path, const std::string &name, std::size_t size) {
  gid_t gid = 0;
  bool found = glibc_walk(path, size, [&](const struct group &gr) {
    if (name != gr.gr_name || name[0] == '+' || name[0] == '-') return false;
    gid = gr.gr_gid;
    return true;
  });
  return found ? std::to_string(static_cast<int>(gid)) : "-1";
}

std::string glibc_by_gid(const std::string &path, gid_t gid, std::size_t size) {
  std::string name = "<none>";
  glibc_walk(path, size, [&](const struct group &gr) {
    if (gr.gr_gid != gid) return false;
    name = gr.gr_name;
    return true;
  });
  return name;
}

// The direct read's answers and glibc's parser's for every question, one line each.
void expect_as_glibc_parses(const std::string &path, const std::string &text, std::size_t size) {
  Questions q = questions_of(text);
  for (const std::string &name : q.names) {
    gid_t gid = 0;
    GroupLookup g = authz::group_file::find_by_name(path.c_str(), name.c_str(), size, &gid);
    EXPECT_EQ(name_answer(g, gid), glibc_by_name(path, name, size))
        << "name '" << name << "', buffer " << size;
  }
  for (gid_t gid : q.gids) {
    char *name = nullptr;
    GroupLookup g = authz::group_file::find_by_gid(path.c_str(), gid, size, &name);
    EXPECT_EQ(gid_answer(g, name), glibc_by_gid(path, gid, size)) << "gid " << gid << ", buffer " << size;
  }
}

std::string members(int count, const char *prefix) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + std::string(prefix) + std::to_string(i);
  return out;
}

struct FileCase {
  const char *name;
  std::string text;
};

// Files of the lines that tell one reading of a group file from another.
std::vector<FileCase> odd_files() {
  return {
      {"comments_and_blank_lines", "# c\n\n   \n\t# c2\nadm:x:4:a,b\n#adm:x:9:\n \t \nstaff:x:50:\n"},
      {"leading_white_space", "  adm:x:4:\n\tstaff:x:50:u\n\v\fwheel:x:10:\n"},
      // glibc moves the text left without its terminator: "  ab:x:12" is read as "ab:x:1212".
      {"last_line_with_leading_space_and_no_newline", "a:x:1:\n  ab:x:12"},
      {"last_line_without_newline", "a:x:1:\nb:x:2:m"},
      {"gids_glibc_refuses_or_reads_oddly",
       "neg:x:-1:\nnegzero:x:-0:\nbig:x:4294967296:\nmax:x:4294967295:\nhex:x:0x10:\nsp:x: 9:\n"
       "tab:x:\t12:\nplus:x:+5:\ntrail:x:7z:\nempty:x::\nhuge:x:99999999999999999999999:\nzeros:x:0000007:"
       "\n"},
      {"carriage_returns", "cr:x:10\r\ncrm:x:11:\r\na:x:1:\r\n"},
      {"missing_fields", "justname\nnopw:x\nnogid:x:\nshort:x:7\n::8:\nnopass::9:\n"},
      {"compat_entries", "+:::\n+plus:x:3:\n-minus\n+nis\n+q:x\n+p:x::\nplus:x:4:\nminus:x:5:\n"},
      {"duplicates_first_wins", "dup:x:7:\ndup:x:8:\nother:x:7:\nthird:x:8:\n"},
      {"colons_and_commas_in_members", "m:x:5:a:b,,c, d ,\nn:x:6:::,,\n"},
      {"nul_inside_lines", std::string("nul:x:6\0junk:\nafter:x:7:\nname\0less:x:9:\n", 41)},
      {"nul_after_leading_space", std::string("  ab:x:12\0zz\nc:x:3:\n", 20)},
      {"empty_file", ""},
      {"only_comments", "#a:x:1:\n# b:x:2:\n"},
      {"member_line_over_64_kib", "big:x:700:" + members(20000, "user") + "\nafter:x:701:\n"},
      {"many_short_members", "many:x:9:" + members(100000, "") + "\nlast:x:12:\n"},
      // A line glibc cannot take into the largest buffer ends every lookup there.
      {"line_beyond_the_buffer_before_the_match",
       "pre:x:1:\nhuge:x:2:" + members(200000, "member") + "\npost:x:5:\n"},
      {"comment_beyond_the_buffer", "pre:x:1:\n#" + std::string(kMiB + 10, 'c') + "\npost:x:5:\n"},
      {"white_space_line_beyond_the_buffer", "pre:x:1:\n" + std::string(kMiB + 10, ' ') + "\npost:x:5:\n"},
      {"last_line_beyond_the_buffer_without_newline", "pre:x:1:\npost:x:5:" + std::string(kMiB + 10, 'm')},
      {"long_name_and_long_password",
       std::string(70000, 'n') + ":" + std::string(70000, 'p') + ":12:\nshort:x:13:\n"},
  };
}

// Random files of fragments that glibc reads in different ways (fixed seeds: the same files in
// every run).
std::string random_file(unsigned seed) {
  static const char *const kFragments[] = {
      "g", "grp", "adm", "x", "",  ":", ":", ":",          ":",          "1",  "12", "-1", "+",  "-",
      "#", " ",   "\t",  ",", ",", "u", "0", "4294967295", "4294967296", "\r", "z",  "  ", "99",
  };
  std::mt19937 rng(seed);
  std::string out;
  int lines = 1 + static_cast<int>(rng() % 30);
  for (int i = 0; i < lines; ++i) {
    int parts = static_cast<int>(rng() % 12);
    for (int p = 0; p < parts; ++p) out += kFragments[rng() % (sizeof kFragments / sizeof kFragments[0])];
    if (rng() % 10 == 0)
      out += "grp:x:" + std::to_string(rng() % 20) + ":" + members(static_cast<int>(rng() % 40), "m");
    if (i + 1 < lines || rng() % 2 == 0) out += "\n";
  }
  return out;
}

class GroupFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rbac_test::make_path_dirs();
    set_sources("passwd: files\ngroup: files\n");
  }
  void TearDown() override {
    rbac_test::remove_file(db::paths::kGroupFile);
    rbac_test::remove_file(db::paths::kNsswitch);
    authz::group_sources_changed();
  }
};

TEST_F(GroupFileTest, OddLinesReadAsGlibcReadsThem) {
  for (const FileCase &c : odd_files()) {
    SCOPED_TRACE(c.name);
    write_file(db::paths::kGroupFile, c.text);
    expect_as_glibc_parses(db::paths::kGroupFile, c.text, library_buffer());
  }
}

TEST_F(GroupFileTest, RandomFilesReadAsGlibcReadsThem) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string text = random_file(seed);
    write_file(db::paths::kGroupFile, text);
    expect_as_glibc_parses(db::paths::kGroupFile, text, library_buffer());
  }
}

// At every buffer size around the lines' own, the line that no longer fits (its text, its
// terminator, glibc's marker, the members' pointers) ends the lookup exactly where glibc's does.
TEST_F(GroupFileTest, TheBufferLimitFallsWhereGlibcsDoes) {
  const std::string text = "a:x:1:\n  lead:x:2:m1,m2,m3\nmany:x:3:" + members(9, "m") + "\n#" +
                           std::string(40, 'c') + "\nwide:x:4:" + std::string(50, 'w') +
                           "\nnone:x:5:\n   tail:x:6:a,b";
  write_file(db::paths::kGroupFile, text);
  for (std::size_t size = 1; size <= 160; ++size) expect_as_glibc_parses(db::paths::kGroupFile, text, size);
}

// A buffer known to reach some size, with its exact size asked of a function: the answers are
// the exact size's, and the function is asked once, and only when a line read before the answer
// does not fit the known size.
std::size_t g_exact_size = 0;
int g_size_asked = 0;
std::size_t exact_size() {
  ++g_size_asked;
  return g_exact_size;
}

TEST_F(GroupFileTest, TheExactBufferSizeIsAskedOnlyForALineTheKnownSizeCannotHold) {
  const std::string text = "a:x:1:\nwide:x:4:" + std::string(50, 'w') + "\nlast:x:5:m1,m2\n";
  write_file(db::paths::kGroupFile, text);
  struct Case {
    const char *name;
    std::size_t known, exact;
    int asked;
  };
  const Case cases[] = {
      {"a", 32, 200, 0},     // found before the wide line
      {"last", 32, 200, 1},  // past the wide line, which only the exact size holds
      {"last", 200, 200, 0},
      {"none", 32, 200, 1},
      {"none", 32, 32, 1},  // the exact size holds no more: the lookup ends at the wide line
  };
  for (const Case &c : cases) {
    g_exact_size = c.exact;
    g_size_asked = 0;
    gid_t lazy_gid = 0, exact_gid = 0;
    GroupLookup lazy = authz::group_file::find_by_name(
        db::paths::kGroupFile, c.name, authz::group_file::BufferSize(c.known, exact_size), &lazy_gid);
    EXPECT_EQ(g_size_asked, c.asked) << c.name << ", known " << c.known << ", exact " << c.exact;
    GroupLookup exact = authz::group_file::find_by_name(db::paths::kGroupFile, c.name, c.exact, &exact_gid);
    EXPECT_EQ(name_answer(lazy, lazy_gid), name_answer(exact, exact_gid)) << c.name << ", known " << c.known;
  }
  // The case the lazy size is for: the known size alone ends the lookup at the wide line.
  gid_t gid = 0;
  EXPECT_EQ(authz::group_file::find_by_name(db::paths::kGroupFile, "last", std::size_t{32}, &gid),
            GroupLookup::kMissing);
  g_exact_size = 200;
  char *name = nullptr;
  EXPECT_EQ(authz::group_file::find_by_gid(db::paths::kGroupFile, 5,
                                           authz::group_file::BufferSize(32, exact_size), &name),
            GroupLookup::kFound);
  EXPECT_STREQ(name, "last");
  std::free(name);
}

TEST_F(GroupFileTest, AFileThatCannotBeReadHasNoGroups) {
  gid_t gid = 0;
  char *name = nullptr;
  std::string missing = std::string(db::paths::kGroupFile) + ".absent";
  EXPECT_EQ(authz::group_file::find_by_name(missing.c_str(), "adm", library_buffer(), &gid),
            GroupLookup::kMissing);
  EXPECT_EQ(authz::group_file::find_by_gid(missing.c_str(), 4, library_buffer(), &name),
            GroupLookup::kMissing);
  EXPECT_EQ(name, nullptr);
}

// The library's lookups (direct read: nsswitch.conf names files alone) against nss_wrapper's
// (this binary's C library lookups; nsswitch.conf naming another source too sends them there),
// on files nss_wrapper can read.
TEST_F(GroupFileTest, WellFormedFilesAnswerAsTheCLibrarysLookups) {
  ASSERT_STREQ(getenv("NSS_WRAPPER_GROUP"), db::paths::kGroupFile)
      << "nss_wrapper reads the file the library reads";
  std::vector<FileCase> files = {
      {"plain", "root:x:0:\nfabadmin:x:600:alice,bob\nudr_first:x:701:\nudr_second:x:702:carol\n"},
      {"duplicates", "dup:x:7:\ndup:x:8:\nother:x:7:\n"},
      {"member_line_over_64_kib", "big:x:700:" + members(20000, "user") + "\nafter:x:701:\n"},
      // Within the buffer: beyond it nss_wrapper refuses that entry alone, where glibc's files
      // service ends the lookup (the namespace test holds the library to glibc there).
      {"many_members", "many:x:9:" + members(50000, "u") + "\nlast:x:12:\n"},
  };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    std::string text;
    for (int i = 0, n = 1 + static_cast<int>(rng() % 50); i < n; ++i)
      text += "grp" + std::to_string(rng() % 40) + ":x:" + std::to_string(rng() % 60) + ":" +
              members(static_cast<int>(rng() % 30), "m") + "\n";
    files.push_back({"generated", text});
  }
  for (const FileCase &c : files) {
    SCOPED_TRACE(c.name);
    write_file(db::paths::kGroupFile, c.text);
    Questions q = questions_of(c.text);
    std::vector<std::string> direct, c_library;
    for (bool files_only : {true, false}) {
      set_sources(files_only ? "group: files\n" : "group: files nis\n");
      std::vector<std::string> &out = files_only ? direct : c_library;
      for (const std::string &name : q.names)
        if (!name.empty()) out.push_back(name + " -> " + std::to_string(authz::rbac_role_gid(name.c_str())));
      for (gid_t gid : q.gids) out.push_back(std::to_string(gid) + " -> " + library_name_of(gid));
    }
    EXPECT_EQ(direct, c_library);
  }
}

// The library's lookups against glibc's files service itself, asked by the probe in a mount
// namespace of its own.  Returns the probe's lines, or sets *skip when mounting is not allowed.
std::vector<std::string> ask_glibc(const std::string &group_path, const Questions &q, bool *skip) {
  std::string nss = std::string(db::paths::kNsswitch) + ".probe";
  write_file(nss.c_str(), "passwd: files\ngroup: files\n");
  std::vector<std::string> args = {AUTHZ_GROUP_PROBE, group_path, nss};
  for (const std::string &n : q.names) args.push_back("n:" + n);
  for (gid_t g : q.gids) args.push_back("g:" + std::to_string(g));
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {"<no pipe>"};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    char *no_env[] = {nullptr};  // no preloaded wrapper: the C library's own files service
    execve(argv[0], argv.data(), no_env);
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  rbac_test::remove_file(nss);
  *skip = WIFEXITED(status) && WEXITSTATUS(status) == 77;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {"<probe failed>"};
  std::vector<std::string> lines;
  for (std::size_t pos = 0, end; (end = out.find('\n', pos)) != std::string::npos; pos = end + 1)
    lines.push_back(out.substr(pos, end - pos));
  return lines;
}

TEST_F(GroupFileTest, AnswersAsGlibcsFilesServiceForTheSameFile) {
  std::vector<FileCase> files = odd_files();
  for (unsigned seed = 1; seed <= 40; ++seed) files.push_back({"random", random_file(seed)});
  for (const FileCase &c : files) {
    SCOPED_TRACE(c.name);
    write_file(db::paths::kGroupFile, c.text);
    Questions q = questions_of(c.text);
    // The probe cannot pass an empty name apart from none at all; getgrnam_r("") is asked of
    // the direct read by the parser comparison.
    std::erase(q.names, std::string());
    bool skip = false;
    std::vector<std::string> glibc = ask_glibc(db::paths::kGroupFile, q, &skip);
    if (skip) GTEST_SKIP() << "no private mount namespace here: glibc's files service not asked";
    std::vector<std::string> library;
    for (const std::string &name : q.names) {
      int gid = authz::rbac_role_gid(name.c_str());
      library.push_back(gid == authz::kRoleGidNoMemory ? "<no memory>" : std::to_string(gid));
    }
    for (gid_t gid : q.gids) library.push_back(library_name_of(gid));
    EXPECT_EQ(library, glibc);
  }
}

}  // namespace
