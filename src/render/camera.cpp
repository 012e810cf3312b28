/*
 * Moves a free camera and stores its view matrices, records the local calendar date for the scene,
 * and keeps running frame-time statistics. The camera keeps target equal to eye plus direction
 * after every change, so the view follows each pitch. FrameClock reads seconds from the source
 * given to it; each start must come before its stop.
 */
#include "render/camera.h"

#include <cmath>
#include <ctime>

// Starts looking down negative z with up along y; right is never changed afterwards.
Camera::Camera(float x, float y, float z)
    : stackDepth(0), eye(x, y, z), direction(0, 0, -1), right(1, 0, 0), up(0, 1, 0) {
  target = eye + direction;
}

void Camera::pitch(float angleDegrees) {
  const float angle = radians(angleDegrees);
  const float sinA = static_cast<float>(std::sin(static_cast<double>(angle)));
  const float cosA = static_cast<float>(std::cos(static_cast<double>(angle)));
  // Rotates in the plane of direction and up. At 90 degrees: direction (0,0,-1) becomes (0,1,0),
  // and up = cross((1,0,0), (0,1,0)) = (0,0,1).
  direction = direction * cosA + up * sinA;
  up = cross(right, direction);
  target = eye + direction;
}

// The slot must lie in 0 to kStackSlots - 1; getView returns the matrix of the slot set here.
void Camera::computeView(int slot) {
  matrixStack[slot] = lookAt(eye, target, up);
  stackDepth = slot;
}

SceneState::SceneState(float t) : sceneVector(0, 0, 0), startTime(t), time(t) {}

void SceneState::captureDate() { captureDate(std::time(nullptr)); }

void SceneState::captureDate(std::int64_t calendarTime) {
  const std::time_t when = static_cast<std::time_t>(calendarTime);
  const std::tm* converted = std::localtime(&when);  // one thread: the shared buffer is fine
  // When the time cannot be converted, the previous date stays as it was.
  if (converted == nullptr) return;
  const std::tm local = *converted;
  date.day = local.tm_mday;
  date.month = local.tm_mon + 1;
  date.year = local.tm_year + 1900;
  date.hour = local.tm_hour;
  date.minute = local.tm_min;
  date.second = local.tm_sec;
}

void SceneState::captureStartDate() {
  captureDate();
  startDate = date;
}

FrameClock::FrameClock(TimeSource now) : now_(now) {}

void FrameClock::start() { startSeconds = static_cast<float>(now_()); }

// minMs and maxMs start at 1000 and -1000, so a first frame shorter than 1000 ms sets both.
void FrameClock::stop() {
  stopSeconds = static_cast<float>(now_());
  lastMs = (stopSeconds - startSeconds) * 1000.0f;
  if (lastMs > maxMs) maxMs = lastMs;
  if (minMs > lastMs) minMs = lastMs;
  totalMs += lastMs;
  frameCount += 1;
  // Times are held as float seconds, so the precision of each measurement falls as the source
  // clock grows.
  averageMs = totalMs / static_cast<float>(frameCount);
}
