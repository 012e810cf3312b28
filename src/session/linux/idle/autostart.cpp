/*
 * Writes or removes the login autostart desktop entry that starts this program with --idle and a
 * number of seconds. SetIdleAutostart picks the folder from XDG_CONFIG_HOME or HOME and checks
 * that its own executable path can sit in a desktop entry. It then builds the entry with each Exec
 * argument quoted and escaped, and writes it over any earlier file. Every outcome is reported on
 * stdout or stderr, and the result is 0 either way.
 */
#include "session/linux/idle/autostart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/child_process.h"

namespace {

// One argument of Exec, quoted as the desktop entry format wants where it needs quoting.
std::string execArgument(const std::string& text) {
  // An empty argument is never plain, so it is written as a pair of quotes rather than vanishing.
  bool plain = !text.empty();
  for (char c : text) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::strchr("/._+-=,:", c) != nullptr;
    plain = plain && safe;
  }
  std::string shown;
  if (plain) {
    shown = text;
  } else {
    shown = "\"";
    for (char c : text) {
      // Inside double quotes, the quote, backtick, dollar and backslash each get a backslash: a$b
      // becomes "a\$b".
      if (std::strchr("\"`$\\", c) != nullptr) shown += '\\';
      shown += c;
    }
    shown += '"';
  }
  // The key's value is itself an escaped string: a backslash doubles again, a field code
  // character too.
  std::string escaped;
  // Second layer: "a\$b" becomes "a\\$b" in the file, and a percent sign becomes %% so it is not
  // read as a field code.
  for (char c : shown) {
    if (c == '\\') escaped += '\\';
    if (c == '%') escaped += '%';
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string IdleAutostartFolder(const char* xdgConfigHome, const char* home) {
  // Relative ones are to be ignored: they would land wherever the program was started.
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/autostart";
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/autostart";
  return "";
}

bool DesktopEntryCanHold(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // UTF-8: the lead byte says how many continuation bytes follow, and the shortest form only.
    int more = 0;
    unsigned least = 0;
    if (c < 0x80) {
      more = 0;
    } else if (c >= 0xc2 && c <= 0xdf) {
      more = 1;
      least = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
      more = 2;
      least = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
      more = 3;
      least = 0x10000;
    } else {
      return false;
    }
    // The lead byte and all its continuation bytes must be present: with only two bytes left, a
    // three-byte lead is cut short.
    if (text.size() - i <= static_cast<std::size_t>(more)) return false;  // cut short
    // Strips the lead byte's length bits: for 0xe2 with more 2 the mask is 0x0f, which leaves 0x2.
    unsigned code = more == 0 ? c : c & (0x3fu >> more);
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xc0) != 0x80) return false;
      code = (code << 6) | (next & 0x3fu);
    }
    // Refuses overlong forms, values past U+10FFFF and UTF-16 surrogates; e0 80 80 decodes to 0,
    // which is below least 0x800.
    if (more > 0 && (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))) return false;
    // U+0080 to U+009F, encoded as c2 80 to c2 9f, are refused as controls.
    if (code >= 0x80 && code < 0xa0) return false;  // the C1 controls
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

std::string IdleAutostartEntry(const std::string& program, unsigned seconds,
                               const std::vector<std::string>& saverArguments) {
  std::string exec = execArgument(program) + " --idle " + std::to_string(seconds);
  for (const std::string& argument : saverArguments) exec += " " + execArgument(argument);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Lumivane idle watcher\n"
         "Comment=Starts the Lumivane screensaver when the session is idle\n"
         "Exec=" +
         exec +
         "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
}

int SetIdleAutostart(unsigned seconds, const std::vector<std::string>& saverArguments) {
  const std::string folder = IdleAutostartFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (folder.empty()) {
    std::fprintf(stderr, "lumivane: neither XDG_CONFIG_HOME nor HOME names a folder: no autostart entry %s\n",
                 seconds == 0 ? "removed" : "written");
    return 0;
  }
  const std::string path = folder + "/lumivane-idle.desktop";
  if (seconds == 0) {
    // A file that is already absent (ENOENT) is reported as nothing to remove, not as an error.
    if (platform::RemoveFile(path)) {
      std::printf("lumivane: removed %s: the idle watcher no longer starts at login\n", path.c_str());
    } else if (errno == ENOENT) {
      std::printf("lumivane: %s is not there: nothing to remove\n", path.c_str());
    } else {
      std::fprintf(stderr, "lumivane: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
    }
    return 0;
  }
  const std::string program = platform::OwnExecutable();
  // Only the program path is checked here, and the check comes before any file is written.
  if (!DesktopEntryCanHold(program)) {
    std::fprintf(stderr,
                 "lumivane: this program's path holds a control character or is not UTF-8, which a "
                 "desktop entry cannot hold: nothing written\n");
    return 0;
  }
  const std::string entry = IdleAutostartEntry(program, seconds, saverArguments);
  if (!platform::WriteFileReplacing(path, entry)) {
    std::fprintf(stderr, "lumivane: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return 0;
  }
  std::printf("lumivane: wrote %s: the idle watcher starts at login, the saver after %u s idle\n", path.c_str(),
              seconds);
  return 0;
}
