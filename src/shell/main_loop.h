#pragma once

// Sets the scene up once, then draws, presents and polls until the saver is to stop.
void RunMainLoop();

// Looks at each finished frame in its own context, before it is presented: its drawing size
// and effect time. For reading a frame back where the window shows no GL (a tool's check of
// a preview under Wine); null, the default, for none.
using FrameObserver = void (*)(int width, int height, float time);
void SetFrameObserver(FrameObserver observer);
