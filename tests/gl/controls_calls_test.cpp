// The scale control seen through the recording GL table: the frame is drawn at the scaled size
// into an offscreen target and stretched over the window by one textured rectangle, and no
// texture is left bound for the next frame's effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gl_window.h"
#include "drawables/drawable_sky.h"
#include "shell/app.h"
#include "shell/controls.h"
#include "shell/drawing_size.h"
#include "shell/frame.h"
#include "support/gl_recorder.h"

namespace {

// The texture that the last framebuffer attachment made its target.
GLuint textureOf(const GlRecorder& recorder) {
  // Walks every recorded call and keeps the fourth argument of the last FramebufferTexture2D, the
  // attached texture; the result is 0 when no attachment was made.
  GLuint texture = 0;
  for (const GlCall& call : recorder.calls) {
    if (call.name == "FramebufferTexture2D") texture = static_cast<GLuint>(std::stoul(call.args[3]));
  }
  return texture;
}

class ScaledFrameCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder answers these locations; 14 and 15 let the expected calls below recognise the
    // viewport width and height uniforms, and 3 is the quad's corner attribute.
    recorder.uniformLocations = {{"viewportWidth", 14}, {"viewportHeight", 15}, {"picture", 20}};
    recorder.attribLocations = {{"position", 0}, {"position_tex", 1}, {"position_normal", 2}, {"corner", 3}};
    SetDrawingSize(800, 600);
    // At scale 0.5 the 800×600 window gets a 400×300 offscreen frame.
    gDisplayControls.scale = 0.5f;
  }
  void TearDown() override {
    TearDownScene();
    // Resetting the controls keeps the scale from reaching other tests.
    gDisplayControls = DisplayControls{};
  }
  std::vector<std::string> frameCalls() const {
    return recorder.texts({"BindFramebuffer", "Viewport", "Uniform1f", "DrawElements", "DrawArrays", "TexImage2D",
                           "BindTexture", "UseProgram", "VertexAttribPointer"});
  }

  GlRecorder recorder;
};

TEST_F(ScaledFrameCallsTest, DrawsSmallThenStretchesOverTheWindow) {
  setupScene();
  const std::string effect = std::to_string(gFrame.registry->getProgram(kBackgroundProgram)->getProgramId());
  advanceFrameAt(1.0f);
  advanceFrameAt(1.5f);  // the second frame also makes the unused offscreen buffer
  // The attachment happens in earlier frames, so the texture is read before the recording is
  // cleared.
  const GLuint texture = textureOf(recorder);
  recorder.clear();
  advanceFrameAt(2.0f);
  std::vector<std::string> calls;
  for (const std::string& call : frameCalls()) {
    // Keeps only the viewport-size uniforms and the quad's attribute pointer, so the sky's own
    // uniforms and attributes don't shape the list.
    const bool otherUniform = call.rfind("Uniform1f", 0) == 0 && call.rfind("Uniform1f(14", 0) != 0 &&
                              call.rfind("Uniform1f(15", 0) != 0;
    const bool skyAttribute = call.rfind("VertexAttribPointer", 0) == 0 && call.rfind("VertexAttribPointer(3", 0) != 0;
    if (!otherUniform && !skyAttribute) calls.push_back(call);
  }
  ASSERT_GE(calls.size(), 3u);
  // The target's name is not known in advance, so it is taken from the calls themselves and must
  // differ from the window's binding.
  const std::string framebuffer = calls[2];  // the offscreen target, checked below
  const std::string quad = std::to_string(gFrame.quad.program);
  // The effect draws at 400×300 into the target, then the window is bound at 800×600 and the quad
  // program stretches the texture with a four-vertex draw, unbinding the texture afterwards.
  const std::vector<std::string> expected = {
      "BindFramebuffer(36160, 0)",
      "Viewport(0, 0, 400, 300)",
      framebuffer,
      "Viewport(0, 0, 400, 300)",
      "UseProgram(" + effect + ")",
      "Uniform1f(14, 400)",
      "Uniform1f(15, 300)",
      "DrawElements(4, 6, 5125, 0)",
      "BindFramebuffer(36160, 0)",
      "Viewport(0, 0, 800, 600)",
      "UseProgram(" + quad + ")",
      "BindTexture(3553, " + std::to_string(texture) + ")",
      "VertexAttribPointer(3, 2, 5126, 0, 0, 0)",
      "DrawArrays(6, 0, 4)",
      "BindTexture(3553, 0)",
  };
  EXPECT_EQ(calls, expected);
  EXPECT_NE(framebuffer, "BindFramebuffer(36160, 0)");
  EXPECT_NE(gFrame.quad.program, 0u);
  EXPECT_NE(texture, 0u);
  EXPECT_EQ(gFrame.scaled.width(), 400);
  EXPECT_EQ(gFrame.scaled.height(), 300);
}

