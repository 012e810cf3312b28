// The About window on X11: Xlib for the window and the picture, Xft for the text (opened by
// xft_loader.cpp), the frame agreed with the window manager (wm_frame.cpp). Nothing here runs
// unless configure mode asks for the window.
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "about/about.h"
#include "about/bitmap.h"
#include "about/linux/wm_frame.h"
#include "about/linux/xft_loader.h"
#include "about/text_layout.h"
#include "platform/linux/x11.h"

using about::xft;

namespace about {
// The owner window is not used here. fork returns 0 in the child, a positive pid in the parent and
// a negative value on failure; on failure nothing is started and the link is dropped.
void OpenLinkWithSystem(NativeWindow, const char* link) {
  // xdg-open may wait for the browser it starts until that browser quits, so the window
  // must not wait for it: a short-lived child starts the opener in a grandchild and leaves
  // at once; only that child is waited for. A link that cannot be opened is not reported.
  const pid_t child = fork();
  if (child == 0) {
    // The grandchild is re-parented once the short-lived child exits, so the window process never
    // needs to wait for it or reap it.
    if (fork() == 0) {
      // Keep no copy of the X connection (or anything else) open while the opener runs:
      // the server would keep the window alive as long as a copy exists.
      close_range(3, ~0U, 0);
      // This runs in the grandchild, which has no other work, so the call is free to block until
      // the opener ends.
      platform::OpenUrl(link);
      _exit(0);
    }
    _exit(0);
  }
  if (child > 0) {
    // The wait is retried when a signal interrupts it, so the short-lived child is always reaped
    // and leaves no zombie.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}
}  // namespace about

namespace {

// An Xft font has no underline of its own, so drawStatic reads the flag kept beside it and draws
// the line by hand. A null font means text in this font is not drawn.
struct Font {
  XftFont* font = nullptr;
  bool underline = false;
};

// Every piece of X state for the single About window. It lives in the global gX11 because the free
// drawing helpers and the event loop all read it. Create fills it, RunMessageLoop updates the
// button flags, and releaseAll frees it and resets it.
struct AboutX11 {
  Display* display = nullptr;
  int screen = 0;
  Window window = 0;
  GC gc = nullptr;
  XftDraw* draw = nullptr;
  Visual* visual = nullptr;
  Colormap colormap = 0;
  unsigned long backgroundPixel = 0;
  XftColor titleColour{};
  XftColor noticeColour{};
  XftColor buttonTextColour{};
  Font normalFont;
  Font titleFont;
  XImage* picture = nullptr;
  Atom protocols = 0;
  Atom deleteWindow = 0;
  bool buttonHeld = false;   // pressed on the button and not yet released
  bool pointerInside = false;
  bool windowGone = false;   // destroyed by someone else
  const AboutWindow* texts = nullptr;
};
AboutX11 gX11;

// ButtonMotionMask reports motion only while a button is held, which is the only time the loop
// needs it. StructureNotifyMask delivers the DestroyNotify that sets windowGone.
constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask | StructureNotifyMask;

// Exiting with 0 here gives a lost display the same exit code that failAndEnd gives a window that
// could not be built.
int leaveOnLostDisplay(Display*) {
  // Xlib would end the process with code 1 once this returns.
  std::exit(0);
}

unsigned long allocatePixel(about::Rgb colour) {
  XColor c{};
  // Multiplying by 257 stretches 0..255 onto X's 0..65535, since 255 × 257 = 65535. For example,
  // 177 becomes 45489.
  c.red = static_cast<unsigned short>(colour.red * 257);
  c.green = static_cast<unsigned short>(colour.green * 257);
  c.blue = static_cast<unsigned short>(colour.blue * 257);
  c.flags = DoRed | DoGreen | DoBlue;
  // If the colormap cannot supply the colour, the screen's black is used, so drawing still goes
  // ahead.
  if (!XAllocColor(gX11.display, gX11.colormap, &c)) return BlackPixel(gX11.display, gX11.screen);
  return c.pixel;
}

XftColor allocateXftColour(about::Rgb colour) {
  XRenderColor render{static_cast<unsigned short>(colour.red * 257), static_cast<unsigned short>(colour.green * 257),
                      static_cast<unsigned short>(colour.blue * 257), 0xffff};
  XftColor result{};
  xft.XftColorAllocValue(gX11.display, gX11.visual, gX11.colormap, &render, &result);
  return result;
}

// Builds a fontconfig pattern for the layout's face, size, weight, upright slant and antialiasing,
// then lets Xft pick the closest installed font. Returns null at any failure, including when the
// libraries did not load.
XftFont* openFont(double pixelSize, int weight, double widthScale) {
  FcPattern* pattern = xft.FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  xft.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(about::kFontFace));
  xft.FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  xft.FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 700 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  xft.FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  xft.FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
  FcMatrix matrix;
  // The matrix starts as the identity. Only xx is changed, so glyphs are stretched or squeezed
  // horizontally and their height is untouched.
  FcMatrixInit(&matrix);
  matrix.xx = widthScale;
  xft.FcPatternAddMatrix(pattern, FC_MATRIX, &matrix);
  XftResult result;
  FcPattern* match = xft.XftFontMatch(gX11.display, gX11.screen, pattern, &result);
  xft.FcPatternDestroy(pattern);
  if (match == nullptr) return nullptr;
  XftFont* font = xft.XftFontOpenPattern(gX11.display, match);
  // On success the opened font takes over the matched pattern, so the pattern is destroyed here
  // only when opening fails.
  if (font == nullptr) xft.FcPatternDestroy(match);
  return font;
}

int textWidth(XftFont* font, const std::string& text) {
  // A missing font measures as 0, so wrapping and centring still work without text.
  if (font == nullptr || text.empty()) return 0;
  XGlyphInfo extents;
  xft.XftTextExtentsUtf8(gX11.display, font, reinterpret_cast<const FcChar8*>(text.data()),
                         static_cast<int>(text.size()), &extents);
  // xOff is the pen advance, so the width includes the trailing side bearing, as text laid out in
  // a row needs.
  return extents.xOff;
}

// The font's size is given as Win32 gives it: the character cell's height and the average
// character width. Scale the pixel size to the cell, then squeeze or widen to the width.
Font openFittedFont(const about::FontLayout& layout) {
  Font fitted;
  fitted.underline = layout.underline;
  // The first probe asks for the cell height as the pixel size only to learn how tall that font's
  // cell really is.
  XftFont* probe = openFont(layout.height, layout.weight, 1.0);
  if (probe == nullptr) return fitted;
  const int cell = probe->ascent + probe->descent;
  // Scales the pixel size so that ascent plus descent comes out at the layout's height. For
  // example, with height 16 and a probe cell of 19, the size becomes 16 × 16 / 19 ≈ 13.47.
  const double pixelSize = cell > 0 ? layout.height * static_cast<double>(layout.height) / cell : layout.height;
  xft.XftFontClose(gX11.display, probe);
  probe = openFont(pixelSize, layout.weight, 1.0);
  if (probe == nullptr) return fitted;
  static const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  // The average advance over the lowercase alphabet stands in for Win32's average character width.
  const double average = textWidth(probe, alphabet) / static_cast<double>(alphabet.size());
  xft.XftFontClose(gX11.display, probe);
  // The horizontal scale is the wanted width over the measured average. For example, width 6 over
  // an average of 7.5 gives 0.8; if nothing could be measured, the scale stays 1.0.
  fitted.font = openFont(pixelSize, layout.weight, average > 0 ? layout.width / average : 1.0);
  return fitted;
}

XImage* makePicture() {
  platform::ResourceData resource;
  // If the resource is missing or the bitmap cannot be decoded, the result is null, and drawAll
  // then leaves out the picture.
  if (!platform::FindResourceData(about::kPictureResource, "BITMAP", &resource)) return nullptr;
  about::Picture picture;
  if (!about::DecodeBitmap(resource.bytes, resource.size, &picture)) return nullptr;
  const int depth = DefaultDepth(gX11.display, gX11.screen);
  XImage* image = XCreateImage(gX11.display, gX11.visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), 32, 0);
  if (image == nullptr) return nullptr;
  // XCreateImage was given no data, so the buffer is made here from the bytes_per_line it worked
  // out. XDestroyImage later frees the buffer together with the image.
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * picture.height, 1));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return nullptr;
  }
  // Channel masks of the visual: every depth the server offers gets the right pixels.
  auto shiftFor = [](unsigned long mask) {
    // Counts the mask's trailing zero bits. For example, 0xF800 gives 11. An empty mask gives 0.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return shift;
  };
  auto scale = [](std::uint8_t value, unsigned long mask, int shift) {
    // Rescales 0..255 to the channel's width with rounding. For example, with a 5-bit red mask
    // 0xF800 (max 31), a value of 177 gives (177 × 31 + 127) / 255 = 22, which is then shifted
    // left by 11.
    const unsigned long max = mask >> shift;
    return ((static_cast<unsigned long>(value) * max + 127) / 255) << shift;
  };
  const unsigned long rm = gX11.visual->red_mask, gm = gX11.visual->green_mask, bm = gX11.visual->blue_mask;
  const int rs = shiftFor(rm), gs = shiftFor(gm), bs = shiftFor(bm);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // The decoded pixels are row-major and width × height long, with row 0 drawn at the top of
      // the image.
      const about::Rgb& p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      XPutPixel(image, x, y, scale(p.red, rm, rs) | scale(p.green, gm, gs) | scale(p.blue, bm, bs));
    }
  }
  return image;
}

