// The outputs, and the layer surface that covers each: anchored to all four edges, above
// every window and panel (overlay) or under them all (background).
#include <algorithm>
#include <climits>
#include <cstdint>

#include "shell/linux/wayland/wayland_run.h"
// The generated C header names a parameter "namespace", a C++ keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace wayland_shell {
namespace {

Output* outputOf(zwlr_layer_surface_v1* layer) {
  for (auto& output : gRun->outputs) {
    if (output->surface && output->surface->layer == layer) return output.get();
  }
  return nullptr;
}

void destroySurface(Run& run, std::unique_ptr<Surface> surface) {
  if (!surface) return;
  ReleaseEglSurface(run, *surface);
  if (surface->frameCallback != nullptr) wl_callback_destroy(surface->frameCallback);
  if (surface->blank != nullptr) wl_buffer_destroy(surface->blank);
  if (surface->layer != nullptr) zwlr_layer_surface_v1_destroy(surface->layer);
  if (surface->surface != nullptr) wl_surface_destroy(surface->surface);
}

void layerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                    std::uint32_t height) {
  Surface& surface = *static_cast<Surface*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  // Anchored to all four edges, the surface is the output's size; a compositor that leaves
  // it to us (0) gets the smallest surface that still shows something until it says more.
  surface.width = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(width, 1u << 15)));
  surface.height = std::max<int>(1, static_cast<int>(std::min<std::uint32_t>(height, 1u << 15)));
  surface.configured = true;
}

void layerClosed(void*, zwlr_layer_surface_v1* layer) {
  // The compositor took the surface away (its output is going, or it will not show us):
  // the output keeps no surface; the others go on.
  if (Output* output = outputOf(layer)) UncoverOutput(*gRun, *output);
  for (auto& output : gRun->outputs) {
    if (output->retiring && output->retiring->layer == layer) destroySurface(*gRun, std::move(output->retiring));
  }
}
const zwlr_layer_surface_v1_listener kLayerListener = {layerConfigure, layerClosed};

void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {}
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, std::int32_t factor) {
  static_cast<Output*>(data)->scale = std::clamp(factor, 1, 16);
}
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputName, outputDescription};

}  // namespace

void CoverOutput(Run& run, Output& output) {
  auto surface = std::make_unique<Surface>();
  surface->output = &output;
  surface->surface = wl_compositor_create_surface(run.compositor);
  const bool overlay = run.layer == WaylandLayer::Overlay;
  surface->layer = zwlr_layer_shell_v1_get_layer_surface(
      run.layerShell, surface->surface, output.output,
      overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "lumivane");
  zwlr_layer_surface_v1_set_anchor(surface->layer,
                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_size(surface->layer, 0, 0);
  zwlr_layer_surface_v1_set_exclusive_zone(surface->layer, -1);  // over panels, not beside them
  // 1 is "exclusive" in every version of the protocol (a plain true before version 4).
  zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer, overlay ? 1 : 0);
  zwlr_layer_surface_v1_add_listener(surface->layer, &kLayerListener, surface.get());
  // Opaque only from its first frame on (see MarkOpaque): before it, it may be mapped see-through.
  if (!overlay) {
    // A wallpaper takes no input: clicks reach what lies under it.
    wl_region* none = wl_compositor_create_region(run.compositor);
    wl_surface_set_input_region(surface->surface, none);
    wl_region_destroy(none);
  }
  wl_surface_commit(surface->surface);  // no buffer yet: asks for the first configure
  output.surface = std::move(surface);
}

void UncoverOutput(Run& run, Output& output) {
  destroySurface(run, std::move(output.surface));
  destroySurface(run, std::move(output.retiring));
}

void MarkOpaque(Run& run, Surface& surface) {
  wl_region* opaque = wl_compositor_create_region(run.compositor);
  wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_set_opaque_region(surface.surface, opaque);
  wl_region_destroy(opaque);
}

void RenewSurfaces(Run& run) {
  for (auto& output : run.outputs) {
    if (!output->surface || output->retiring) continue;
    output->retiring = std::move(output->surface);
    CoverOutput(run, *output);
    run.restacking = true;
  }
}

namespace {
void retiredAnswered(void* data, wl_callback* callback, std::uint32_t) {
  wl_callback_destroy(callback);
  Run& run = *static_cast<Run*>(data);
  run.retiredAnswer = nullptr;
  run.restacking = false;
}
const wl_callback_listener kRetiredAnswerListener = {retiredAnswered};
}  // namespace

void RetireOldSurfaces(Run& run) {
  if (!run.restacking || run.retiredAnswer != nullptr) return;
  bool waiting = false;
  bool retired = false;
  for (auto& output : run.outputs) {
    if (!output->retiring) continue;
    if (output->surface && !output->surface->drawn) {
      waiting = true;
      continue;
    }
    destroySurface(run, std::move(output->retiring));
    retired = true;
  }
  if (waiting || !retired || run.layer != WaylandLayer::Overlay) {
    run.restacking = waiting;
    return;
  }
  // The surface that had the keyboard is gone, and sway 1.7 may hand it to a window rather
  // than to our new surfaces, even with no locker about. Asking again makes it choose among
  // the exclusive overlays by their stacking: a locker's, made before our new surfaces, still
  // wins. Its choice is told before the answer to a sync sent after the ask; until that answer
  // the keyboard's absence is no sign, whatever the load makes the compositor's pace.
  AskForKeyboardAgain(run);
  run.retiredAnswer = wl_display_sync(run.display);
  wl_callback_add_listener(run.retiredAnswer, &kRetiredAnswerListener, &run);
}

void AskForKeyboardAgain(Run& run) {
  if (run.layer != WaylandLayer::Overlay) return;
  for (auto& output : run.outputs) {
    Surface* surface = output->surface.get();
    if (surface == nullptr || !surface->configured) continue;
    // The same value, committed: the compositor looks again at who has the keyboard.
    zwlr_layer_surface_v1_set_keyboard_interactivity(surface->layer, 1);
    wl_surface_commit(surface->surface);
  }
}

void AddOutput(Run& run, wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<Output>();
  output->name = name;
  output->output = static_cast<wl_output*>(
      wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 4)));
  wl_output_add_listener(output->output, &kOutputListener, output.get());
  // An output that comes later is covered at once; the first ones once layer-shell is known.
  if (run.surfacesAllowed) CoverOutput(run, *output);
  run.outputs.push_back(std::move(output));
}

void RemoveOutput(Run& run, std::uint32_t name) {
  for (auto it = run.outputs.begin(); it != run.outputs.end(); ++it) {
    if ((*it)->name != name) continue;
    UncoverOutput(run, **it);
    if (wl_output_get_version((*it)->output) >= 3) {
      wl_output_release((*it)->output);
    } else {
      wl_output_destroy((*it)->output);
    }
    run.outputs.erase(it);
    return;
  }
}

}  // namespace wayland_shell
