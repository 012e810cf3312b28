/*
 * Builds and writes, or removes, the desktop entry that starts the idle watcher at login.
 * IdleAutostartEntry turns the program path, the idle seconds and the checked saver options into
 * an Exec line, passing each argument through execArgument. SetIdleAutostart writes that text
 * under autostartFolder, or deletes the file when the seconds are 0.
 */
#include "shell/linux/idle/autostart.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/child_process.h"

namespace {

// One argument of Exec, quoted as the desktop entry format wants where it needs quoting.
std::string execArgument(const std::string& text) {
  // Plain only when non-empty and every character is a letter, a digit or one of "/._+-=,:". An
  // empty argument therefore becomes "" and still counts as an argument.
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
      // Inside the double quotes, a quote, backtick, dollar or backslash gets a backslash before
      // it.
      if (std::strchr("\"`$\\", c) != nullptr) shown += '\\';
      shown += c;
    }
    shown += '"';
  }
  // The key's value is itself an escaped string: a backslash doubles again, a field code
  // character too.
  std::string escaped;
  // Example: a$b is quoted as "a\$b" and then written as "a\\$b"; 50% is quoted as "50%" and then
  // written as "50%%".
  for (char c : shown) {
    if (c == '\\') escaped += '\\';
    if (c == '%') escaped += '%';
    escaped += c;
  }
  return escaped;
}

std::string autostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only as an absolute path; otherwise HOME is used, and an unset HOME
  // gives "/.config/autostart".
  if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config/autostart";
}

}  // namespace

std::string IdleAutostartEntry(const std::string& program, unsigned seconds,
                               const std::vector<std::string>& saverArguments) {
  // The seconds are plain digits and need no quoting; the program path and each saver option are
  // quoted where they hold other characters.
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
  const std::string folder = autostartFolder();
  const std::string path = folder + "/lumivane-idle.desktop";
  // Off: a missing file is reported as nothing to remove, not as a failure. errno is read as the
  // failed removal left it.
  if (seconds == 0) {
    if (platform::RemoveFile(path)) {
      std::printf("lumivane: removed %s: the idle watcher no longer starts at login\n", path.c_str());
    } else if (errno == ENOENT) {
      std::printf("lumivane: %s is not there: nothing to remove\n", path.c_str());
    } else {
      std::fprintf(stderr, "lumivane: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
    }
    return 0;
  }
  const std::string entry = IdleAutostartEntry(platform::OwnExecutable(), seconds, saverArguments);
  if (!platform::WriteFileReplacing(path, entry)) {
    std::fprintf(stderr, "lumivane: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    // A failed write is reported on standard error only; the return value stays the same as on
    // success.
    return 0;
  }
  std::printf("lumivane: wrote %s: the idle watcher starts at login, the saver after %u s idle\n", path.c_str(),
              seconds);
  return 0;
}