bool insideButton(int x, int y) {
  const about::ControlLayout& b = about::kWebsiteButton;
  // The ranges are half-open, so the button covers x 150..249 and y 210..241 in the unscaled
  // layout.
  return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
}

void clipTo(const about::ControlLayout& area) {
  XRectangle rect{static_cast<short>(area.x), static_cast<short>(area.y), static_cast<unsigned short>(area.width),
                  static_cast<unsigned short>(area.height)};
  // The clip origin is the drawable's corner, so the rectangle is given in window coordinates.
  xft.XftDrawSetClipRectangles(gX11.draw, 0, 0, &rect, 1);
}

// A static control: its own background, then its lines from the top-left corner, one cell apart.
void drawStatic(const about::ControlLayout& area, const Font& font, const about::FontLayout& layout,
                const char* text, XftColor* colour) {
  // The area is repainted before any text is drawn, so text from an earlier draw never shows
  // through.
  XSetForeground(gX11.display, gX11.gc, gX11.backgroundPixel);
  XFillRectangle(gX11.display, gX11.window, gX11.gc, area.x, area.y, static_cast<unsigned>(area.width),
                 static_cast<unsigned>(area.height));
  // Without a font, the control is just its background colour.
  if (font.font == nullptr) return;
  clipTo(area);
  // The text is wrapped to the control's width using the font's own measurements, so lines fit the
  // chosen Xft font rather than Win32 metrics.
  const auto lines =
      about::WrapText(text, area.width, [&](const std::string& piece) { return textWidth(font.font, piece); });
  int top = area.y;
  for (const std::string& line : lines) {
    const int baseline = top + font.font->ascent;
    xft.XftDrawStringUtf8(gX11.draw, colour, font.font, area.x, baseline,
                          reinterpret_cast<const FcChar8*>(line.data()), static_cast<int>(line.size()));
    // An empty line gets no underline, and bold text gets a 2-pixel line. The line sits a quarter
    // of the descent below the baseline.
    if (font.underline && !line.empty()) {
      const int thickness = layout.weight >= 700 ? 2 : 1;
      xft.XftDrawRect(gX11.draw, colour, area.x, baseline + 1 + font.font->descent / 4,
                      static_cast<unsigned>(textWidth(font.font, line)), static_cast<unsigned>(thickness));
    }
    // Lines advance by the layout's cell height, the same step the font was fitted to in
    // openFittedFont.
    top += layout.height;
  }
  // The clip is reset so that the next drawing is not confined to this control.
  xft.XftDrawSetClip(gX11.draw, nullptr);
}

