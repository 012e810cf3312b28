#include "about/about.h"

#include <utility>

namespace about {

const char* const kWebsiteLink = "https://www.lumivane.net/?utm_source=About";

Point CenteredOrigin(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
  // Computed in double and truncated, so a negative half pixel also goes toward zero.
  return Point{static_cast<int>((screenWidth - windowWidth) * 0.5),
               static_cast<int>((screenHeight - windowHeight) * 0.5)};
}

int ScaleToDpi(int length, int dpi) {
  if (dpi <= 0) dpi = kBaseDpi;  // a system that reports none is taken as 100 %
  const long long scaled = static_cast<long long>(length) * dpi;
  // Rounded half away from zero, in 64 bits: no DPI a system reports can overflow it.
  const long long rounded = (scaled >= 0 ? scaled + kBaseDpi / 2 : scaled - kBaseDpi / 2) / kBaseDpi;
  return static_cast<int>(rounded);
}

ControlLayout ScaleToDpi(const ControlLayout& layout, int dpi) {
  return ControlLayout{ScaleToDpi(layout.x, dpi), ScaleToDpi(layout.y, dpi), ScaleToDpi(layout.width, dpi),
                       ScaleToDpi(layout.height, dpi), layout.id};
}

FontLayout ScaleToDpi(const FontLayout& font, int dpi) {
  return FontLayout{ScaleToDpi(font.height, dpi), ScaleToDpi(font.width, dpi), font.weight, font.underline};
}

namespace {
LinkOpener currentOpener = nullptr;
}

LinkOpener SetLinkOpener(LinkOpener opener) { return std::exchange(currentOpener, opener); }

void OpenWebsite(NativeWindow owner) {
  if (currentOpener != nullptr) {
    currentOpener(owner, kWebsiteLink);
  } else {
    OpenLinkWithSystem(owner, kWebsiteLink);
  }
}

}  // namespace about

AboutWindow::AboutWindow(NativeInstance instance, int showCommand) {
  Create(instance, showCommand);
  RunMessageLoop();
}

namespace {
// Lives until the process ends, like every long-lived object of the saver.
AboutWindow* gAboutWindow = nullptr;
}  // namespace

void RunAboutWindow(NativeInstance instance, int showCommand) {
  gAboutWindow = new AboutWindow(instance, showCommand);
}
