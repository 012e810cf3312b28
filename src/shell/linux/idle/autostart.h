// lumivane --idle-autostart SECONDS|off: the desktop entry that GNOME, KDE, Xfce, MATE,
// Cinnamon and LXQt start at login ($XDG_CONFIG_HOME/autostart/lumivane-idle.desktop).
#pragma once

#include <string>
#include <vector>

// The entry's text: starts PROGRAM --idle SECONDS with the saver options.
std::string IdleAutostartEntry(const std::string& program, unsigned seconds,
                               const std::vector<std::string>& saverArguments);

// Writes the entry (SECONDS > 0) or removes it (0), and says in one line what it did. The
// folder is $XDG_CONFIG_HOME/autostart, or ~/.config/autostart. Returns 0.
int SetIdleAutostart(unsigned seconds, const std::vector<std::string>& saverArguments);
