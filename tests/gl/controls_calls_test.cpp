// The scale control seen through the recording GL table: the frame is drawn at the scaled size
// into an offscreen target and stretched over the window, and nothing is left bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawables/drawable_sky.h"
#include "shell/app.h"
#include "shell/controls.h"
#include "shell/frame.h"
#include "support/gl_recorder.h"

namespace {

class ScaledFrameCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder.uniformLocations = {{"viewportWidth", 14}, {"viewportHeight", 15}};
    SetDrawingSize(800, 600);
    gDisplayControls.scale = 0.5f;
  }
  void TearDown() override {
    delete gFrame.sky;
    delete gFrame.registry;
    delete gFrame.camera;
    delete gFrame.scene;
    delete gFrame.clock;
    gFrame = FrameState{};
    gDisplayControls = DisplayControls{};
  }
  std::vector<std::string> frameCalls() const {
    return recorder.texts({"BindFramebuffer", "Viewport", "Uniform1f", "DrawElements", "BlitFramebuffer", "TexImage2D",
                           "BindTexture"});
  }

  GlRecorder recorder;
};

TEST_F(ScaledFrameCallsTest, DrawsSmallThenStretchesOverTheWindow) {
  setupScene();
  advanceFrameAt(1.0f);
  advanceFrameAt(1.5f);  // the second frame also makes the unused offscreen buffer
  recorder.clear();
  advanceFrameAt(2.0f);
  std::vector<std::string> calls;
  for (const std::string& call : frameCalls()) {
    if (call.rfind("Uniform1f(14", 0) == 0 || call.rfind("Uniform1f(15", 0) == 0 || call.rfind("Uniform1f", 0) != 0) {
      calls.push_back(call);
    }
  }
  ASSERT_GE(calls.size(), 3u);
  const std::string framebuffer = calls[2].substr(std::string("BindFramebuffer(36160, ").size());
  const std::vector<std::string> expected = {
      "BindFramebuffer(36160, 0)",
      "Viewport(0, 0, 400, 300)",
      "BindFramebuffer(36160, " + framebuffer,
      "Viewport(0, 0, 400, 300)",
      "Uniform1f(14, 400)",
      "Uniform1f(15, 300)",
      "DrawElements(4, 6, 5125, 0)",
      "BindFramebuffer(36008, " + framebuffer,
      "BindFramebuffer(36009, 0)",
      "BlitFramebuffer(0, 0, 400, 300, 0, 0, 800, 600, 16384, 9729)",
      "BindFramebuffer(36160, 0)",
      "Viewport(0, 0, 800, 600)",
  };
  EXPECT_EQ(calls, expected);
  EXPECT_NE(framebuffer, "0)");
  EXPECT_EQ(gFrame.scaled.width(), 400);
  EXPECT_EQ(gFrame.scaled.height(), 300);
}

TEST_F(ScaledFrameCallsTest, TargetIsMadeOncePerSizeAndLeftUnbound) {
  setupScene();
  advanceFrameAt(1.0f);
  const std::vector<std::string> made = recorder.texts({"TexImage2D"});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], "TexImage2D(3553, 0, 32856, 400, 300, 0, 6408, 5121, null)");
  EXPECT_EQ(recorder.texts({"BindTexture"}).back().substr(0, 16), "BindTexture(3553");
  EXPECT_EQ(recorder.texts({"BindTexture"}).back().substr(16), ", 0)") << "its texture is not left bound";
  recorder.clear();
  advanceFrameAt(1.5f);
  advanceFrameAt(2.0f);
  EXPECT_EQ(recorder.count("TexImage2D"), 1) << "only the unused offscreen buffer of the second frame";
  recorder.clear();
  OnWindowSize(nullptr, 1000, 500);  // the host window grew
  advanceFrameAt(2.5f);
  EXPECT_EQ(recorder.texts({"TexImage2D"}),
            (std::vector<std::string>{"TexImage2D(3553, 0, 32856, 500, 250, 0, 6408, 5121, null)"}));
  EXPECT_EQ(recorder.texts({"BlitFramebuffer"}),
            (std::vector<std::string>{"BlitFramebuffer(0, 0, 500, 250, 0, 0, 1000, 500, 16384, 9729)"}));
}

TEST_F(ScaledFrameCallsTest, WithoutBlitsTheFrameIsDrawnAtFullSize) {
  gl.BlitFramebuffer = nullptr;
  setupScene();
  testing::internal::CaptureStderr();
  for (float t : {1.0f, 1.5f, 2.0f}) advanceFrameAt(t);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(recorder.count("DrawElements"), 3);
  for (const std::string& call : recorder.texts({"Viewport"})) EXPECT_EQ(call, "Viewport(0, 0, 800, 600)");
  EXPECT_NE(said.find("--scale"), std::string::npos) << said;
}

TEST_F(ScaledFrameCallsTest, FullScaleIsTheUnscaledFrame) {
  gDisplayControls.scale = 1.0f;
  setupScene();
  for (float t : {1.0f, 1.5f, 2.0f}) advanceFrameAt(t);
  EXPECT_EQ(recorder.count("BlitFramebuffer"), 0);
  for (const std::string& call : recorder.texts({"Viewport"})) EXPECT_EQ(call, "Viewport(0, 0, 800, 600)");
}

}  // namespace
