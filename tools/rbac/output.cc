// Output helpers: quoting for messages, result-code names, JSON and text tables.
#include <cinttypes>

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
namespace {

// Length of the valid UTF-8 sequence at s[0..n), or 0 when it is not one.
std::size_t utf8_length(const unsigned char *s, std::size_t n) {
  unsigned char c = s[0];
  std::size_t len;
  uint32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
    cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((s[i] & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3f);
  }
  // Overlong forms, surrogates and code points beyond U+10FFFF are not valid UTF-8.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
      (cp >= 0xd800 && cp <= 0xdfff))
    return 0;
  return len;
}

void write_json_string(std::FILE *out, std::string_view text) {
  std::string buf = "\"";
  const auto *s = reinterpret_cast<const unsigned char *>(text.data());
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = s[i];
    if (c == '"') {
      buf += "\\\"";
    } else if (c == '\\') {
      buf += "\\\\";
    } else if (c == '\n') {
      buf += "\\n";
    } else if (c == '\t') {
      buf += "\\t";
    } else if (c == '\r') {
      buf += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      buf += esc;
    } else {
      std::size_t len = utf8_length(s + i, n - i);
      if (len == 0) {
        buf += "\\ufffd";
        ++i;
        continue;
      }
      buf.append(reinterpret_cast<const char *>(s + i), len);
      i += len;
      continue;
    }
    ++i;
  }
  buf += '"';
  std::fputs(buf.c_str(), out);
}

}  // namespace

void JsonWriter::newline() {
  std::fputc('\n', out_);
  for (std::size_t i = 0; i < levels_.size(); ++i) std::fputs("  ", out_);
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!levels_.empty()) {
    if (!levels_.back().empty) std::fputc(',', out_);
    levels_.back().empty = false;
    newline();
  }
}

JsonWriter &JsonWriter::begin_object() {
  before_value();
  std::fputc('{', out_);
  levels_.push_back({true, true});
  return *this;
}

void JsonWriter::close(char bracket) {
  bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) newline();
  std::fputc(bracket, out_);
}

JsonWriter &JsonWriter::end_object() {
  close('}');
  return *this;
}

JsonWriter &JsonWriter::begin_array() {
  before_value();
  std::fputc('[', out_);
  levels_.push_back({false, true});
  return *this;
}

JsonWriter &JsonWriter::end_array() {
  close(']');
  return *this;
}

JsonWriter &JsonWriter::key(std::string_view name) {
  before_value();
  write_json_string(out_, name);
  std::fputs(": ", out_);
  after_key_ = true;
  return *this;
}

JsonWriter &JsonWriter::string(std::string_view text) {
  before_value();
  write_json_string(out_, text);
  return *this;
}

JsonWriter &JsonWriter::string_or_null(const std::optional<std::string> &text) {
  return text ? string(std::string_view(*text)) : null();
}

JsonWriter &JsonWriter::number(int64_t value) {
  before_value();
  std::fprintf(out_, "%" PRId64, value);
  return *this;
}

JsonWriter &JsonWriter::boolean(bool value) {
  before_value();
  std::fputs(value ? "true" : "false", out_);
  return *this;
}

JsonWriter &JsonWriter::null() {
  before_value();
  std::fputs("null", out_);
  return *this;
}

void JsonWriter::finish() { std::fputc('\n', out_); }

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