unsigned long buttonPixel(int red, int green, int blue) {
  return allocatePixel(about::Rgb{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                  static_cast<std::uint8_t>(blue)});
}

void drawButton() {
  const about::ControlLayout& b = about::kWebsiteButton;
  // The button looks pressed only while it is held and the pointer is over it. Dragging off the
  // button makes it pop up, the way a Win32 push button behaves.
  const bool pressed = gX11.buttonHeld && gX11.pointerInside;
  Display* d = gX11.display;
  XSetForeground(d, gX11.gc, pressed ? buttonPixel(204, 228, 247) : buttonPixel(225, 225, 225));
  XFillRectangle(d, gX11.window, gX11.gc, b.x, b.y, static_cast<unsigned>(b.width), static_cast<unsigned>(b.height));
  XSetForeground(d, gX11.gc, pressed ? buttonPixel(0, 84, 153) : buttonPixel(173, 173, 173));
  XDrawRectangle(d, gX11.window, gX11.gc, b.x, b.y, static_cast<unsigned>(b.width - 1),
                 static_cast<unsigned>(b.height - 1));
  XftFont* font = gX11.normalFont.font;
  if (font == nullptr) return;
  // The caption comes from the AboutWindow that Create stored in texts.
  const std::string caption = gX11.texts->buttonCaption;
  clipTo(b);
  // Centres the caption on both axes. For example, a caption 70 wide in the 100-wide button starts
  // at 150 + 15 = 165.
  const int x = b.x + (b.width - textWidth(font, caption)) / 2;
  const int baseline = b.y + (b.height - (font->ascent + font->descent)) / 2 + font->ascent;
  xft.XftDrawStringUtf8(gX11.draw, &gX11.buttonTextColour, font, x, baseline,
                        reinterpret_cast<const FcChar8*>(caption.data()), static_cast<int>(caption.size()));
  xft.XftDrawSetClip(gX11.draw, nullptr);
}

