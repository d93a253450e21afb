/*
 * Joins the process arguments into one text and reads the run mode from it with an index that only
 * moves forward. commandText quotes a program path holding a space so that parseCommandLine can
 * skip it as one unit; for Configure, the rest of the text gives the dialog's owner.
 */
#include "app/CommandLine.h"

#include <limits>

namespace floeplay {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The C library's decimal conversion of what follows: leading digits (after blanks and a sign), 0 when none.
// Saturates rather than overflowing.
int64_t decimalAt(std::string_view s, size_t i) {
  while (i < s.size() && (isBlank(s[i]) || s[i] == '\n' || s[i] == '\v' || s[i] == '\f' || s[i] == '\r')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Below this limit v * 10 + 9 still fits in int64_t; once v reaches it, further digits are
  // consumed but ignored.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 10 - 10;
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (v < kLimit) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

size_t skipBlanksAndColons(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == ':')) ++i;
  return i;
}

}  // namespace

std::string commandText(int argc, const char* const* argv) {
  std::string text;
  if (argc < 1 || !argv || !argv[0]) return text;
  const std::string_view program = argv[0];
  if (program.find(' ') != std::string_view::npos) {
    text += '"';
    text += program;
    text += '"';
  } else {
    text += program;
  }
  for (int i = 1; i < argc; ++i) {
    text += ' ';
    if (argv[i]) text += argv[i];
  }
  return text;
}

CommandLine parseCommandLine(std::string_view s) {
  CommandLine line;
  size_t i = 0;
  if (!s.empty() && s[0] == '"') {
    i = s.find('"', 1);
    if (i == std::string_view::npos) i = s.size();
  } else {
    while (i < s.size() && s[i] != ' ') ++i;
  }
  // An unterminated quote has already put i at the end, so nothing is left and the mode becomes
  // Configure.
  if (i < s.size()) ++i;  // the closing quote or the separating blank
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) {
    line.mode = RunMode::Configure;
    return line;
  }
  if (s[i] == '-' || s[i] == '/') ++i;
  // A lone "-" or "/" keeps the default mode None, unlike no argument at all.
  if (i == s.size()) return line;
  const char c = s[i++];
  switch (c) {
    case 'p':
    case 'P':
    case 'l':
    case 'L':
      line.mode = RunMode::Preview;
      break;
    case 's':
    case 'S':
      line.mode = RunMode::Screensaver;
      break;
    case 'c':
    case 'C':
      line.mode = RunMode::Configure;
      // For "/c:1234" i passes the colon and decimalAt reads 1234; a bare "/c" ends here and takes
      // the foreground window.
      i = skipBlanksAndColons(s, i);
      if (i == s.size()) {
        line.owner.kind = dialog::OwnerKind::Foreground;
      } else {
        line.owner.kind = dialog::OwnerKind::WindowId;
        line.owner.windowId = decimalAt(s, i);
      }
      break;
    case 'a':
    case 'A':
      line.mode = RunMode::Password;  // the owner handle that follows is not used
      break;
    default:
      break;
  }
  return line;
}

}  // namespace floeplay