TEST_F(ScaledFrameCallsTest, TargetIsMadeOncePerSizeAndNothingReadIsLeftBound) {
  setupScene();
  advanceFrameAt(1.0f);
  // The target's storage is allocated once, at the scaled size, with no initial data.
  EXPECT_EQ(recorder.texts({"TexImage2D"}),
            (std::vector<std::string>{"TexImage2D(3553, 0, 6408, 400, 300, 0, 32993, 5121, null)"}));
  const GLuint first = textureOf(recorder);
  recorder.clear();
  advanceFrameAt(1.5f);
  advanceFrameAt(2.0f);
  EXPECT_EQ(recorder.count("TexImage2D"), 1) << "only the unused offscreen buffer of the second frame";
  // The effect's draws see no texture: llvmpipe samples one left bound in the unused branch.
  std::string bound = "0";
  // bound starts at 0 and follows each BindTexture's second argument; the quad's DrawArrays is not
  // checked, since it samples the target.
  for (const GlCall& call : recorder.calls) {
    if (call.name == "BindTexture") bound = call.args[1];
    if (call.name == "DrawElements") {
      EXPECT_EQ(bound, "0") << "a texture bound at the effect's draw";
    }
  }
  EXPECT_EQ(bound, "0") << "left bound after the frame";
  recorder.clear();
  // 1000×500 at scale 0.5 gives a 500×250 target, reallocated in the same texture.
  OnWindowSize(nullptr, 1000, 500);  // the host window grew
  advanceFrameAt(2.5f);
  EXPECT_EQ(recorder.texts({"TexImage2D"}),
            (std::vector<std::string>{"TexImage2D(3553, 0, 6408, 500, 250, 0, 32993, 5121, null)"}));
  EXPECT_EQ(textureOf(recorder), first) << "the same texture, new storage";
  const std::vector<std::string> viewports = recorder.texts({"Viewport"});
  ASSERT_FALSE(viewports.empty());
  EXPECT_EQ(viewports.back(), "Viewport(0, 0, 1000, 500)") << "stretched over the whole window";
}

TEST_F(ScaledFrameCallsTest, WithoutFramebufferObjectsTheFrameIsDrawnAtFullSize) {
  // Without FramebufferTexture2D the scaled path is unavailable: each frame draws at full size
  // with no quad, and a notice mentioning --scale is printed once across all three frames.
  gl.FramebufferTexture2D = nullptr;
  setupScene();
  testing::internal::CaptureStderr();
  for (float t : {1.0f, 1.5f, 2.0f}) advanceFrameAt(t);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(recorder.count("DrawElements"), 3);
  EXPECT_EQ(recorder.count("DrawArrays"), 0);
  for (const std::string& call : recorder.texts({"Viewport"})) EXPECT_EQ(call, "Viewport(0, 0, 800, 600)");
  EXPECT_NE(said.find("--scale"), std::string::npos) << said;
  // The first and last occurrence coincide only when the text appears once.
  EXPECT_EQ(said.find("--scale"), said.rfind("--scale")) << "said once: " << said;
}

TEST_F(ScaledFrameCallsTest, FullScaleIsTheUnscaledFrame) {
  gDisplayControls.scale = 1.0f;
  setupScene();
  for (float t : {1.0f, 1.5f, 2.0f}) advanceFrameAt(t);
  // setupScene creates the effect's program, so a total of one means no quad program was made and
  // no quad drawn.
  EXPECT_EQ(recorder.count("DrawArrays") + recorder.count("CreateProgram"), 1) << "only the effect's program";
  for (const std::string& call : recorder.texts({"Viewport"})) EXPECT_EQ(call, "Viewport(0, 0, 800, 600)");
}

}  // namespace