void drawAll() {
  Display* d = gX11.display;
  XWindowAttributes attributes;
  // The real size is read because the window may have been shrunk to fit its frame, so the fill
  // covers the whole client area.
  XGetWindowAttributes(d, gX11.window, &attributes);
  XSetForeground(d, gX11.gc, gX11.backgroundPixel);
  XFillRectangle(d, gX11.window, gX11.gc, 0, 0, static_cast<unsigned>(attributes.width),
                 static_cast<unsigned>(attributes.height));
  if (gX11.picture != nullptr) {
    // On X11 the picture and the controls use the 96-DPI layout unscaled.
    XPutImage(d, gX11.window, gX11.gc, gX11.picture, 0, 0, about::kPictureX, about::kPictureY,
              static_cast<unsigned>(gX11.picture->width), static_cast<unsigned>(gX11.picture->height));
  }
  drawStatic(about::kNoticeControl, gX11.normalFont, about::kNormalFont, gX11.texts->infoText, &gX11.noticeColour);
  drawStatic(about::kTitleControl, gX11.titleFont, about::kTitleFont, gX11.texts->titleText, &gX11.titleColour);
  drawButton();
}

// Window-manager hints: fixed size, a close box but no minimise, maximise or resize.
void setWindowManagerHints(const AboutWindow& texts, const about::Point& origin, int width, int height) {
  Display* d = gX11.display;
  XSizeHints* size = XAllocSizeHints();
  if (size != nullptr) {
    // Setting the minimum and the maximum to the same size tells the window manager that the
    // window cannot be resized.
    size->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
    size->x = origin.x;
    size->y = origin.y;
    size->width = size->min_width = size->max_width = width;
    size->height = size->min_height = size->max_height = height;
    // The frame's top-left corner goes to the position asked for.
    size->win_gravity = NorthWestGravity;
    XSetWMNormalHints(d, gX11.window, size);
    XFree(size);
  }
  // Take the keyboard focus when the window manager offers it: Escape closes the window.
  XWMHints* wmHints = XAllocWMHints();
  if (wmHints != nullptr) {
    wmHints->flags = InputHint;
    wmHints->input = True;
    XSetWMHints(d, gX11.window, wmHints);
    XFree(wmHints);
  }
  XStoreName(d, gX11.window, texts.caption);
  // _NET_WM_NAME carries the caption as UTF-8, for window managers that read it in place of
  // WM_NAME.
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const std::string caption = texts.caption;
  XChangeProperty(d, gX11.window, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(caption.data()), static_cast<int>(caption.size()));
  XClassHint* classHint = XAllocClassHint();
  if (classHint != nullptr) {
    std::string name = "lumivane";
    std::string className = texts.windowClassName;
    // Both strings stay alive until XSetClassHint has copied them into the property.
    classHint->res_name = name.data();
    classHint->res_class = className.data();
    XSetClassHint(d, gX11.window, classHint);
    XFree(classHint);
  }
  // Motif hints, read by most window managers: move and close only.
  const long motifFunctionsAndDecorations = 1 | 2;
  const long moveAndClose = 4 | 32;
  const long borderTitleMenu = 2 | 8 | 16;
  long motif[5] = {motifFunctionsAndDecorations, moveAndClose, borderTitleMenu, 0, 0};
  const Atom motifAtom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  XChangeProperty(d, gX11.window, motifAtom, motifAtom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(motif),
                  5);
  gX11.protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  gX11.deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  // With WM_DELETE_WINDOW registered, the close box sends a ClientMessage that the loop handles.
  // Without it, the window manager could kill the connection instead.
  XSetWMProtocols(d, gX11.window, &gX11.deleteWindow, 1);
}

