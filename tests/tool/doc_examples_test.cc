// The documentation's examples run as they are written: every command of README.md,
// tools/rbac/README.md and doc/man/rbac.1 that starts with the development launcher
// (build/dev/rbac-sample) is run, and what the documents show of its output must be what it
// prints.
//
// Shown output: the lines after the command, up to the next command, a "== " title or the end of
// the block.  They must appear in this order and next to each other; a line "..." (or "\&..." in
// the manual) stands for any number of lines; without a "..." first the output must start with the
// first line shown, without one last it must end with the last.  A line "(exit status N: ...)" (the
// tour's) gives the exit status; otherwise it must be 0 or 1.  Commands written inline in the text
// (`rbac-sample ...`) must run without a usage error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kLauncher = "build/dev/rbac-sample";

struct Example {
  std::string file;
  int line = 0;
  std::string command;             // as written, after "$ "
  std::vector<std::string> shown;  // the output shown
  int status = -1;                 // -1: 0 or 1
  bool inline_only = false;        // written in the text: no output shown
};

std::vector<std::string> lines_of(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The manual's escapes: \- a dash, \& nothing, \e a backslash, \(dq a double quote.
std::string unescape_roff(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == '-')
      out += '-';
    else if (c == 'e')
      out += '\\';
    else if (c == '&')
      continue;
    else if (c == '(' && text.compare(i + 1, 2, "dq") == 0) {
      out += '"';
      i += 2;
    } else {
      out += '\\';
      out += c;
    }
  }
  return out;
}

// Blocks: ``` fences in Markdown, .EX/.EE in the manual.
std::vector<Example> examples_of(const std::string &root, const std::string &name) {
  std::vector<std::string> lines = lines_of(root + "/" + name);
  bool roff = name.size() > 2 && name.substr(name.size() - 2) == ".1";
  std::vector<Example> found;
  bool in_block = false;
  Example *open = nullptr;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = roff ? unescape_roff(lines[n]) : lines[n];
    bool fence = roff ? (lines[n] == ".EX" || lines[n] == ".EE") : line.compare(0, 3, "```") == 0;
    if (fence) {
      in_block = roff ? lines[n] == ".EX" : !in_block;
      open = nullptr;
      continue;
    }
    if (open != nullptr && line.empty()) {
      open->shown.push_back(line);  // kept only when shown output follows
      continue;
    }
    if (!in_block) {
      // Inline commands: `rbac-sample ...`.
      for (std::size_t at = line.find("`rbac-sample "); at != std::string::npos;
           at = line.find("`rbac-sample ", at + 1)) {
        std::size_t end = line.find('`', at + 1);
        if (end == std::string::npos) break;
        Example e;
        e.file = name;
        e.line = static_cast<int>(n + 1);
        e.command = "build/dev/" + line.substr(at + 1, end - at - 1);
        e.inline_only = true;
        found.push_back(e);
      }
      continue;
    }
    if (line.compare(0, 2 + kLauncher.size(), "$ " + kLauncher) == 0) {
      Example e;
      e.file = name;
      e.line = static_cast<int>(n + 1);
      e.command = line.substr(2);
      found.push_back(e);
      open = &found.back();
    } else if (line.compare(0, 2, "$ ") == 0 || line.compare(0, 3, "== ") == 0) {
      open = nullptr;
    } else if (open != nullptr) {
      while (!open->shown.empty() && open->shown.back().empty() && line.compare(0, 13, "(exit status ") == 0)
        open->shown.pop_back();
      int status;
      char colon;
      if (std::sscanf(line.c_str(), "(exit status %d%c", &status, &colon) == 2)
        open->status = status;
      else
        open->shown.push_back(line);
    }
  }
  // A blank line ends what an example shows.
  for (Example &e : found)
    while (!e.shown.empty() && e.shown.back().empty()) e.shown.pop_back();
  return found;
}

struct Ran {
  int status;
  std::vector<std::string> out;
};

// Runs the command with sh from the source tree, the launcher's path replaced by this build's.
Ran run(const std::string &root, const std::string &build, const std::string &command) {
  std::string cmd = command;
  for (std::size_t at = cmd.find("build/dev/"); at != std::string::npos;
       at = cmd.find("build/dev/", at + build.size() + 1))
    cmd.replace(at, 10, build + "/");
  std::string shell = "cd '" + root + "' && " + cmd + " 2>/dev/null";
  Ran r{};
  std::FILE *p = popen(shell.c_str(), "r");
  if (p == nullptr) return {-1, {}};
  std::string text;
  char buf[4096];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
  int wait = pclose(p);
  r.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // CSV's line ends; no document shows them
    r.out.push_back(line);
  }
  return r;
}

// Whether `shown` (with its "..." gaps) is what `out` holds.
bool matches(const std::vector<std::string> &shown, const std::vector<std::string> &out, std::string *why) {
  // Pieces of consecutive lines between the gaps.
  std::vector<std::vector<std::string>> pieces(1);
  bool gap_first = !shown.empty() && shown.front() == "...";
  for (const std::string &s : shown) {
    if (s == "...") {
      if (!pieces.back().empty()) pieces.emplace_back();
    } else {
      pieces.back().push_back(s);
    }
  }
  bool gap_last = !shown.empty() && shown.back() == "...";
  if (pieces.back().empty()) pieces.pop_back();
  std::size_t at = 0;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::vector<std::string> &piece = pieces[p];
    bool anchored = p == 0 && !gap_first;
    std::size_t start = at;
    bool found = false;
    for (; start + piece.size() <= out.size(); ++start) {
      if (std::equal(piece.begin(), piece.end(), out.begin() + static_cast<long>(start))) {
        found = true;
        break;
      }
      if (anchored) break;
    }
    if (!found) {
      *why = "the lines from \"" + piece.front() + "\" on are not printed there";
      return false;
    }
    at = start + piece.size();
  }
  if (!gap_last && !pieces.empty() && at != out.size()) {
    *why = "more is printed after \"" + pieces.back().back() + "\": \"" + out[at] + "\"";
    return false;
  }
  return true;
}

TEST(DocExamples, RunAsWritten) {
  const std::string root = RBAC_SOURCE_DIR, build = RBAC_BUILD_DIR;
  for (const char *doc : {"README.md", "tools/rbac/README.md", "doc/man/rbac.1"}) {
    std::vector<Example> examples = examples_of(root, doc);
    EXPECT_FALSE(examples.empty()) << doc << " shows no example of the launcher";
    for (const Example &e : examples) {
      SCOPED_TRACE(e.file + ":" + std::to_string(e.line) + ": " + e.command);
      Ran r = run(root, build, e.command);
      if (e.status >= 0)
        EXPECT_EQ(r.status, e.status);
      else
        EXPECT_TRUE(r.status == 0 || r.status == 1) << "exit status " << r.status;
      if (e.inline_only) continue;
      std::string why;
      std::string printed;
      for (const std::string &l : r.out) printed += "\n  | " + l;
      EXPECT_TRUE(matches(e.shown, r.out, &why)) << why << "; it printed:" << printed;
    }
  }
}

}  // namespace
