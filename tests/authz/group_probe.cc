// The C library's own answers for a group file: in a mount namespace of its own, this program
// mounts the given group file over /etc/group and an nsswitch.conf naming files alone over
// /etc/nsswitch.conf, then asks getgrnam_r and getgrgid_r, with the buffer the library offers
// them (from _SC_GETGR_R_SIZE_MAX, doubled on ERANGE up to 1 MiB).  Run with no preloaded
// wrappers, so that glibc's files service answers.
//   group_probe <group file> <nsswitch.conf> n:<name>|g:<gid>...
// One line per question: the gid (or -1) for n:, the name (or <none>) for g:, <no memory>.
// Exit 77 when the namespace or the mounts are not permitted (the test is then skipped).
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBufferMax = 1 << 20;

// The library's buffer policy around one reentrant lookup (src/authz/groups.cc).
template <class Lookup>
std::string ask(Lookup lookup, bool by_name) {
  long hint = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : 1024;
  for (;;) {
    char *buf = static_cast<char *>(std::malloc(size));
    if (buf == nullptr) return "<no memory>";
    struct group gr;
    struct group *found = nullptr;
    errno = 0;
    int rc = lookup(&gr, buf, size, &found);
    bool too_small = rc == ERANGE || (rc != 0 && errno == ERANGE);
    std::string out = by_name ? "-1" : "<none>";
    if (rc == ENOMEM) out = "<no memory>";
    if (rc == 0 && found != nullptr)
      out = by_name ? std::to_string(static_cast<int>(found->gr_gid)) : std::string(found->gr_name);
    std::free(buf);
    if (!too_small || size >= kBufferMax) return out;
    size *= 2;
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(argv[1], "/etc/group", nullptr, MS_BIND, nullptr) != 0 ||
      mount(argv[2], "/etc/nsswitch.conf", nullptr, MS_BIND, nullptr) != 0) {
    std::fprintf(stderr, "group_probe: no private mounts: %s\n", std::strerror(errno));
    return 77;
  }
  for (int i = 3; i < argc; ++i) {
    const char *q = argv[i] + 2;
    std::string answer;
    if (std::strncmp(argv[i], "n:", 2) == 0) {
      answer = ask([q](struct group *gr, char *buf, std::size_t size,
                       struct group **found) { return getgrnam_r(q, gr, buf, size, found); },
                   true);
    } else {
      auto gid = static_cast<gid_t>(std::strtoul(q, nullptr, 10));
      answer = ask([gid](struct group *gr, char *buf, std::size_t size,
                         struct group **found) { return getgrgid_r(gid, gr, buf, size, found); },
                   false);
    }
    std::printf("%s\n", answer.c_str());
  }
  return 0;
}