void failAndEnd(const char* text) {
  // Failures exit with code 0, the same code leaveOnLostDisplay uses.
  platform::ShowMessageBox(text, "Error!", platform::kIconExclamation);
  // Without a window nothing could ever end the message loop.
  platform::EndProcess(0);
}

void releaseAll() {
  Display* d = gX11.display;
  // Nothing was opened if there is no display, so there is nothing to free.
  if (d == nullptr) return;
  if (gX11.picture != nullptr) XDestroyImage(gX11.picture);
  if (gX11.normalFont.font != nullptr) xft.XftFontClose(d, gX11.normalFont.font);
  if (gX11.titleFont.font != nullptr) xft.XftFontClose(d, gX11.titleFont.font);
  if (gX11.draw != nullptr) xft.XftDrawDestroy(gX11.draw);
  xft.XftColorFree(d, gX11.visual, gX11.colormap, &gX11.titleColour);
  xft.XftColorFree(d, gX11.visual, gX11.colormap, &gX11.noticeColour);
  xft.XftColorFree(d, gX11.visual, gX11.colormap, &gX11.buttonTextColour);
  if (gX11.gc != nullptr) XFreeGC(d, gX11.gc);
  // A window someone else destroyed is not destroyed a second time.
  if (gX11.window != 0 && !gX11.windowGone) XDestroyWindow(d, gX11.window);
  XCloseDisplay(d);
  // The reset leaves gX11 ready for a fresh Create.
  gX11 = AboutX11{};
}

}  // namespace

