/*
 * Loads a model into MeshData, hands its interleaved vertices and indices to a MeshBuffers, and
 * draws them with a program looked up by name. The constructor only fills the buffers' data. init
 * registers the subclass's attributes and then uploads. Each draw selects the program, lets the
 * subclass prepare, sets the three matrices and the subclass's uniforms, then binds and draws
 * every index as triangles.
 */
#include "drawables/drawable_object.h"

#include <fstream>

#include "drawables/mesh_data.h"

GLFWDrawableObject::GLFWDrawableObject(SceneState* sceneState, Camera* sharedCamera, ProgramRegistry* programs,
                                       const char* name, std::int32_t objResourceId, std::int32_t mtlResourceId,
                                       float scale)
    : scene(sceneState),
      registry(programs),
      meshData(nullptr),
      buffers(nullptr),
      camera(sharedCamera),
      programName(name),
      model(translate(0, 0, 0)) {
  // Both objects are owned here and deleted in the destructor; with copying deleted, each is
  // deleted exactly once.
  meshData = new MeshData(objResourceId, mtlResourceId, scale);
  buffers = new MeshBuffers(registry);
  buffers->setVertexData(meshData->vertexBytes(), meshData->vertices(), meshData->floatsPerVertex());
  buffers->setIndexData(meshData->indexBytes(), meshData->indices(), meshData->indexCount());
}

GLFWDrawableObject::~GLFWDrawableObject() {
  delete meshData;
  delete buffers;
}

void GLFWDrawableObject::init() {
  setupAttributes();
  buffers->upload();
}

void GLFWDrawableObject::draw(const DrawView& view) {
  registry->useProgram(programName);
  prepareDraw();
  // This comes after useProgram because glUniform calls write to the program currently in use.
  updateTransforms(view.projection);
  setUniforms(view);
  buffers->bind();
  gl.DrawElements(glc::TRIANGLES, buffers->getIndexCount(), glc::UNSIGNED_INT, nullptr);
}

void GLFWDrawableObject::updateTransforms(const Mat4& projection) {
  const Mat4 view = camera->getView();
  const Mat4 worldToClip = projection * view;
  // The shader gets three matrices: the model matrix, projection times view, and that product
  // times the model matrix.
  const Mat4 modelToClip = worldToClip * model;
  GLFWProgram* program = registry->getProgram(programName);
  // With no program of that name no matrix is set, yet draw still binds and draws.
  if (program == nullptr) return;
  gl.UniformMatrix4fv(program->getUniformLocation("model_world"), 1, glc::FALSE_, model.data());
  gl.UniformMatrix4fv(program->getUniformLocation("world_projection"), 1, glc::FALSE_, worldToClip.data());
  gl.UniformMatrix4fv(program->getUniformLocation("model_projection"), 1, glc::FALSE_, modelToClip.data());
}

bool GLFWDrawableObject::writeBinaryFile(const std::string& path, const void* data, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
  // A failed open returns false before writing, and the stream state after write tells whether
  // every byte went out.
  return static_cast<bool>(out);
}

void GLFWDrawableObject::dumpToFiles() const {
  // Both paths are relative, so the files land in the working directory and replace earlier dumps;
  // the two results are not checked.
  writeBinaryFile("GLFWDrawableObject_data.bin", meshData->vertices(), static_cast<std::size_t>(meshData->vertexBytes()));
  writeBinaryFile("GLFWDrawableObject_index.bin", meshData->indices(), static_cast<std::size_t>(meshData->indexBytes()));
}
