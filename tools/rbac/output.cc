// Output helpers: quoting for messages, result-code names, JSON and text tables.
#include <algorithm>
#include <cctype>

#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

// The text with control characters escaped; with `quoting`, quotes and backslashes too.
std::string escaped(std::string_view text, bool quoting) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += quoting ? "\\\"" : "\"";
        break;
      case '\\':
        out += quoting ? "\\\\" : "\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

}  // namespace

std::string quote(std::string_view text) { return "\"" + escaped(text, true) + "\""; }

std::string printable(std::string_view text) { return escaped(text, false); }

std::string quote_cell(const std::optional<std::string> &text) { return text ? quote(*text) : "NULL"; }

std::string result_name(int rc) {
  switch (rc) {
    case RBAC_OK:
      return "RBAC_OK";
    case RBAC_EDENIED:
      return "RBAC_EDENIED";
    case RBAC_ENOENT:
      return "RBAC_ENOENT";
    case RBAC_ELOCK:
      return "RBAC_ELOCK";
    case RBAC_EINVAL:
      return "RBAC_EINVAL";
    case RBAC_ENOCONN:
      return "RBAC_ENOCONN";
    case RBAC_EDB:
      return "RBAC_EDB";
    case RBAC_ENOROLE:
      return "RBAC_ENOROLE";
    default:
      break;
  }
  return rc > 0 ? "SQLite code " + std::to_string(rc) : "result " + std::to_string(rc);
}

// ---- JSON ------------------------------------------------------------------------------------
Json json_cell(const std::optional<std::string> &text) { return text ? Json(*text) : Json(nullptr); }

void print_json(std::FILE *out, const Json &document) {
  std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
  std::fprintf(out, "%s\n", text.c_str());
}

// ---- Unknown names -----------------------------------------------------------------------------
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Edits (insertions, deletions, substitutions) that turn a into b.
std::size_t edit_distance(const std::string &a, const std::string &b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> nearest_names(std::string_view name, const std::vector<std::string> &known) {
  std::string wanted = lower(name);
  // A slip is a few edits, fewer for a short name; a name that begins a known one is near too.
  std::size_t limit = wanted.size() < 4 ? 1 : std::min<std::size_t>(3, 1 + wanted.size() / 4);
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string &k : known) {
    std::string candidate = lower(k);
    std::size_t d = edit_distance(wanted, candidate);
    bool begins = wanted.size() >= 3 && candidate.compare(0, wanted.size(), wanted) == 0;
    if (d <= limit || begins) near.emplace_back(begins ? std::min(d, limit) : d, k);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto &[d, k] : near) {
    if (std::find(names.begin(), names.end(), k) != names.end()) continue;
    names.push_back(k);
    if (names.size() == 3) break;
  }
  return names;
}

std::string unknown_name(std::string_view kind, std::string_view name,
                         const std::vector<std::string> &known) {
  std::string text = "unknown " + std::string(kind) + " " + quote(name);
  auto list = [](const std::vector<std::string> &names, const char *last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
      out += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + quote(names[i]);
    return out;
  };
  std::vector<std::string> near = nearest_names(name, known);
  if (!near.empty()) return text + " (did you mean " + list(near, " or ") + "?)";
  // No likely slip: a short list of names is worth showing whole.
  if (!known.empty() && known.size() <= 12) {
    std::string plural = kind.back() == 's' ? std::string(kind) + "es" : std::string(kind) + "s";
    return text + " (the " + plural + " are " + list(known, " and ") + ")";
  }
  return text;
}

// ---- Tables ----------------------------------------------------------------------------------
void TextTable::print(std::FILE *out) const {
  std::vector<std::size_t> widths(headers_.size(), 0);
  auto measure = [&widths](const std::vector<std::string> &row) {
    for (std::size_t i = 0; i < row.size() && i < widths.size(); ++i)
      if (row[i].size() > widths[i]) widths[i] = row[i].size();
  };
  measure(headers_);
  for (const auto &row : rows_) measure(row);
  auto line = [&](const std::vector<std::string> &row) {
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      const std::string cell = i < row.size() ? row[i] : "";
      text += cell;
      if (i + 1 < widths.size()) text += std::string(widths[i] - cell.size() + 2, ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::fprintf(out, "%s\n", text.c_str());
  };
  line(headers_);
  for (const auto &row : rows_) line(row);
}

}  // namespace rbac_tool
