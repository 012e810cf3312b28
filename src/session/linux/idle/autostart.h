// lumivane --idle-autostart SECONDS|off: the desktop entry that GNOME, KDE, Xfce, MATE,
// Cinnamon and LXQt start at login ($XDG_CONFIG_HOME/autostart/lumivane-idle.desktop).
#pragma once

#include <string>
#include <vector>

// The entry's text: starts PROGRAM --idle SECONDS with the saver options.
std::string IdleAutostartEntry(const std::string& program, unsigned seconds,
                               const std::vector<std::string>& saverArguments);

// The autostart folder: $XDG_CONFIG_HOME/autostart, else $HOME/.config/autostart; empty when
// neither names a folder (unset, empty or relative), as a login session's environment may be.
std::string IdleAutostartFolder(const char* xdgConfigHome, const char* home);

// True when a desktop entry's value can hold TEXT: UTF-8 without control characters (a newline
// would end the Exec line, and the rest would be a line of its own).
bool DesktopEntryCanHold(const std::string& text);

// Writes the entry (SECONDS > 0) or removes it (0), and says in one line what it did. The
// folder is IdleAutostartFolder's; without one, or with a program path an entry cannot hold,
// it says so and writes nothing. Returns 0.
int SetIdleAutostart(unsigned seconds, const std::vector<std::string>& saverArguments);