void AboutWindow::Create(NativeInstance, int) {
  // Starts from empty state, so nothing left over from an earlier window is reused.
  gX11 = AboutX11{};
  gX11.texts = this;
  // The Xft entries are loaded before the first xft call. If loading fails, those calls do nothing
  // and the window draws no text.
  about::loadXft();
  gX11.display = XOpenDisplay(nullptr);
  // failAndEnd ends the process, so the code below never runs with a null display.
  if (gX11.display == nullptr) failAndEnd("Window Creation Failed!");
  Display* d = gX11.display;
  // The error handlers are installed before any request is made, so they cover every request that
  // follows.
  XSetErrorHandler(platform::x11::IgnoreErrors);
  XSetIOErrorHandler(leaveOnLostDisplay);
  gX11.screen = DefaultScreen(d);
  gX11.visual = DefaultVisual(d, gX11.screen);
  gX11.colormap = DefaultColormap(d, gX11.screen);

  // Centres the full 400 × 300 outer size. For example, a 1920 × 1080 screen gives an origin of
  // (760, 390).
  const about::Point origin = about::CenteredOrigin(DisplayWidth(d, gX11.screen), DisplayHeight(d, gX11.screen));
  gX11.backgroundPixel = allocatePixel(about::kBackgroundColour);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = gX11.backgroundPixel;
  attributes.event_mask = kEventMask;
  gX11.window = XCreateWindow(d, RootWindow(d, gX11.screen), origin.x, origin.y, about::kWindowWidth,
                              about::kWindowHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWEventMask, &attributes);
  if (gX11.window == 0) {
    releaseAll();
    failAndEnd("Window Creation Failed!");
  }
  // The 400 x 300 are the outer size, frame included, when a window manager frames the window.
  const about::FrameExtents frame = about::AskFrameExtents(d, gX11.screen, gX11.window, kEventMask);
  const int width = about::kWindowWidth - static_cast<int>(frame.left + frame.right);
  // For example, a frame of 1, 1, 30 and 1 leaves a 398 × 269 client area.
  const int height = about::kWindowHeight - static_cast<int>(frame.top + frame.bottom);
  if (width != about::kWindowWidth || height != about::kWindowHeight) {
    XResizeWindow(d, gX11.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }
  setWindowManagerHints(*this, origin, width, height);

  // Everything below needs the window or the display. Missing fonts or a missing picture leave the
  // window without that part instead of failing.
  gX11.picture = makePicture();
  gX11.normalFont = openFittedFont(about::kNormalFont);
  gX11.titleFont = openFittedFont(about::kTitleFont);
  gX11.gc = XCreateGC(d, gX11.window, 0, nullptr);
  gX11.draw = xft.XftDrawCreate(d, gX11.window, gX11.visual, gX11.colormap);
  gX11.titleColour = allocateXftColour(about::kTitleColour);
  gX11.noticeColour = allocateXftColour(about::kNoticeColour);
  gX11.buttonTextColour = allocateXftColour(about::Rgb{0, 0, 0});

  // The window is mapped only after the hints are set, so the window manager sees them the first
  // time it places the window.
  XMapWindow(d, gX11.window);
  XFlush(d);
}

void AboutWindow::RunMessageLoop() {
  Display* d = gX11.display;
  // With no display there is no window to run a loop for.
  if (d == nullptr) return;
  bool open = true;
  while (open) {
    XEvent event;
    XNextEvent(d, &event);
    switch (event.type) {
      case Expose:
        // A series of Expose events ends with a count of 0, so the whole window is redrawn once
        // per series.
        if (event.xexpose.count == 0) drawAll();
        break;
      case ButtonPress:
        // Only a left press that starts on the button arms it. Presses elsewhere are ignored.
        if (event.xbutton.button == Button1 && insideButton(event.xbutton.x, event.xbutton.y)) {
          gX11.buttonHeld = true;
          gX11.pointerInside = true;
          drawButton();
        }
        break;
      case MotionNotify:
        if (gX11.buttonHeld) {
          const bool inside = insideButton(event.xmotion.x, event.xmotion.y);
          // The button is redrawn only when the pointer crosses its edge, not on every movement.
          if (inside != gX11.pointerInside) {
            gX11.pointerInside = inside;
            drawButton();
          }
        }
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1 && gX11.buttonHeld) {
          const bool clicked = insideButton(event.xbutton.x, event.xbutton.y);
          gX11.buttonHeld = false;
          // The flush puts the released look on screen before the fork in OpenWebsite.
          drawButton();
          XFlush(d);
          // Like a Win32 push button: a press and a release both on the button.
          if (clicked) about::OpenWebsite(static_cast<NativeWindow>(gX11.window));
        }
        break;
      case KeyPress:
        // Escape closes it, as it closes any About box.
        if (XLookupKeysym(&event.xkey, 0) == XK_Escape) open = false;
        break;
      case ClientMessage:
        if (event.xclient.message_type == gX11.protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == gX11.deleteWindow) {
          open = false;
        }
        break;
      case DestroyNotify:
        // Recording the destruction stops releaseAll from destroying a window that is already
        // gone.
        if (event.xdestroywindow.window == gX11.window) {
          gX11.windowGone = true;
          open = false;
        }
        break;
      default:
        break;
    }
  }
  // Every X resource is freed before the loop returns to the caller.
  releaseAll();
}
